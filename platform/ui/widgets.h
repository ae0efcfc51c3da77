// UI widgets: images, texts, buttons, sliders and toggles. Graphics (images, texts) are what is
// drawn and what pointers hit; widgets that react to pointers implement PointerHandler and
// receive the pointers that hit a graphic on their object or below it. Events reach only
// widgets that are active, enabled and (for selectables) interactable.
#pragma once
#include <string>

#include "platform/object/reflect.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_event.h"

namespace ir {

class UiSystem;

// One finger or the mouse. `id` is the touch id, or kMousePointer.
struct PointerEvent {
    static constexpr int kMousePointer = -1;
    int id = kMousePointer;
    glm::vec2 position{0};       // screen pixels, origin bottom-left
    glm::vec2 pressPosition{0};  // where this press began
    glm::vec2 delta{0};          // movement since the previous frame
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}  // every frame while pressed, moved or not
    virtual void onPointerUp(const PointerEvent&) {}
    // Released over the widget that was pressed.
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onPointerEnter() {}  // the mouse hovers (not sent for touches)
    virtual void onPointerExit() {}
    // Whether the handler takes events now (active, enabled and, for selectables, interactable).
    virtual bool acceptsEvents() const = 0;
};

// Something drawn in a UI rectangle.
class Graphic : public Behaviour {
    IR_COMPONENT(Graphic)
public:
    Color color;
    bool raycastTarget = true;

    static void reflect(Reflector<Graphic>& r);

    // The colour drawn: `color` times the tint a selectable gives it.
    Color drawColor() const { return color * m_tint; }
    void setTint(const Color& tint) { m_tint = tint; }
    const Color& tint() const { return m_tint; }
    RectTransform* rectTransform() const { return getComponent<RectTransform>(); }
    UiRect screenRect() const;

    // Appends this graphic's quads or text runs for rectangle `r` (in the batch's units) with
    // `scale` pixels per canvas unit.
    virtual void populate(UiCanvasBatch& batch, const UiRect& r, float scale,
                          const TextMeasurer& measurer) const;

private:
    Color m_tint;
};

class Image : public Graphic {
    IR_COMPONENT(Image)
public:
    enum class Type { Simple = 0, Filled = 1 };
    enum class FillMethod { Horizontal = 0, Vertical = 1 };
    enum class FillOrigin { LeftOrBottom = 0, RightOrTop = 1 };

    std::string sprite;  // content path of the picture; empty: a plain colour
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::LeftOrBottom;
    float fillAmount = 1;  // 0..1, Filled only

    static void reflect(Reflector<Image>& r);
    void populate(UiCanvasBatch& batch, const UiRect& r, float scale,
                  const TextMeasurer& measurer) const override;
};

class Text : public Graphic {
    IR_COMPONENT(Text)
public:
    enum class Anchor {
        UpperLeft = 0, UpperCenter, UpperRight,
        MiddleLeft, MiddleCenter, MiddleRight,
        LowerLeft, LowerCenter, LowerRight
    };

    std::string text;      // UTF-8
    // A key of the translation table: while set, `text` is that entry in the current language
    // with "{0}", "{1}"... replaced by `keyArgs` (set when enabled and again whenever the
    // language changes). Empty: `text` as it is.
    std::string key;
    std::vector<std::string> keyArgs;
    std::string font;      // content path; empty: the default CJK-capable font
    int fontSize = 14;     // canvas units
    Anchor alignment = Anchor::UpperLeft;
    bool wrap = true;      // break lines at the rectangle's width (else overflow sideways)
    bool clipVertical = false;  // drop lines that do not fit the rectangle's height
    float lineSpacing = 1;

    static void reflect(Reflector<Text>& r);

    // Length in UTF-16 code units (what the typewriter counts).
    size_t length() const;
    // The typewriter's step: append one UTF-16 code unit (a surrogate half joins its pair).
    void appendUtf16(char16_t unit);
    // Lines as laid out in the current rectangle with the current measurer (canvas units).
    std::vector<std::string> layoutLines() const;
    // Width of the widest line without wrapping, in canvas units.
    float preferredWidth() const;
    // The size the text is drawn at in its rectangle: `fontSize`, or smaller when a word would
    // otherwise be cut across two lines (see fitWordsFontSize).
    float drawnFontSize() const;

    void populate(UiCanvasBatch& batch, const UiRect& r, float scale,
                  const TextMeasurer& measurer) const override;
    // Sets `key` (and its arguments) and shows its text now.
    void setKey(std::string k, std::vector<std::string> args = {});
    // Takes the key's text when the language or the table changed since it last did.
    void translate();
    void onEnable() override;
    void onDisable() override;

private:
    uint64_t m_translated = 0;  // the table's revision last shown
};

