// The window in the browser: the page's canvas (#canvas) with a WebGL 2 context, sized to the
// canvas's CSS box times the device pixel ratio, and the browser's keyboard, mouse, touch and
// gamepad events fed into the InputSystem as the desktop window feeds them (the input system's
// binding table turns them into virtual input).
// Events arrive between frames and are queued; pumpEvents hands them over at the frame's start.
// The callbacks are templates on the window's private state so the window can hand them out.
// A lost WebGL context is logged and the game keeps running undrawn until it is restored. A
// hidden page is the app in the background (the lifecycle handler); fullscreen entered or left
// goes to the display handler. The canvas covers the whole screen, notches included; the page's
// safe-area insets go to the UI, which keeps its safe-area panels inside them.
#include <GLES3/gl3.h>
#include <emscripten/em_js.h>
#include <emscripten/html5.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "platform/log/log.h"
#include "platform/render/register.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui_system.h"
#include "platform/window/browser_keys.h"
#include "platform/window/window.h"

// Rumbles every connected gamepad whose browser can (the Gamepad API's vibration actuator).
// clang-format off
EM_JS(void, ir_page_rumble, (float strength, int ms), {
    try {
        for (const pad of (navigator.getGamepads ? navigator.getGamepads() : [])) {
            const actuator = pad && pad.vibrationActuator;
            if (actuator && actuator.playEffect)
                actuator.playEffect('dual-rumble', { duration: ms, strongMagnitude: strength, weakMagnitude: strength })
                    .catch(() => {});
        }
    } catch (e) {
        // No rumble here.
    }
});
// The screen's safe area as the page's CSS sees it (env(safe-area-inset-*), on the page's
// #safe-area probe): left, top, right, bottom in CSS pixels; zeros without the probe.
EM_JS(void, ir_page_safe_insets, (float* out), {
    const probe = document.getElementById('safe-area');
    const style = probe ? getComputedStyle(probe) : null;
    const sides = ['paddingLeft', 'paddingTop', 'paddingRight', 'paddingBottom'];
    for (let i = 0; i < 4; i++) HEAPF32[(out >> 2) + i] = style ? (parseFloat(style[sides[i]]) || 0) : 0;
});
// clang-format on

namespace ir {

namespace {
constexpr const char* kCanvas = "#canvas";
// The standard gamepad mapping's buttons and axes, by the names the bindings use.
constexpr const char* kPadButtons[] = {"a",          "b",           "x",     "y",      "leftshoulder",
                                       "rightshoulder", "lefttrigger", "righttrigger", "back", "start",
                                       "leftstick",  "rightstick",  "dpup",  "dpdown", "dpleft",
                                       "dpright",    "guide"};
constexpr const char* kPadAxes[] = {"leftx", "lefty", "rightx", "righty"};
}  // namespace

struct Window::Impl {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    bool contextLost = false;
    bool fullscreen = false;
    std::function<void(bool)> focusHandler;
    std::function<void(bool)> lifecycleHandler;  // the page hidden (a background tab) or shown again
    std::function<void(bool, glm::ivec2)> displayHandler;
    std::set<std::string> padButtons;  // gamepad buttons held at the last pump
    std::map<std::string, float> padAxes;
    std::map<int, Touch> touches;
    glm::vec2 pointer{0};
    bool pointerDown = false;
    glm::ivec2 drawable{0};
    double cssWidth = 1, cssHeight = 1;
    std::string version;
    // Queued between frames by the browser's callbacks.
    std::vector<std::pair<std::string, bool>> keyEvents;
    glm::vec2 mouseDelta{0};
    std::vector<bool> focusEvents;
    std::vector<bool> lifecycleEvents;  // the page shown (true) or hidden
    bool displayChanged = false;        // fullscreen entered or left
    glm::vec4 safeInsets{0};            // drawable pixels, as last handed to the UI

