// On-screen joystick, virtual buttons and the touch look pad, feeding the virtual input layer.
#include "platform/ui/virtual_controls.h"

#include "platform/input/input.h"
#include "platform/ui/ui_system.h"

namespace ir {

// --- Joystick ------------------------------------------------------------------------------

void Joystick::reflect(Reflector<Joystick>& r) {
    r.field("horizontalAxisName", &Joystick::horizontalAxisName)
        .field("verticalAxisName", &Joystick::verticalAxisName)
        .field("axesToUse", &Joystick::axesToUse)
        .field("handleRange", &Joystick::handleRange)
        .field("deadZone", &Joystick::deadZone);
}

Image* Joystick::baseImage() const { return getComponent<Image>(); }

// The child count is tested first because `child(0)` needs a child. Callers must expect nullptr,
// both without a child and when the first child carries no Image.
Image* Joystick::knobImage() const {
    if (transform().childCount() == 0) return nullptr;
    return transform().child(0).object().getComponent<Image>();
}

bool Joystick::acceptsEvents() const { return isActiveAndEnabled(); }

void Joystick::onPointerDown(const PointerEvent& e) {
    if (isHeld()) return;  // one finger steers; others pass
    m_pointer = e.id;
    moveStick(e.position);
}

void Joystick::onDrag(const PointerEvent& e) {
    if (e.id == m_pointer) moveStick(e.position);
}

void Joystick::onPointerUp(const PointerEvent& e) {
    if (e.id == m_pointer) letGo();
}

void Joystick::awake() {
    // A stick that has just awoken is neither held nor deflected, so this call only switches the
    // images off and writes no axis.
    if (!enabled()) onDisable();
}

void Joystick::onEnable() {
    if (Image* b = baseImage()) b->setEnabled(true);
    if (Image* k = knobImage()) k->setEnabled(true);
}

void Joystick::onDisable() {
    if (Image* b = baseImage()) b->setEnabled(false);
    if (Image* k = knobImage()) k->setEnabled(false);
    // An idle stick skips this, so disabling it does not overwrite values another source put on
    // the same axes. A held stick goes through it even when centred, so that later drags of that
    // finger no longer match.
    if (isHeld() || m_direction != glm::vec2(0)) letGo();
}

void Joystick::moveStick(glm::vec2 screenPos) {
    UiRect base = screenRectOf(object());
    // Pixels from the centre to full deflection. A base 200 wide with `handleRange` 0.5 reaches
    // 50, so a finger 25 to the right gives 0.5.
    glm::vec2 reach = base.size() * 0.5f * handleRange;
    glm::vec2 d{0};
    // A base without size, or a zero `handleRange`, would divide by zero; the stick then stays
    // centred.
    if (reach.x > 0 && reach.y > 0) d = (screenPos - base.center()) / reach;
    // The unused axis is dropped before the length is taken, so sideways drift costs no
    // deflection: (0.6, 2) on a horizontal stick stays 0.6 instead of shrinking to about 0.29.
    if (axesToUse == Axes::HorizontalOnly) d.y = 0;
    if (axesToUse == Axes::VerticalOnly) d.x = 0;
    float len = glm::length(d);
    // Limits to a circle and keeps the angle: (3, 4) becomes (0.6, 0.8).
    if (len > 1) d /= len;
    // A cut without rescaling: with `deadZone` 0.25, a length of 0.24 reads 0 while 0.3 stays 0.3.
    if (len < deadZone) d = glm::vec2(0);
    m_direction = d;
    if (transform().childCount() > 0)
        if (auto* knob = transform().child(0).object().getComponent<RectTransform>()) {
            auto* own = getComponent<RectTransform>();
            // `d` is a fraction, so the knob is placed by the rectangle's own size, not by the
            // on-screen reach used above.
            glm::vec2 localReach = (own ? own->rectSize() : base.size()) * 0.5f * handleRange;
            knob->anchoredPosition = glm::length(d) > 0 ? d * localReach : glm::vec2(0);
        }
    feedAxes();
}

void Joystick::letGo() {
    m_pointer = kNoPointer;
    m_direction = glm::vec2(0);
    if (transform().childCount() > 0)
        if (auto* knob = transform().child(0).object().getComponent<RectTransform>())
            knob->anchoredPosition = glm::vec2(0);
    feedAxes();
}

void Joystick::feedAxes() {
    // An axis this stick does not use is never written, which leaves it free for another control.
    if (axesToUse != Axes::VerticalOnly) input(world()).setAxis(horizontalAxisName, m_direction.x);
    if (axesToUse != Axes::HorizontalOnly) input(world()).setAxis(verticalAxisName, m_direction.y);
}

// --- VirtualButton -------------------------------------------------------------------------

void VirtualButton::reflect(Reflector<VirtualButton>& r) {
    r.field("buttonName", &VirtualButton::buttonName)
        .method("setDownState", &VirtualButton::setDownState)
        .method("setUpState", &VirtualButton::setUpState);
}

void VirtualButton::setDownState() {
    m_down = true;
    input(world()).setButtonDown(buttonName);
}

void VirtualButton::setUpState() {
    m_down = false;
    m_pointers = 0;
    input(world()).setButtonUp(buttonName);
}

void VirtualButton::onPointerDown(const PointerEvent&) {
    ++m_pointers;
    // Further fingers only raise the count. If code had already set the button down, the finger
    // still counts, and its lift releases the button.
    if (!m_down) setDownState();
}

void VirtualButton::onPointerUp(const PointerEvent&) {
    if (m_pointers == 0) return;  // already released on demand
    // With two fingers on the button, the first lift leaves the count at 1 and the button down;
    // the second releases it.
    if (--m_pointers == 0 && m_down) setUpState();
}

void VirtualButton::onDisable() {
    // A hidden button must not keep its virtual button held.
    if (m_down) setUpState();
    m_pointers = 0;
}

// --- TouchPad ------------------------------------------------------------------------------

void TouchPad::reflect(Reflector<TouchPad>& r) {
    r.field("horizontalAxisName", &TouchPad::horizontalAxisName)
        .field("verticalAxisName", &TouchPad::verticalAxisName)
        .field("sensitivity", &TouchPad::sensitivity);
}

void TouchPad::beginFrame() {
    // Cleared before routing, so a drag in this frame can set it afresh.
    m_delta = glm::vec2(0);
    // Zero the axes once after a drag; other sources (the mouse) may own them otherwise.
    if (m_fed) {
        feed();
        m_fed = false;
    }
}

void TouchPad::onPointerDown(const PointerEvent& e) {
    // The first finger owns the pad until it lifts. -1000 marks no owner and differs from the
    // mouse's id, -1.
    if (m_pointer == -1000) m_pointer = e.id;
}

void TouchPad::onDrag(const PointerEvent& e) {
    if (e.id != m_pointer) return;
    // Replaces the delta rather than adding to it: 20 pixels at sensitivity 0.1 feed 2, and a
    // finger held still feeds 0.
    m_delta = e.delta * sensitivity;
    feed();
    m_fed = true;
}

void TouchPad::onPointerUp(const PointerEvent& e) {
    if (e.id != m_pointer) return;
    m_pointer = -1000;
    m_delta = glm::vec2(0);
    // Zeroes the axes at once. `m_fed` is left set after a drag, so the next `beginFrame` writes
    // the zero once more.
    feed();
}

void TouchPad::onEnable() {
    if (UiSystem* u = world().subsystem<UiSystem>()) u->track(*this, true);
}

void TouchPad::onDisable() {
    if (UiSystem* u = world().subsystem<UiSystem>()) u->track(*this, false);
    m_pointer = -1000;
    // Once untracked, the pad cannot count on `beginFrame` to clear its last movement, so it does
    // so here, and only if it had fed something.
    if (m_delta != glm::vec2(0) || m_fed) {
        m_delta = glm::vec2(0);
        feed();
        m_fed = false;
    }
}

void TouchPad::feed() {
    input(world()).setAxis(horizontalAxisName, m_delta.x);
    input(world()).setAxis(verticalAxisName, m_delta.y);
}

}  // namespace ir