// Wraps UTF-8 text into lines of at most `maxWidth` (breaks at spaces where it can, between any
// two characters where it must; CJK text breaks anywhere). Explicit '\n' always breaks.
std::vector<std::string> wrapText(const TextMeasurer& m, std::string_view utf8, float fontSize,
                                  std::string_view font, float maxWidth, bool wrap);
// The same for text already decoded (decodeUtf8ForDisplay), for a caller that also fits it.
std::vector<std::string> wrapText(const TextMeasurer& m, const std::u32string& decoded, float fontSize,
                                  std::string_view font, float maxWidth, bool wrap);

// The font size at which the longest unbreakable word of `utf8` fits `maxWidth`: `fontSize` when
// it fits already, else smaller, down to 60 % of it. A word that needs still less (a long name, a
// path) keeps the size and is cut, since text too small to read helps nobody. A short label in a narrow button then reads "Handbrake"
// on one line instead of "Handbra" over "ke". Without wrapping or a width, `fontSize`.
float fitWordsFontSize(const TextMeasurer& m, std::string_view utf8, float fontSize, std::string_view font,
                       float maxWidth, bool wrap);
float fitWordsFontSize(const TextMeasurer& m, const std::u32string& decoded, float fontSize, std::string_view font,
                       float maxWidth, bool wrap);

// A widget with an interactable flag and colour tints for its states on a target graphic
// (the Graphic on its own object unless set).
class Selectable : public Behaviour, public PointerHandler {
    IR_COMPONENT(Selectable)
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;
    Handle<Graphic> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    static void reflect(Reflector<Selectable>& r);

    bool isInteractable() const { return interactable; }
    State currentState() const;
    bool isPressed() const { return m_pressCount > 0; }
    bool acceptsEvents() const override { return isActiveAndEnabled() && interactable; }
    // Sets the target graphic's tint for the current state (the UI does it every frame).
    void applyTint();
    Graphic* graphic() const;

    void onPointerDown(const PointerEvent&) override { ++m_pressCount; }
    void onPointerUp(const PointerEvent&) override {
        if (m_pressCount > 0) --m_pressCount;
    }
    void onPointerEnter() override { m_hovered = true; }
    void onPointerExit() override { m_hovered = false; }
    void onEnable() override;
    void onDisable() override;

private:
    int m_pressCount = 0;
    bool m_hovered = false;
};

class Button : public Selectable {
    IR_COMPONENT(Button)
public:
    UiEvent onClick;
    // A virtual button ("Pause", "DialogOk") that clicks this button when it goes down, as a
    // finger would; the binding table gives it its keys and controller buttons. Empty: none.
    std::string shortcut;

    static void reflect(Reflector<Button>& r);

    // A click as a finger would give it: nothing when the button does not accept events.
    // Returns whether it was delivered.
    bool press();
    // Sees every delivered click, whatever made it (finger, key binding, script); the recorder
    // of a play session listens here.
    static void setPressObserver(std::function<void(Button&)> observer);
    // The click of the button's shortcut: like press(), but not reported to the observer, since
    // a recording holds the input that made it.
    bool pressByShortcut();
    void onPointerClick(const PointerEvent&) override { press(); }

private:
    bool click(bool observed);
};

class Slider : public Selectable {
    IR_COMPONENT(Slider)
public:
    enum class Direction { LeftToRight = 0, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    // The fill's rectangle is stretched from the start to the value; the handle sits at it.
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    UiEvent onValueChanged;  // receives the new value (float)
    // A virtual axis that moves the slider while it is off zero, by its value times the range
    // per second (the binding table's slider keys feed it). Empty: none.
    std::string shortcut;

    static void reflect(Reflector<Slider>& r);

    float value() const { return clampValue(m_value); }
    // Clamps to the range (rounded for whole numbers); notifies when the value changes.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // The shortcut's move by `fraction` of the range: notifies like setValue, but is not
    // reported to the change observer (a recording holds the input that moved it).
    void moveByShortcut(float fraction);
    // Sees every change of an interactable slider's value through setValue (a player's
    // control, such as the ship's throttle); the recorder of a play session listens here.
    static void setChangeObserver(std::function<void(Slider&, float)> observer);
    float normalizedValue() const;
    void setNormalizedValue(float t);
    // Puts the fill and handle rectangles where the value is.
    void updateVisuals();

    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void start() override;

private:
    void change(float v, bool observed);
    float clampValue(float v) const;
    void setFromPointer(glm::vec2 screenPos);
    float m_value = 0;
};

class Toggle : public Selectable {
    IR_COMPONENT(Toggle)
public:
    Handle<Graphic> checkmark;  // shown (enabled) while on
    UiEvent onValueChanged;     // receives the new state (bool)

    static void reflect(Reflector<Toggle>& r);

    bool isOn() const { return m_isOn; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    bool press();
    void onPointerClick(const PointerEvent&) override { press(); }
    void start() override;

private:
    bool m_isOn = true;
};

}  // namespace ir
