// The SDL2 window: context creation (GLES 3.0, else GL 3.3 core), the event pump into the input
// system, fullscreen, focus, and framebuffer read-back to PNG.
#include "platform/window/window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

#include "platform/log/log.h"
#include "platform/render/register.h"
#include "platform/render/render.h"
#include "platform/ui/ui_system.h"

namespace ir {

// Keeps the state that the window's methods share between calls. open() sets window and context
// together and close() clears both, so the other methods test window alone. Once per frame
// pumpEvents() folds SDL's events into the pointer, touch and controller fields, then hands the
// result to the input system, the renderer and the UI. screenshot() has to run after the frame is
// drawn and before present() swaps it away.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool closed = false;
    bool fullscreen = false;
    std::function<void(bool)> focusHandler;
    std::function<void(bool)> lifecycleHandler;
    std::function<void(bool, glm::ivec2)> displayHandler;
    void lifecycle(bool foreground) {
        if (lifecycleHandler) lifecycleHandler(foreground);
    }
    // Reports the size in screen coordinates, not drawable pixels, together with the current
    // fullscreen flag, so the flag must be up to date before this is called.
    void displayChanged() {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (displayHandler) displayHandler(fullscreen, {w, h});
    }
    std::set<std::string> padButtons;  // controller buttons held at the last pump
    // Axis values as of the last pump, kept so that only changes are passed on.
    std::map<std::string, float> padAxes;
    // Open handles, owned here and keyed by joystick instance id, because that is the id a removal
    // event carries.
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    // Live fingers by SDL id. An ended touch stays for the rest of its pump, so the input system
    // sees the Ended phase once before the next pump erases it.
    std::map<SDL_FingerID, Touch> touches;
    // In drawable pixels with the origin bottom-left. It persists because the pointer is sent on
    // every pump, whether or not the mouse moved.
    glm::vec2 pointer{0};
    bool pointerDown = false;
    std::string version;
};

namespace {

// A null name gives an empty string. The cast to unsigned char matters: std::tolower is undefined
// for negative values, which the bytes of non-ASCII key names can be where char is signed.
std::string lower(const char* s) {
    std::string out(s ? s : "");
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Tests only whether a variable exists, so one that is set but empty still counts. It lets both
// callers give up before SDL is started.
bool hasDisplayEnvironment() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}

}  // namespace

Window::Window() : m_impl(std::make_unique<Impl>()) {}
Window::~Window() { close(); }