    // The device's safe-area insets in drawable pixels, handed to the UI when they change
    // (until the page reports any, insets from the command line stay).
    void readSafeInsets(UiSystem& ui) {
        float css[4];
        ir_page_safe_insets(css);
        float sx = float(drawable.x) / float(std::max(cssWidth, 1.0));
        float sy = float(drawable.y) / float(std::max(cssHeight, 1.0));
        glm::vec4 insets{std::round(css[0] * sx), std::round(css[1] * sy), std::round(css[2] * sx), std::round(css[3] * sy)};
        if (insets == safeInsets) return;
        safeInsets = insets;
        ui.setSafeInsets(insets);
    }

    // CSS pixels (origin top-left) to drawable pixels with the origin bottom-left.
    glm::vec2 toPixels(double x, double y) const {
        float sx = float(drawable.x) / float(std::max(cssWidth, 1.0));
        float sy = float(drawable.y) / float(std::max(cssHeight, 1.0));
        return {float(x) * sx, float(drawable.y) - float(y) * sy};
    }

    void resize() {
        emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
        double ratio = emscripten_get_device_pixel_ratio();
        glm::ivec2 size{std::max(1, int(std::lround(cssWidth * ratio))), std::max(1, int(std::lround(cssHeight * ratio)))};
        if (size != drawable) {
            emscripten_set_canvas_element_size(kCanvas, size.x, size.y);
            drawable = size;
        }
    }

    // Gamepads are read as state, merged over all that are connected, and passed on as changes.
    void readGamepads(InputSystem& input) {
        std::set<std::string> buttons;
        std::map<std::string, float> axes;
        if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) readPads(buttons, axes);
        for (auto& b : buttons)
            if (!padButtons.count(b)) input.padDown(b);
        for (auto& b : padButtons)
            if (!buttons.count(b)) input.padUp(b);
        padButtons = std::move(buttons);
        for (auto& [n, v] : axes)
            if (auto it = padAxes.find(n); it == padAxes.end() || it->second != v) input.setPadAxis(n, v);
        for (auto& [n, v] : padAxes)
            if (!axes.count(n)) input.setPadAxis(n, 0);
        padAxes = std::move(axes);
    }

    static void readPads(std::set<std::string>& buttons, std::map<std::string, float>& axes) {
        int count = emscripten_get_num_gamepads();
        for (int i = 0; i < count; ++i) {
            EmscriptenGamepadEvent pad;
            if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) continue;
            if (std::strcmp(pad.mapping, "standard") != 0) continue;  // unknown layout: no names
            for (int b = 0; b < pad.numButtons && b < int(std::size(kPadButtons)); ++b) {
                if (pad.digitalButton[b]) buttons.insert(kPadButtons[b]);
                // Triggers are analogue buttons here and axes in the bindings.
                if (b == 6 || b == 7) {
                    float& slot = axes[kPadButtons[b]];
                    slot = std::max(slot, float(std::clamp(pad.analogButton[b], 0.0, 1.0)));
                }
            }
            for (int a = 0; a < pad.numAxes && a < int(std::size(kPadAxes)); ++a) {
                float v = float(std::clamp(pad.axis[a], -1.0, 1.0));
                if (a == 1 || a == 3) v = -v;  // the browser's y axes point down; the game's up
                float& slot = axes[kPadAxes[a]];
                if (std::abs(v) > std::abs(slot)) slot = v;
            }
        }
    }
};

namespace {

template <class M>
EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
    auto& m = *static_cast<M*>(data);
    if (e->repeat) return EM_TRUE;
    std::string name = keyNameForCode(e->code);
    if (name.empty()) return EM_FALSE;  // the browser keeps keys the game has no use for
    m.keyEvents.emplace_back(name, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE;
}

template <class M>
EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    auto& m = *static_cast<M*>(data);
    m.pointer = m.toPixels(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        float sx = float(m.drawable.x) / float(std::max(m.cssWidth, 1.0));
        float sy = float(m.drawable.y) / float(std::max(m.cssHeight, 1.0));
        m.mouseDelta += glm::vec2(float(e->movementX) * sx, -float(e->movementY) * sy);
    } else if (e->button == 0) {
        m.pointerDown = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    }
    return EM_TRUE;
}

