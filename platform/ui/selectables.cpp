// Buttons, sliders and toggles: interactable state, tints, clicks and values.
#include <algorithm>
#include <cmath>

#include "platform/ui/ui_system.h"

namespace ir {

// Turns pointer presses, shortcuts and calls from code into clicks and value changes, and shows
// the result in tints, anchors and the checkmark. Slider input ends in change(), which stores
// through setValueWithoutNotify and reports only a value that really moved; Toggle follows the
// same pattern with setIsOn. The start() methods run the loaded value through the silent setters,
// so a scene opens with matching visuals and no events. Observers are shared by all widgets of a
// kind and run before the widget's own event.
void Selectable::reflect(Reflector<Selectable>& r) {
    r.field("interactable", &Selectable::interactable)
        .field("targetGraphic", &Selectable::targetGraphic)
        .field("normalColor", &Selectable::normalColor)
        .field("highlightedColor", &Selectable::highlightedColor)
        .field("pressedColor", &Selectable::pressedColor)
        .field("disabledColor", &Selectable::disabledColor);
}

// The order is the priority: a disabled widget shows as disabled even while held, and a held one
// as pressed even while hovered.
Selectable::State Selectable::currentState() const {
    if (!interactable) return State::Disabled;
    if (m_pressCount > 0) return State::Pressed;
    if (m_hovered) return State::Highlighted;
    return State::Normal;
}

// An unset or destroyed targetGraphic falls back to a Graphic on the same object; the result can
// still be null.
Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return getComponent<Graphic>();
}

void Selectable::applyTint() {
    Graphic* g = graphic();
    if (!g) return;
    switch (currentState()) {
        case State::Normal: g->setTint(normalColor); break;
        case State::Highlighted: g->setTint(highlightedColor); break;
        case State::Pressed: g->setTint(pressedColor); break;
        case State::Disabled: g->setTint(disabledColor); break;
    }
}

// Without a UiSystem nothing is lost: its constructor tracks the behaviours already enabled.
void Selectable::onEnable() {
    if (UiSystem* u = world().subsystem<UiSystem>()) u->track(*this, true);
}

// Press and hover are cleared here so that a widget disabled in mid-press does not come back
// looking held.
void Selectable::onDisable() {
    m_pressCount = 0;
    m_hovered = false;
    if (UiSystem* u = world().subsystem<UiSystem>()) u->track(*this, false);
}

void Button::reflect(Reflector<Button>& r) {
    r.base<Selectable>().field("onClick", &Button::onClick).field("shortcut", &Button::shortcut);
}

namespace {
std::function<void(Button&)>& pressObserver() {
    static std::function<void(Button&)> observer;
    return observer;
}
}  // namespace

// Replaces the one observer for all buttons; an empty function turns reporting off.
void Button::setPressObserver(std::function<void(Button&)> observer) {
    pressObserver() = std::move(observer);
}

bool Button::press() { return click(true); }
bool Button::pressByShortcut() { return click(false); }

// False means the click was refused and nothing ran. The observer is called first, so it sees the
// state before the onClick handlers change it.
bool Button::click(bool observed) {
    if (!acceptsEvents()) return false;
    if (observed && pressObserver()) pressObserver()(*this);
    onClick.invoke();
    return true;
}

// --- Slider --------------------------------------------------------------------------------

void Slider::reflect(Reflector<Slider>& r) {
    r.base<Selectable>()
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("value", &Slider::m_value)
        .field("direction", &Slider::direction)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("onValueChanged", &Slider::onValueChanged)
        .field("shortcut", &Slider::shortcut);
}

