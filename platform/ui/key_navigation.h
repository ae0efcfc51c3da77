// Moving through a menu with keys or a game controller. The virtual buttons "MenuUp", "MenuDown",
// "MenuLeft" and "MenuRight" (content/input/bindings.json) move the focus to the nearest control
// on screen that way among the active ones under this object; on a slider, left and right move
// its value by `sliderStep` of its range instead. "MenuConfirm" presses the focused button or
// toggle, "MenuBack" runs onBack. `frame` is laid around the focused control once the keys are
// used, so a player with a mouse or a finger sees no focus. Only the navigation enabled last
// among those on screen answers (a settings screen opened over the pause screen).
#pragma once
#include <string>
#include <vector>

#include "platform/object/reflect.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/widgets.h"

namespace ir {

class KeyNavigation : public Behaviour {
    IR_COMPONENT(KeyNavigation)
public:
    Handle<Object> frame;  // RectTransform under a full-screen parent; shown around the focus
    UiEvent onBack;
    float sliderStep = 0.1f;

    static void reflect(Reflector<KeyNavigation>& r);
    void update() override;
    void onEnable() override;
    void onDisable() override;

    Selectable* focused() const { return m_focus.get(); }
    void focus(Selectable& s);
    // The controls it moves through, in hierarchy order.
    std::vector<Selectable*> controls() const;

private:
    // `dir` in screen pixels: (1, 0) right, (0, 1) up.
    void move(glm::vec2 dir);
    void confirm();
    void placeFrame();

    Handle<Selectable> m_focus;
    bool m_keysUsed = false;
};

}  // namespace ir
