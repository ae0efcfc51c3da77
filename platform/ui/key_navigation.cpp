// Focus moving between a menu's controls by keys and controller.
#include "platform/ui/key_navigation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/input/input.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_system.h"

namespace ir {

void KeyNavigation::reflect(Reflector<KeyNavigation>& r) {
    r.field("frame", &KeyNavigation::frame).field("onBack", &KeyNavigation::onBack).field("sliderStep", &KeyNavigation::sliderStep);
}

// Each enabling starts afresh: no focus, the frame hidden, and the next key press only reveals the
// focus again.
void KeyNavigation::onEnable() {
    m_keysUsed = false;
    m_focus.reset();
    if (frame) frame->setActive(false);
    if (UiSystem* u = ui(world())) u->track(*this, true);
}

void KeyNavigation::onDisable() {
    if (UiSystem* u = ui(world())) u->track(*this, false);
}

// Walks depth first, a parent before its children. An inactive object hides its whole subtree,
// while an object whose control refuses events still has its children visited.
std::vector<Selectable*> KeyNavigation::controls() const {
    std::vector<Selectable*> out;
    std::function<void(Object&)> walk = [&](Object& o) {
        if (!o.activeSelf()) return;
        if (auto* s = o.getComponent<Selectable>(); s && s->acceptsEvents()) out.push_back(s);
        for (int i = 0; i < o.transform().childCount(); ++i) walk(o.transform().child(i).object());
    };
    walk(object());
    return out;
}

void KeyNavigation::focus(Selectable& s) {
    m_focus = Handle<Selectable>(&s);
    placeFrame();
}

namespace {
// A control without a RectTransform counts as lying at the screen origin.
glm::vec2 middle(const Selectable& s) {
    const auto* rt = s.getComponent<RectTransform>();
    return rt ? rt->screenRect().center() : glm::vec2(0);
}
}  // namespace

// Needs a live focus; update() makes sure of one before calling.
void KeyNavigation::move(glm::vec2 dir) {
    Selectable* from = m_focus.get();
    // Only sideways moves change a slider; up and down fall through to the search, so the focus
    // can leave it.
    if (auto* slider = dynamic_cast<Slider*>(from); slider && dir.y == 0) {
        slider->moveByShortcut(dir.x * sliderStep);
        return;
    }
    // The nearest control that way, a sideways step counting double: among those within 45
    // degrees of it, else among all on that side.
    Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    bool bestInCone = false;
    const glm::vec2 at = middle(*from);
    for (Selectable* s : controls()) {
        if (s == from) continue;
        const glm::vec2 d = middle(*s) - at;
        // With a unit direction these are the distance along it and the distance to the side.
        const float along = glm::dot(d, dir), across = std::abs(d.x * dir.y - d.y * dir.x);
        // Skips controls behind or level with the focused one, with one pixel of tolerance.
        if (along <= 1) continue;
        const bool inCone = across <= along;
        // Moving right, an offset of (100, 20) scores 140 and beats (60, 50) at 160. An offset of
        // (10, 30) scores only 70 but lies outside the cone, so it loses to both.
        const float score = along + 2 * across;
        if ((inCone && !bestInCone) || (inCone == bestInCone && score < bestScore)) {
            bestScore = score;
            bestInCone = inCone;
            best = s;
        }
    }
    if (best) focus(*best);
}

// A focused slider ignores this, since only buttons and toggles are pressed.
void KeyNavigation::confirm() {
    if (auto* b = dynamic_cast<Button*>(m_focus.get())) b->press();
    else if (auto* t = dynamic_cast<Toggle*>(m_focus.get())) t->press();
}

void KeyNavigation::update() {
    UiSystem* u = ui(world());
    if (!u || !u->answersKeys(*this)) return;
    InputSystem& in = input(world());
    const std::vector<Selectable*> on = controls();
    if (on.empty()) {
        if (frame) frame->setActive(false);
        return;
    }
    // The focus stays where it was while that control is on screen (a page turned: the first).
    if (std::find(on.begin(), on.end(), m_focus.get()) == on.end()) m_focus = Handle<Selectable>(on.front());
    const struct {
        const char* button;
        glm::vec2 dir;
    } moves[] = {{"MenuUp", {0, 1}}, {"MenuDown", {0, -1}}, {"MenuLeft", {-1, 0}}, {"MenuRight", {1, 0}}};
    // Collected separately so that m_keysUsed keeps its old value for the whole frame: a direction
    // and a confirm pressed together as the first input both only reveal the focus.
    bool used = false;
    for (auto& m : moves)
        if (in.getButtonDown(m.button)) {
            // The first press only shows where the focus is.
            if (m_keysUsed) move(m.dir);
            used = true;
        }
    if (in.getButtonDown("MenuConfirm")) {
        if (m_keysUsed) confirm();
        used = true;
    }
    if (in.getButtonDown("MenuBack")) {
        onBack.invoke();
        // Returns at once, so nothing here touches the focus or the frame after the callback has
        // run.
        return;
    }
    m_keysUsed = m_keysUsed || used;
    placeFrame();
}

void KeyNavigation::placeFrame() {
    Selectable* s = m_focus.get();
    auto* rt = frame ? frame->getComponent<RectTransform>() : nullptr;
    const Transform* parent = frame ? frame->transform().parent() : nullptr;
    auto* parentRect = parent ? parent->object().getComponent<RectTransform>() : nullptr;
    // The frame is positioned relative to its parent's rectangle, so without one it stays hidden.
    const bool show = s && m_keysUsed && rt && parentRect && s->isActiveAndEnabled();
    if (frame) frame->setActive(show);
    if (!show) return;
    constexpr float pad = 6;
    const UiRect r = s->getComponent<RectTransform>()->canvasRect(), p = parentRect->canvasRect();
    // With anchors and pivot at the parent's bottom-left corner, anchoredPosition is a plain
    // offset and sizeDelta the full size. For a control from (100, 50) to (300, 90) in an unscaled
    // parent starting at (0, 0), the frame sits at (94, 44) and measures 212 by 52.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = r.min - p.min - pad;
    rt->sizeDelta = r.size() + 2 * pad;
}

}  // namespace ir
