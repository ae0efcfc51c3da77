// On-screen controls that feed the virtual input layer of platform/input: a joystick (two
// images, base and knob, into a pair of named axes), buttons (down and up into a named virtual
// button, with a release on demand) and a touch look pad (per-frame look deltas into named
// axes). Each finger is tracked on its own, so a stick and a fire button work together.
#pragma once
#include <string>

#include "platform/ui/widgets.h"

namespace ir {

// Sits on the base image's object; the knob is the Image of its first child. Enabling or
// disabling the joystick enables or disables both images (the objects stay active); disabling
// also lets go of the stick and zeroes its axes.
class Joystick : public Behaviour, public PointerHandler {
    IR_COMPONENT(Joystick)
public:
    enum class Axes { Both = 0, HorizontalOnly = 1, VerticalOnly = 2 };

    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";
    Axes axesToUse = Axes::Both;
    // How far the knob travels, as a fraction of the base's half size.
    float handleRange = 1;
    // Stick deflections (0..1 of full travel) below this read as 0.
    float deadZone = 0;

    static void reflect(Reflector<Joystick>& r);

    // The current deflection, each component in -1..1, as fed to the axes.
    glm::vec2 direction() const { return m_direction; }
    bool isHeld() const { return m_pointer != kNoPointer; }
    Image* baseImage() const;
    Image* knobImage() const;

    bool acceptsEvents() const override;
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void awake() override;  // a joystick that starts disabled hides its images
    void onEnable() override;
    void onDisable() override;

private:
    static constexpr int kNoPointer = -1000;
    void moveStick(glm::vec2 screenPos);
    void letGo();
    void feedAxes();
    int m_pointer = kNoPointer;
    glm::vec2 m_direction{0};
};

// Feeds virtual button `buttonName`: down while a finger (or the mouse) holds it, up when the
// last one lifts, when told (setUpState) or when the control is disabled or hidden.
class VirtualButton : public Behaviour, public PointerHandler {
    IR_COMPONENT(VirtualButton)
public:
    std::string buttonName = "Fire1";

    static void reflect(Reflector<VirtualButton>& r);

    void setDownState();
    void setUpState();
    bool isDown() const { return m_down; }

    bool acceptsEvents() const override { return isActiveAndEnabled(); }
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onDisable() override;

private:
    int m_pointers = 0;
    bool m_down = false;
};

// A touch area for looking around: while a finger drags on it, its movement this frame (pixels
// times `sensitivity`) is written to the two axes; otherwise they read 0.
class TouchPad : public Behaviour, public PointerHandler {
    IR_COMPONENT(TouchPad)
public:
    std::string horizontalAxisName = "Mouse X";
    std::string verticalAxisName = "Mouse Y";
    float sensitivity = 0.1f;

    static void reflect(Reflector<TouchPad>& r);

    glm::vec2 lookDelta() const { return m_delta; }

    bool acceptsEvents() const override { return isActiveAndEnabled(); }
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onEnable() override;
    void onDisable() override;
    // Called by the UI at the start of every frame, before the pointers are routed.
    void beginFrame();

private:
    void feed();
    int m_pointer = -1000;
    glm::vec2 m_delta{0};
    bool m_fed = false;
};

}  // namespace ir
