// Look input and the touch cursor layer.
#include "platform/vehicles/look_input.h"

#include "platform/input/input.h"
#include "platform/vehicles/vehicle_input.h"

namespace ir {

namespace {
struct CursorState {
    bool locked = false;
    bool visible = true;
};
// Built on first use and shared by the whole process, so every TouchCursor and LookInput sees the
// same lock.
CursorState& cursorState() {
    static CursorState s;
    return s;
}
}  // namespace

namespace Cursor {
void setLocked(bool locked) { cursorState().locked = locked; }
bool locked() { return cursorState().locked; }
void setVisible(bool visible) { cursorState().visible = visible; }
bool visible() { return cursorState().visible; }
}  // namespace Cursor

void LookInput::reflect(Reflector<LookInput>& r) {
    r.field("sensitivity", &LookInput::sensitivity)
        .field("mouseSensitivity", &LookInput::mouseSensitivity)
        .field("deadZone", &LookInput::deadZone)
        .field("invertY", &LookInput::invertY);
}

float LookInput::horizontal() const {
    refresh();
    return m_h;
}

float LookInput::vertical() const {
    refresh();
    return m_v;
}

void LookInput::refresh() const {
    uint64_t frame = world().time().frameCount;
    // m_frame starts at UINT64_MAX, so the very first read, even in frame 0, computes. A setting
    // or lock changed after this frame's first read shows from the next frame.
    if (frame == m_frame) return;
    m_frame = frame;
    auto& in = input(world());
    auto axis = [&](const char* name) {
        float a = in.getAxis(name);
        // The dead zone cuts without rescaling: at 0.02, an axis of 0.01 gives 0 while 0.03 passes
        // whole. NaN and infinity also give 0.
        return (std::isfinite(a) && std::abs(a) >= deadZone) ? a * sensitivity * in.lookSensitivity() : 0.0f;
    };
    m_h = axis(vehicle_input::kLookX);
    m_v = axis(vehicle_input::kLookY);
    if (Cursor::locked()) {
        glm::vec2 d = in.mouseDelta();
        m_h += d.x * mouseSensitivity * in.lookSensitivity();
        m_v += d.y * mouseSensitivity * in.lookSensitivity();
    }
    // The two inversions cancel: with both set, vertical keeps its sign.
    if (invertY != in.invertedLook()) m_v = -m_v;
    // Zeroed after the frame is marked, so a component enabled later in the same frame still reads
    // 0 until the next.
    if (!isActiveAndEnabled()) m_h = m_v = 0;
}

void TouchCursor::reflect(Reflector<TouchCursor>& r) {
    r.field("lockOnStart", &TouchCursor::lockOnStart)
        .field("visibleOnStart", &TouchCursor::visibleOnStart)
        .method("Lock", &TouchCursor::Lock)
        .method("Unlock", &TouchCursor::Unlock)
        .method("Show", &TouchCursor::Show)
        .method("Hide", &TouchCursor::Hide);
}

void TouchCursor::start() {
    // Overwrites the shared state, so with several TouchCursors the last to start decides.
    Cursor::setLocked(lockOnStart);
    Cursor::setVisible(visibleOnStart);
}

}  // namespace ir
