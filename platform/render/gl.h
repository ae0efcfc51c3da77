// The GL entry points: libepoxy's loader on the desktop, the browser build's WebGL 2 (the
// OpenGL ES 3.0 API) straight from emscripten.
#pragma once
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace ir {

// Desktop OpenGL (not ES) in the current context.
inline bool glIsDesktop() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

// The context's version times ten (30 for ES 3.0 and WebGL 2, 33 for GL 3.3).
inline int glVersionNumber() {
#ifdef __EMSCRIPTEN__
    return 30;
#else
    return epoxy_gl_version();
#endif
}

}  // namespace ir