// Starts SDL's video just long enough to ask which driver it picked, and rejects the dummy one,
// which shows nothing. SDL counts subsystem starts, so the matching quit leaves an already open
// window running.
bool Window::displayAvailable() {
    if (!hasDisplayEnvironment()) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool ok = driver && std::strcmp(driver, "dummy") != 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

bool Window::open(const WindowOptions& o) {
    // Opening again replaces the current window. With none open this does nothing.
    close();
    if (!hasDisplayEnvironment()) {
        logWarning("no display to open a window on (DISPLAY is not set)");
        return false;
    }
    // Must come before SDL starts. Without it SDL catches SIGINT and SIGTERM and turns them into
    // quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        logWarning(std::string("SDL cannot start its video: ") + SDL_GetError());
        return false;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN) | (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // The phone API first; desktop GL 3.3 core where a driver has no ES contexts; each with the
    // multisampling asked for, then without it where the driver offers none.
    struct Attempt { int profile, major, minor, samples; } attempts[] = {
        {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, o.samples}, {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, o.samples},
        {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, 0}, {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, 0}};
    // With samples = 4 the order is ES 3.0 at 4x, core 3.3 at 4x, then both again without
    // multisampling. With samples = 0 or 1 only the last two are tried.
    for (auto& a : attempts) {
        if (&a < &attempts[2] && o.samples <= 1) continue;  // the same as the last two
        // Clears what the previous attempt asked for; otherwise its multisampling would carry over
        // into the attempts meant to go without. The attributes have to be set before the window
        // is created, since SDL picks the window's pixel format from them.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        if (a.samples > 1) {
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.samples);
        }
        m_impl->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          std::max(o.width, 64), std::max(o.height, 64), flags);
        if (!m_impl->window) continue;
        m_impl->context = SDL_GL_CreateContext(m_impl->window);
        if (m_impl->context) break;
        // The window was made for this attempt's attributes, so the next attempt needs a new one.
        // Nulling the pointer also keeps isOpen() false if every attempt fails.
        SDL_DestroyWindow(m_impl->window);
        m_impl->window = nullptr;
    }
    if (!m_impl->context) {
        logWarning(std::string("no OpenGL ES 3.0 or OpenGL 3.3 context: ") + SDL_GetError());
        // Balances the SDL start above by hand, because close() returns early when there is no
        // window.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_MakeCurrent(m_impl->window, m_impl->context);
    // Adaptive vsync where offered, plain vsync otherwise.
    if (o.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString may return null, which a std::string must not be built from.
    m_impl->version = v ? v : "";
    m_impl->fullscreen = o.fullscreen;
    m_impl->closed = false;
    int samples = 0;
    // Asks what the context really got, which can differ from the request, so the log shows the
    // actual sample count.
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    logInfo("window " + std::to_string(o.width) + "x" + std::to_string(o.height) + ", " + m_impl->version +
            (samples > 1 ? ", " + std::to_string(samples) + "x multisampled" : ""));
    glContextReady();
    return true;
}

bool Window::isOpen() const { return m_impl->window != nullptr; }

void Window::close() {
    // Makes a second call harmless, so open() and the destructor can both call this and SDL is
    // quit once per successful open().
    if (!m_impl || !m_impl->window) return;
    // Runs while the context still exists; the deletion follows below.
    glContextLost();
    // Controllers are closed before the subsystem they belong to is quit.
    for (auto& [id, c] : m_impl->controllers) SDL_GameControllerClose(c);
    m_impl->controllers.clear();
    SDL_GL_DeleteContext(m_impl->context);
    SDL_DestroyWindow(m_impl->window);
    m_impl->context = nullptr;
    m_impl->window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

glm::ivec2 Window::drawableSize() const {
    if (!m_impl->window) return {0, 0};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_impl->window, &w, &h);
    return {w, h};
}

// The string is read once in open(): empty before the first success, and still there after
// close().
std::string Window::glVersion() const { return m_impl->version; }
bool Window::fullscreen() const { return m_impl->fullscreen; }

void Window::setFullscreen(bool on) {
    if (!m_impl->window) return;
    if (on == m_impl->fullscreen) return;
    // The flag follows only when SDL accepts the switch, so it keeps matching the real window and
    // a failed switch can be tried again.
    if (SDL_SetWindowFullscreen(m_impl->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) m_impl->fullscreen = on;
}

void Window::setFocusHandler(std::function<void(bool)> handler) { m_impl->focusHandler = std::move(handler); }
void Window::setLifecycleHandler(std::function<void(bool)> handler) { m_impl->lifecycleHandler = std::move(handler); }
void Window::setDisplayHandler(std::function<void(bool, glm::ivec2)> handler) {
    m_impl->displayHandler = std::move(handler);
}

void Window::setWindowSize(glm::ivec2 size) {
    // Each side is at least 64, the same floor that open() applies: a request for 10x500 becomes
    // 64x500.
    if (m_impl->window) SDL_SetWindowSize(m_impl->window, std::max(size.x, 64), std::max(size.y, 64));
}

glm::ivec2 Window::windowSize() const {
    int w = 0, h = 0;
    if (m_impl->window) SDL_GetWindowSize(m_impl->window, &w, &h);
    return {w, h};
}

// Uses the display's diagonal DPI, the first value SDL reports. No window, a failed query or a
// zero all fall back to 96.
float Window::dpi() const {
    float d = 0;
    if (m_impl->window && SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(m_impl->window), &d, nullptr, nullptr) == 0 &&
        d > 0)
        return d;
    return 96;
}

void Window::rumble(float strength, float seconds) {
    // Clamped before the cast, since converting an out-of-range float to an integer is undefined.
    // A strength of 0.5 gives 32767, and anything from 1 up gives 65535.
    const auto level = Uint16(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
    // Capped at five seconds: 2.5 becomes 2500 ms and 60 becomes 5000 ms.
    const auto ms = Uint32(std::clamp(seconds, 0.0f, 5.0f) * 1000.0f);
    // Both motors get the same level. A new call replaces the rumble still running, and a strength
    // of 0 stops it.
    for (auto& [id, c] : m_impl->controllers) SDL_GameControllerRumble(c, level, level, ms);
}

bool Window::pumpEvents(World& world) {
    Impl& m = *m_impl;
    if (!m.window) return false;
    InputSystem& input = ir::input(world);
    int ww = 1, wh = 1;
    SDL_GetWindowSize(m.window, &ww, &wh);
    glm::ivec2 drawable = drawableSize();
    // Window coordinates to drawable pixels with the origin bottom-left.
    glm::vec2 scale{float(drawable.x) / float(std::max(ww, 1)), float(drawable.y) / float(std::max(wh, 1))};
    // With a 1280x720 window and a 2560x1440 drawable the scale is 2, so a mouse at (100, 50)
    // becomes (200, 1340).
    auto toPixels = [&](float x, float y) { return glm::vec2(x * scale.x, float(drawable.y) - y * scale.y); };

    // Touches that ended last frame are gone; moved ones rest unless they move again.
    for (auto it = m.touches.begin(); it != m.touches.end();) {
        if (it->second.phase == Touch::Phase::Ended) it = m.touches.erase(it);
        else {
            it->second.phase = Touch::Phase::Stationary;
            // Motion is summed within a pump, so the sum has to restart from zero here.
            it->second.delta = glm::vec2(0);
            ++it;
        }
    }

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            // Only marks the wish to close. The queue is still drained, and the window lives on
            // until close() is called.
            case SDL_QUIT: m.closed = true; break;
            // A phone tells the app before it leaves the screen and after it is back.
            case SDL_APP_WILLENTERBACKGROUND: m.lifecycle(false); break;
            case SDL_APP_DIDENTERFOREGROUND: m.lifecycle(true); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) m.lifecycle(false);
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) m.lifecycle(true);
                // Size changes during fullscreen are not reported, so the screen's size is not
                // passed on as a windowed one. The F11 case below reports its switch itself.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !m.fullscreen) m.displayChanged();
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m.focusHandler) m.focusHandler(false);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && m.focusHandler) m.focusHandler(true);
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) m.closed = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // A held key repeats in SDL; dropping the repeats gives one keyDown per press.
                if (e.key.repeat) break;
                std::string name = lower(SDL_GetKeyName(e.key.keysym.sym));
                // SDL returns an empty name for keys it cannot name, and those are not passed on.
                if (name.empty()) break;
                if (e.type == SDL_KEYDOWN) {
                    input.keyDown(name);
                    if (name == "f11") {
                        setFullscreen(!m.fullscreen);
                        // Comes after setFullscreen() so that the handler gets the flag as it
                        // really is, even when SDL refused the switch.
                        m.displayChanged();
                    }
                } else {
                    input.keyUp(name);
                }
                break;
            }
            case SDL_MOUSEMOTION: {
                // A finger already arrives as a touch; SDL's mouse copy of it would press
                // the same widget a second time.
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                m.pointer = toPixels(float(e.motion.x), float(e.motion.y));
                // A movement needs the scale and the flipped y axis but no origin offset: at scale
                // 2, (10, 5) becomes (20, -10).
                glm::vec2 d{float(e.motion.xrel) * scale.x, -float(e.motion.yrel) * scale.y};
                input.addMouseDelta(d);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    m.pointer = toPixels(float(e.button.x), float(e.button.y));
                    m.pointerDown = e.type == SDL_MOUSEBUTTONDOWN;
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives finger positions as 0..1 fractions of the window, so they multiply the
                // drawable size directly: (0.25, 0.25) on 2560x1440 is (640, 1080).
                glm::vec2 p{e.tfinger.x * float(drawable.x), (1.0f - e.tfinger.y) * float(drawable.y)};
                Touch& t = m.touches[e.tfinger.fingerId];
                if (e.type == SDL_FINGERDOWN) {
                    // Starts from a blank touch in case SDL reuses the id of a finger whose entry
                    // is still in the map.
                    t = Touch{};
                    t.id = int(e.tfinger.fingerId);
                    t.position = p;
                    t.phase = Touch::Phase::Began;
                } else {
                    // Several motion events can arrive in one pump, so the steps are added up
                    // before the position moves on.
                    t.delta += p - t.position;
                    t.position = p;
                    // Lifting the finger overrides every other phase. Motion, however, leaves a
                    // touch that began in this pump as Began, so that its start is not hidden.
                    if (e.type == SDL_FINGERUP) t.phase = Touch::Phase::Ended;
                    else if (t.phase != Touch::Phase::Began) t.phase = Touch::Phase::Moved;
                }
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // Here the event carries a device index, not an instance id, so the key is looked
                // up from the opened controller. SDL also sends this event for controllers plugged
                // in before the start.
                if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                    m.controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                // Here the id is the instance id, matching the map's key. A controller that was
                // never opened is simply not found.
                if (auto it = m.controllers.find(e.cdevice.which); it != m.controllers.end()) {
                    SDL_GameControllerClose(it->second);
                    m.controllers.erase(it);
                }
                break;
            default: break;
        }
    }

    // Controllers are read as state, merged over all that are connected, and passed on as
    // changes.
    std::set<std::string> buttons;
    std::map<std::string, float> axes;
    for (auto& [id, c] : m.controllers) {
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            if (SDL_GameControllerGetButton(c, SDL_GameControllerButton(b)))
                if (const char* n = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(b)))
                    buttons.insert(n);
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
            const char* n = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(a));
            if (!n) continue;
            float v = float(SDL_GameControllerGetAxis(c, SDL_GameControllerAxis(a))) / 32767.0f;
            // SDL's y axes point down; the game's point up.
            if (a == SDL_CONTROLLER_AXIS_LEFTY || a == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
            // Creates the slot at 0, so a centred axis is present in the map as long as a
            // controller is connected.
            float& slot = axes[n];
            // The strongest deflection wins: 0.2 on one controller and -0.7 on another give -0.7.
            // The clamp is for SDL's lowest value, -32768, which divides to slightly beyond -1.
            if (std::abs(v) > std::abs(slot)) slot = std::clamp(v, -1.0f, 1.0f);
        }
    }
    // Comparing the merged sets means that two controllers holding the same button send one
    // padDown, and padUp follows only when neither holds it. Unplugging a controller releases its
    // buttons the same way.
    for (auto& b : buttons)
        if (!m.padButtons.count(b)) input.padDown(b);
    for (auto& b : m.padButtons)
        if (!buttons.count(b)) input.padUp(b);
    // Must follow both loops above, which still need the previous set.
    m.padButtons = std::move(buttons);
    for (auto& [n, v] : axes)
        if (auto it = m.padAxes.find(n); it == m.padAxes.end() || it->second != v) input.setPadAxis(n, v);
    // An axis drops out of the map when the last controller is gone. Sending 0 keeps a stick that
    // was held at that moment from staying deflected.
    for (auto& [n, v] : m.padAxes)
        if (!axes.count(n)) input.setPadAxis(n, 0);
    m.padAxes = std::move(axes);

    input.setPointer(m.pointer, m.pointerDown);
    std::vector<Touch> touches;
    for (auto& [id, t] : m.touches) touches.push_back(t);
    input.setTouches(std::move(touches));
    // Sent on every pump, so a resize needs no event of its own to reach the renderer.
    if (RenderSystem* r = renderer(world)) r->setTargetSize(drawable);
    if (UiSystem* u = ui(world)) {
        u->setScreenSize(glm::vec2(drawable));
        // Pixels per inch of the drawable: the display's, scaled where the drawable is denser
        // than the window (high-DPI).
        u->setScreenDpi(dpi() * scale.x);
    }
    return !m.closed;
}