template <class M>
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    auto& m = *static_cast<M*>(data);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& p = e->touches[i];
        if (!p.isChanged) continue;
        glm::vec2 at = m.toPixels(p.targetX, p.targetY);
        Touch& t = m.touches[p.identifier];
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            t = Touch{};
            t.id = int(p.identifier);
            t.position = at;
            t.phase = Touch::Phase::Began;
            continue;
        }
        t.delta += at - t.position;
        t.position = at;
        if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) t.phase = Touch::Phase::Ended;
        else if (t.phase != Touch::Phase::Began) t.phase = Touch::Phase::Moved;
    }
    return EM_TRUE;  // no mouse copies of the touches, no scrolling
}

template <class M>
EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void* data) {
    static_cast<M*>(data)->focusEvents.push_back(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

template <class M>
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    static_cast<M*>(data)->lifecycleEvents.push_back(!e->hidden);
    return EM_FALSE;
}

template <class M>
EM_BOOL onFullscreen(int, const EmscriptenFullscreenChangeEvent* e, void* data) {
    auto& m = *static_cast<M*>(data);
    m.fullscreen = e->isFullscreen;
    m.displayChanged = true;
    return EM_FALSE;
}

template <class M>
EM_BOOL onContext(int type, const void*, void* data) {
    auto& m = *static_cast<M*>(data);
    if (type == EMSCRIPTEN_EVENT_WEBGLCONTEXTLOST) {
        m.contextLost = true;
        logWarning("the WebGL context was lost; the game runs on undrawn until the browser restores it");
        glContextLost();
        m.focusEvents.push_back(false);
    } else {
        m.contextLost = false;
        emscripten_webgl_make_context_current(m.context);
        glContextReady();
        logInfo("the WebGL context is back");
    }
    return EM_TRUE;
}

}  // namespace

Window::Window() : m_impl(std::make_unique<Impl>()) {}
Window::~Window() { close(); }

bool Window::displayAvailable() { return true; }

bool Window::open(const WindowOptions&) {
    close();
    Impl& m = *m_impl;
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.alpha = EM_FALSE;
    // Kept so the frame can be read back (screenshots) after it was drawn.
    attrs.preserveDrawingBuffer = EM_TRUE;
    m.context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (m.context <= 0) {
        logWarning("this browser gives no WebGL 2 context");
        m.context = 0;
        return false;
    }
    emscripten_webgl_make_context_current(m.context);
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    m.version = std::string(v ? v : "") + (r ? std::string(" on ") + r : "");
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, onKey<Impl>);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, onKey<Impl>);
    emscripten_set_mousedown_callback(kCanvas, &m, EM_TRUE, onMouse<Impl>);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, onMouse<Impl>);
    emscripten_set_mousemove_callback(kCanvas, &m, EM_TRUE, onMouse<Impl>);
    emscripten_set_touchstart_callback(kCanvas, &m, EM_TRUE, onTouch<Impl>);
    emscripten_set_touchmove_callback(kCanvas, &m, EM_TRUE, onTouch<Impl>);
    emscripten_set_touchend_callback(kCanvas, &m, EM_TRUE, onTouch<Impl>);
    emscripten_set_touchcancel_callback(kCanvas, &m, EM_TRUE, onTouch<Impl>);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, onFocus<Impl>);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, onFocus<Impl>);
    emscripten_set_visibilitychange_callback(&m, EM_TRUE, onVisibility<Impl>);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &m, EM_TRUE, onFullscreen<Impl>);
    emscripten_set_webglcontextlost_callback(kCanvas, &m, EM_TRUE,
                                             reinterpret_cast<em_webgl_context_callback>(onContext<Impl>));
    emscripten_set_webglcontextrestored_callback(kCanvas, &m, EM_TRUE,
                                                 reinterpret_cast<em_webgl_context_callback>(onContext<Impl>));
    m.resize();
    logInfo("canvas " + std::to_string(m.drawable.x) + "x" + std::to_string(m.drawable.y) + ", " + m.version);
    glContextReady();
    return true;
}

bool Window::isOpen() const { return m_impl->context != 0; }

void Window::close() {
    if (!m_impl || !m_impl->context) return;
    glContextLost();
    emscripten_html5_remove_all_event_listeners();
    emscripten_webgl_destroy_context(m_impl->context);
    m_impl->context = 0;
}