// NaN is replaced first because std::clamp would let it through. Sorting the ends keeps std::clamp
// valid when minValue exceeds maxValue: with 10 and 0, an input of 12 gives 10.
float Slider::clampValue(float v) const {
    if (std::isnan(v)) v = minValue;
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::setValueWithoutNotify(float v) {
    m_value = clampValue(v);
    updateVisuals();
}

namespace {
std::function<void(Slider&, float)>& sliderObserver() {
    static std::function<void(Slider&, float)> observer;
    return observer;
}
}  // namespace

void Slider::setChangeObserver(std::function<void(Slider&, float)> observer) {
    sliderObserver() = std::move(observer);
}

void Slider::setValue(float v) { change(v, true); }

// The step is a share of the range: 0.25 on a range of 0 to 200 adds 50. A positive fraction moves
// towards maxValue, even if that is the smaller end.
void Slider::moveByShortcut(float fraction) { change(value() + fraction * (maxValue - minValue), false); }

void Slider::change(float v, bool observed) {
    // The old value is clamped too, so a stored 12 in a range of 0 to 10 counts as 10, and setting
    // 10 reports no change.
    float old = clampValue(m_value);
    setValueWithoutNotify(v);
    if (m_value == old) return;
    // The observer is skipped while the slider is not interactable, but onValueChanged still fires
    // for changes made by code.
    if (observed && interactable && sliderObserver()) sliderObserver()(*this, m_value);
    onValueChanged.invoke(Value{m_value});
}

// Equal ends would divide by zero, so they give 0. Swapped ends work: from 20 to 10, the value 15
// gives -5 / -10 = 0.5.
float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) {
    setValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

// Only the anchors along the slider's axis move; the other axis and the offsets stay as laid out.
// At t = 0.25 a right-to-left fill spans 0.75 to 1 and the handle sits at 0.75.
void Slider::updateVisuals() {
    int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    float t = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin[axis] = reversed ? 1 - t : 0;
        f->anchorMax[axis] = reversed ? 1 : t;
    }
    if (RectTransform* h = handleRect.get()) {
        h->anchorMin[axis] = h->anchorMax[axis] = reversed ? 1 - t : t;
    }
}

void Slider::setFromPointer(glm::vec2 screenPos) {
    // The track is the fill's parent (or the handle's), else the slider itself.
    const Object* track = &object();
    // The parent is measured, not the fill itself, because the fill's own rectangle changes with
    // the value.
    if (RectTransform* f = fillRect.get(); f && f->object().parentObject()) track = f->object().parentObject();
    else if (RectTransform* h = handleRect.get(); h && h->object().parentObject())
        track = h->object().parentObject();
    UiRect r = screenRectOf(*track);
    int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    float len = r.size()[axis];
    // A track without length cannot give a fraction, so the value stays as it is.
    if (len <= 0) return;
    // A track starting at 100 and 200 long puts a pointer at 150 at 0.25, or 0.75 when reversed.
    // Positions beyond the ends are clamped by setNormalizedValue.
    float t = (screenPos[axis] - r.min[axis]) / len;
    setNormalizedValue(reversed ? 1 - t : t);
}

void Slider::onPointerDown(const PointerEvent& e) {
    Selectable::onPointerDown(e);
    setFromPointer(e.position);
}

void Slider::onDrag(const PointerEvent& e) { setFromPointer(e.position); }

// Loading writes m_value directly, past the clamp, so it is clamped here.
void Slider::start() { setValueWithoutNotify(m_value); }

// --- Toggle --------------------------------------------------------------------------------

void Toggle::reflect(Reflector<Toggle>& r) {
    r.base<Selectable>()
        .field("isOn", &Toggle::m_isOn)
        .field("checkmark", &Toggle::checkmark)
        .field("onValueChanged", &Toggle::onValueChanged);
}

// The checkmark is set even when the value is unchanged, which is what lets start() bring it into
// line.
void Toggle::setIsOnWithoutNotify(bool on) {
    m_isOn = on;
    if (Graphic* g = checkmark.get()) g->setEnabled(on);
}

void Toggle::setIsOn(bool on) {
    // Compared before the setter overwrites m_isOn; setting the same state again fires no event.
    bool changed = on != m_isOn;
    setIsOnWithoutNotify(on);
    if (changed) onValueChanged.invoke(Value{on});
}

bool Toggle::press() {
    if (!acceptsEvents()) return false;
    setIsOn(!m_isOn);
    return true;
}

void Toggle::start() { setIsOnWithoutNotify(m_isOn); }

}  // namespace ir
