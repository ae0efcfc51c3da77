// The desktop window on SDL2: a resizable, high-DPI aware window with a GL context (OpenGL ES
// 3.0 where the driver offers it, else OpenGL 3.3 core), F11 for fullscreen, vsync, and every
// input device fed into the InputSystem: keyboard (keys by SDL's lower-case names), mouse as the
// pointer (drawable pixels, origin bottom-left), multi-touch, and game controllers (buttons and
// axes by SDL's game-controller names). The input system's binding table turns keys and
// controllers into virtual input, as it does for scripted keys headless. SDL stays inside this
// folder.
#pragma once
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/input/input.h"

namespace ir {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;  // tests: render without showing the window
    int samples = 0;      // multisampled edges (4 at the full quality level); 0 or 1: none
    std::string title = "Ironshift";
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and makes its GL context current. False (with a warning logged) when no
    // display or no GL 3.3 / GLES 3.0 context can be had; the game then runs headless.
    bool open(const WindowOptions& options);
    bool isOpen() const;
    void close();

    // Drains SDL's event queue into the world's input and reports the drawable size to the
    // world's renderer and UI. Returns false once the user has closed the window.
    bool pumpEvents(World& world);
    // Shows the frame just rendered.
    void present();
    // Reads the frame just rendered back to a PNG. Call after the frame's render and before
    // present(): the back buffer is undefined after a swap. False (logged) on failure.
    bool screenshot(const std::filesystem::path& file);

    void setFullscreen(bool on);
    bool fullscreen() const;
    // The windowed size in screen coordinates; setting it while fullscreen is kept for when
    // the window leaves fullscreen.
    void setWindowSize(glm::ivec2 size);
    glm::ivec2 windowSize() const;
    glm::ivec2 drawableSize() const;  // pixels (larger than the window size on high-DPI)
    // Dots per inch of the display the window is on (96 when the system does not say).
    float dpi() const;
    // "OpenGL ES 3.2 Mesa ..." or "3.3 (Core Profile) Mesa ..."
    std::string glVersion() const;

    // Called with false when the window loses focus and true when it gets it back. The game
    // installs one that pauses (sets the time scale to 0 and opens the pause screen).
    void setFocusHandler(std::function<void(bool focused)> handler);
    // Called with false when the app goes to the background (a phone's home button, a
    // minimised window) and true when it comes back.
    void setLifecycleHandler(std::function<void(bool foreground)> handler);
    // Called when the player changes the window: fullscreen (F11) or a new windowed size.
    void setDisplayHandler(std::function<void(bool fullscreen, glm::ivec2 windowSize)> handler);
    // Rumbles every connected controller that can, at `strength` (0..1) for `seconds`.
    void rumble(float strength, float seconds);

    // True when a window could be opened here (a display, or a driver SDL accepts).
    static bool displayAvailable();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace ir