void Window::present() {
    if (m_impl->window) SDL_GL_SwapWindow(m_impl->window);
}

bool Window::screenshot(const std::filesystem::path& file) {
    if (!m_impl->window) {
        logWarning("screenshot: no window");
        return false;
    }
    glm::ivec2 size = drawableSize();
    std::vector<uint8_t> pixels(size_t(size.x) * size_t(size.y) * 4);
    // Rows are packed without padding, which the copy below relies on when it steps by width times
    // four.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) {
        logWarning("screenshot: the frame cannot be read back");
        return false;
    }
    // GL rows run bottom to top; PNG rows top to bottom. The frame is opaque.
    size_t row = size_t(size.x) * 4;
    std::vector<uint8_t> flipped(pixels.size());
    // Row 0 from GL, the bottom one, lands in the last PNG row: in a 720-row image it becomes row
    // 719.
    for (int y = 0; y < size.y; ++y) std::memcpy(&flipped[size_t(size.y - 1 - y) * row], &pixels[size_t(y) * row], row);
    // Alpha is every fourth byte, starting at index 3. Whatever blending left there would
    // otherwise show up as transparency in the PNG.
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    std::error_code ec;
    // An error here is not reported on its own; if the folder is missing, the write below fails
    // and logs it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), size.x, size.y, 4, flipped.data(), int(row))) {
        logWarning("screenshot: cannot write " + file.string());
        return false;
    }
    return true;
}

}  // namespace ir