glm::ivec2 Window::drawableSize() const { return m_impl->drawable; }
std::string Window::glVersion() const { return m_impl->version; }
bool Window::fullscreen() const { return m_impl->fullscreen; }

void Window::setFullscreen(bool on) {
    // The page asks for fullscreen itself on the first tap: browsers grant it only inside a
    // user gesture's own event handler.
    if (!on) emscripten_exit_fullscreen();
    m_impl->fullscreen = on;
}

void Window::setFocusHandler(std::function<void(bool)> handler) { m_impl->focusHandler = std::move(handler); }
void Window::setLifecycleHandler(std::function<void(bool)> handler) { m_impl->lifecycleHandler = std::move(handler); }
void Window::setDisplayHandler(std::function<void(bool, glm::ivec2)> handler) {
    m_impl->displayHandler = std::move(handler);
}

// The canvas fills the browser's window: a page cannot size the window it is in.
void Window::setWindowSize(glm::ivec2) {}
glm::ivec2 Window::windowSize() const {
    return {int(std::lround(m_impl->cssWidth)), int(std::lround(m_impl->cssHeight))};
}
float Window::dpi() const { return float(96 * emscripten_get_device_pixel_ratio()); }

void Window::rumble(float strength, float seconds) {
    ir_page_rumble(std::clamp(strength, 0.0f, 1.0f), int(std::clamp(seconds, 0.0f, 5.0f) * 1000));
}

bool Window::pumpEvents(World& world) {
    Impl& m = *m_impl;
    InputSystem& input = ir::input(world);
    if (!m.context) return false;
    m.resize();
    // Touches that ended last frame are gone; moved ones rest unless they move again.
    for (auto it = m.touches.begin(); it != m.touches.end();) {
        if (it->second.phase == Touch::Phase::Ended) {
            it = m.touches.erase(it);
        } else {
            it->second.phase = Touch::Phase::Stationary;
            it->second.delta = glm::vec2(0);
            ++it;
        }
    }
    // The queues filled since the last frame; the touches' new phases were set as they came.
    for (auto& [name, down] : m.keyEvents) {
        if (down) input.keyDown(name);
        else input.keyUp(name);
    }
    m.keyEvents.clear();
    for (bool focused : m.focusEvents)
        if (m.focusHandler) m.focusHandler(focused);
    m.focusEvents.clear();
    for (bool shown : m.lifecycleEvents)
        if (m.lifecycleHandler) m.lifecycleHandler(shown);
    m.lifecycleEvents.clear();
    if (std::exchange(m.displayChanged, false) && m.displayHandler) m.displayHandler(m.fullscreen, windowSize());
    input.addMouseDelta(std::exchange(m.mouseDelta, glm::vec2(0)));
    m.readGamepads(input);

    input.setPointer(m.pointer, m.pointerDown);
    std::vector<Touch> touches;
    for (auto& [id, t] : m.touches) touches.push_back(t);
    input.setTouches(std::move(touches));
    if (RenderSystem* r = renderer(world)) r->setTargetSize(m.drawable);
    if (UiSystem* u = ui(world)) {
        u->setScreenSize(glm::vec2(m.drawable));
        m.readSafeInsets(*u);
    }
    return true;
}

// The browser shows the canvas when the frame's callback returns.
void Window::present() {}

bool Window::screenshot(const std::filesystem::path& file) {
    if (!m_impl->context || m_impl->contextLost) {
        logWarning("screenshot: no WebGL context");
        return false;
    }
    glm::ivec2 size = m_impl->drawable;
    std::vector<uint8_t> pixels(size_t(size.x) * size_t(size.y) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    size_t row = size_t(size.x) * 4;
    std::vector<uint8_t> flipped(pixels.size());
    for (int y = 0; y < size.y; ++y) std::memcpy(&flipped[size_t(size.y - 1 - y) * row], &pixels[size_t(y) * row], row);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    if (!stbi_write_png(file.string().c_str(), size.x, size.y, 4, flipped.data(), int(row))) {
        logWarning("screenshot: cannot write " + file.string());
        return false;
    }
    return true;
}

}  // namespace ir
