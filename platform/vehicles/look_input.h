// Look input and the touch cursor layer. LookInput turns this frame's touch look pad, right
// stick and mouse motion into one horizontal and one vertical look value; the touch cursor
// layer keeps the pointer lock and visibility that the window backend applies (on phones the
// pointer is never shown; locking matters for mouse play).
#pragma once
#include <cstdint>

#include "platform/object/reflect.h"

namespace ir {

// The pointer lock and visibility of the current process.
namespace Cursor {
void setLocked(bool locked);
bool locked();
void setVisible(bool visible);
bool visible();
}  // namespace Cursor

class LookInput : public Behaviour {
    IR_COMPONENT(LookInput)
public:
    float sensitivity = 1;        // scales the look pad and stick axes
    float mouseSensitivity = 0.1f;  // per pixel of mouse motion, only while the pointer is locked
    float deadZone = 0.02f;       // axis values smaller than this read 0
    bool invertY = false;

    // This frame's values: the virtual axes "Mouse X" / "Mouse Y" (the look pad and the right
    // stick feed them) times sensitivity, plus the mouse motion while the pointer is locked;
    // the player's look sensitivity and inverted look (InputSystem) apply on top.
    // Computed once per frame on first use, so the order of components does not matter.
    float horizontal() const;
    float vertical() const;

    static void reflect(Reflector<LookInput>& r);

private:
    void refresh() const;
    mutable uint64_t m_frame = UINT64_MAX;
    mutable float m_h = 0, m_v = 0;
};

// The scene's switch for the cursor layer: sets lock and visibility when it starts, and offers
// them as methods by name for buttons.
class TouchCursor : public Behaviour {
    IR_COMPONENT(TouchCursor)
public:
    bool lockOnStart = false;
    bool visibleOnStart = true;

    void Lock() { Cursor::setLocked(true); }
    void Unlock() { Cursor::setLocked(false); }
    void Show() { Cursor::setVisible(true); }
    void Hide() { Cursor::setVisible(false); }
    bool locked() const { return Cursor::locked(); }
    bool visible() const { return Cursor::visible(); }

    void start() override;
    static void reflect(Reflector<TouchCursor>& r);
};

}  // namespace ir
