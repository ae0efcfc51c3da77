// The UI subsystem: pointer and touch routing with hit testing, scripted taps, the draw list.
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/ui/key_navigation.h"
#include "platform/log/log.h"

namespace ir {

// Routes input to widgets and builds the draw list. beginFrame refreshes the layout, lifts the
// previous scripted taps, then feeds in mouse, touches and shortcuts; lateFrame refreshes again
// and repaints. Both sides rest on layOut, which flattens a canvas into graphics with rectangles
// in paint order: drawing reads it forwards, hit testing backwards, so the topmost graphic is met
// first. The component that takes a press keeps that pointer until it lifts. The hit list is
// cached and dropped after press, drag and lift handlers, since they may change the tree.
UiSystem* ui(World& world) { return world.subsystem<UiSystem>(); }

UiSystem::UiSystem(World& world) : m_world(world), m_measurer(std::make_shared<MonospaceMeasurer>()) {
    // Components enabled before the UI was installed.
    world.forEachActive([this](Object& o) {
        // Selectables enabled earlier found no subsystem in their onEnable, so they are enlisted
        // here.
        for (const auto& c : o.components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->enabled()) track(*b, true);
    });
}

namespace {
template <class T>
void enlist(std::vector<Handle<T>>& list, T* c, bool on) {
    // Removes dead handles and any earlier entry for c, so nothing is listed twice and enabling
    // again moves c to the end. The list thus runs from the earliest enabled to the latest, an
    // order that answersKeys and runShortcuts depend on.
    std::erase_if(list, [c](const Handle<T>& h) { return !h || h.get() == c; });
    if (on) list.emplace_back(c);
}
template <class T>
std::vector<T*> live(const std::vector<Handle<T>>& list) {
    // A snapshot of raw pointers, so callers can loop over it while the tracked list changes.
    // Inactive entries are skipped but stay enlisted.
    std::vector<T*> out;
    out.reserve(list.size());
    for (const auto& h : list)
        if (T* c = h.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    return out;
}
// Sibling indices from the root down: orders objects as the hierarchy lists them.
std::vector<int> hierarchyKey(const World& world, const Object& o) {
    // The third child of the first child of root 2 gets {2, 0, 2}. Compared element by element, a
    // parent {2} sorts before its child {2, 0}.
    std::vector<int> key;
    const Transform* t = &o.transform();
    for (; t->parent(); t = t->parent()) key.push_back(t->siblingIndex());
    const auto& roots = world.roots();
    key.push_back(int(std::find(roots.begin(), roots.end(), &t->object()) - roots.begin()));
    std::reverse(key.begin(), key.end());
    return key;
}
}  // namespace

void UiSystem::track(Component& c, bool on) {
    if (auto* canvas = dynamic_cast<Canvas*>(&c)) enlist(m_canvases, canvas, on);
    else if (auto* s = dynamic_cast<Selectable*>(&c)) enlist(m_selectables, s, on);
    else if (auto* a = dynamic_cast<SafeArea*>(&c)) enlist(m_safeAreas, a, on);
    else if (auto* p = dynamic_cast<TouchPad*>(&c)) enlist(m_pads, p, on);
    else if (auto* n = dynamic_cast<KeyNavigation*>(&c)) {
        enlist(m_navigations, n, on);
        return;
    }
    else if (auto* t = dynamic_cast<Text*>(&c)) {
        // Only texts with a key need translating. Removal ignores the key, as it may have been
        // cleared since the text was enlisted.
        if (!t->key.empty() || !on) enlist(m_keyedTexts, t, on);
        return;
    }
    m_hitsValid = false;
}

// Only the most recently enabled live navigation answers; when it goes, the one enabled before it
// takes over.
bool UiSystem::answersKeys(const KeyNavigation& n) const {
    const std::vector<KeyNavigation*> on = live(m_navigations);
    return !on.empty() && on.back() == &n;
}

UiSystem::~UiSystem() = default;

void UiSystem::setScreenSize(glm::vec2 size) {
    // A zero or negative size is ignored and the last usable one stays.
    if (size.x > 0 && size.y > 0) m_screenSize = size;
}

UiRect UiSystem::safeArea() const {
    if (m_safeAreaSet) return m_safeArea;
    // The insets run left, top, right, bottom, while y grows upwards: 40, 0, 40, 20 on 1280 x 720
    // gives (40, 20) to (1240, 720).
    const glm::vec2 lo{m_safeInsets.x, m_safeInsets.w};
    const glm::vec2 hi = m_screenSize - glm::vec2(m_safeInsets.z, m_safeInsets.y);
    // Insets wider than the screen must not turn the rectangle inside out: 800 on both sides of
    // 1280 gives an empty one at 800.
    return {glm::min(lo, m_screenSize), glm::max(hi, lo)};
}

void UiSystem::setTextMeasurer(std::shared_ptr<TextMeasurer> m) {
    // Null restores the monospace measurer, because rebuildDrawList dereferences m_measurer
    // without a check.
    m_measurer = m ? std::move(m) : std::make_shared<MonospaceMeasurer>();
}

// --- draw order and hit testing ------------------------------------------------------------

std::vector<Canvas*> UiSystem::allCanvasesInDrawOrder() const {
    std::vector<std::pair<std::vector<int>, Canvas*>> keyed;
    // A nested canvas is laid out as part of its outermost one; listing it here too would draw it
    // twice. The hierarchy keys are built once per canvas, not in each comparison.
    for (Canvas* c : live(m_canvases))
        if (canvasOf(c->object()) == c) keyed.push_back({hierarchyKey(m_world, c->object()), c});
    // Later means on top: world-space canvases come first, then rising sortingOrder, and the
    // hierarchy breaks ties.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const Canvas* x = a.second;
        const Canvas* y = b.second;
        if (x->isScreenSpace() != y->isScreenSpace()) return !x->isScreenSpace();
        if (x->sortingOrder != y->sortingOrder) return x->sortingOrder < y->sortingOrder;
        return a.first < b.first;
    });
    std::vector<Canvas*> out;
    for (auto& [key, c] : keyed) out.push_back(c);
    return out;
}

std::vector<Canvas*> UiSystem::canvasesInDrawOrder() const {
    std::vector<Canvas*> out = allCanvasesInDrawOrder();
    // Pointer positions are screen pixels while world-space rectangles are canvas units, so those
    // canvases take no part in hit testing.
    std::erase_if(out, [](const Canvas* c) { return !c->isScreenSpace(); });
    return out;
}

namespace {
void layOutTree(const Object& o, const UiPlacement& parent, bool isRoot, const UiPlacement& root,
                float scale, std::vector<std::pair<Graphic*, UiRect>>& out) {
    // An inactive object hides its whole subtree.
    if (!o.activeInHierarchy()) return;
    RectTransform* rt = nullptr;
    // Marks where this object's graphics begin. They are added with empty rectangles, since the
    // RectTransform may come after them in the component list, and are filled in once the
    // placement is known.
    size_t first = out.size();
    for (const auto& c : o.components()) {
        if (!rt)
            if ((rt = dynamic_cast<RectTransform*>(c.get()))) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) out.push_back({g, {}});
    }
    // The canvas's own object takes the root placement; an object without a RectTransform passes
    // its parent's on unchanged.
    UiPlacement here = isRoot ? root : rt ? placeRect(parent, *rt) : parent;
    // Children are placed in canvas units and only the output is scaled: at 1.5 pixels per unit,
    // 100 to 200 becomes 150 to 300.
    UiRect r = {here.rect.min * scale, here.rect.max * scale};
    for (size_t i = first; i < out.size(); ++i) out[i].second = r;
    for (Transform* child : o.transform().children())
        layOutTree(child->object(), here, false, root, scale, out);
}
}  // namespace

std::vector<UiSystem::Laid> UiSystem::layOut(const Canvas& canvas) const {
    std::vector<std::pair<Graphic*, UiRect>> flat;
    float scale = canvas.isScreenSpace() ? canvas.scaleFactor() : 1.0f;
    UiPlacement root = rootPlacement(canvas);
    layOutTree(canvas.object(), root, true, root, scale, flat);
    std::vector<Laid> out;
    out.reserve(flat.size());
    for (auto& [g, r] : flat) out.push_back({g, r});
    return out;
}

std::vector<Graphic*> UiSystem::graphicsInDrawOrder(const Canvas& canvas) const {
    std::vector<Graphic*> out;
    for (const Laid& l : layOut(canvas)) out.push_back(l.graphic);
    return out;
}

std::vector<UiSystem::Laid> UiSystem::collectHits() const {
    std::vector<Laid> hits;
    std::vector<Canvas*> canvases = canvasesInDrawOrder();
    // Both loops run backwards, turning paint order into front-to-back order.
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        std::vector<Laid> laid = layOut(**c);
        for (auto l = laid.rbegin(); l != laid.rend(); ++l)
            if (l->graphic->raycastTarget) hits.push_back(*l);
    }
    return hits;
}

std::vector<Graphic*> UiSystem::raycastAll(glm::vec2 screenPos) const {
    std::vector<Graphic*> out;
    for (const Laid& l : collectHits())
        if (l.rect.contains(screenPos)) out.push_back(l.graphic);
    return out;
}

const std::vector<UiSystem::Laid>& UiSystem::hitList() {
    // The returned reference is to the cache itself, so its contents change at the next refill.
    // The const queries call collectHits directly and do not use the cache.
    if (!m_hitsValid) {
        m_hits = collectHits();
        m_hitsValid = true;
    }
    return m_hits;
}

Component* UiSystem::handlerFromHits(const std::vector<Laid>& hits, glm::vec2 screenPos) const {
    // Only the frontmost graphic under the point decides. Its ancestors are searched for a
    // handler, so a label leads to its button.
    for (const Laid& l : hits) {
        if (!l.rect.contains(screenPos)) continue;
        for (const Transform* t = &l.graphic->transform(); t; t = t->parent())
            for (const auto& c : t->object().components())
                if (PointerHandler* h = asHandler(c.get())) return h->acceptsEvents() ? c.get() : nullptr;
        // A graphic with no handler above it also blocks what it covers.
        return nullptr;
    }
    return nullptr;
}

PointerHandler* UiSystem::asHandler(Component* c) { return dynamic_cast<PointerHandler*>(c); }

Component* UiSystem::handlerComponentAt(glm::vec2 screenPos) const {
    return handlerFromHits(collectHits(), screenPos);
}

PointerHandler* UiSystem::handlerAt(glm::vec2 screenPos) const {
    return asHandler(handlerComponentAt(screenPos));
}

// --- routing -------------------------------------------------------------------------------

void UiSystem::routePointer(int id, glm::vec2 pos, bool down, Source source) {
    auto it = m_pointers.find(id);
    if (it == m_pointers.end()) {
        // A lift or move of a pointer that never pressed has nothing to do.
        if (!down) return;
        PointerState fresh;
        fresh.source = source;
        fresh.position = fresh.pressPosition = pos;
        it = m_pointers.emplace(id, fresh).first;
    }
    PointerState& s = it->second;
    PointerEvent e;
    e.id = id;
    e.position = pos;
    e.delta = pos - s.position;
    s.position = pos;
    // The target is chosen once, at the press. A press on empty space keeps no target, so sliding
    // onto a button afterwards does not press it.
    if (down && !s.down) {
        s.down = true;
        s.pressPosition = pos;
        e.pressPosition = pos;
        e.delta = glm::vec2(0);
        Component* c = handlerFromHits(hitList(), pos);
        s.target = c;
        if (c) {
            m_world.guarded(*c, "onPointerDown", [&] { asHandler(c)->onPointerDown(e); });
            m_hitsValid = false;
        }
        return;
    }
    e.pressPosition = s.pressPosition;
    Handle<Component> target = s.target;
    // Drags go to the pressed component even when the pointer has left its rectangle, but pause
    // while it refuses events.
    if (down) {
        Component* c = target.get();
        if (c && asHandler(c)->acceptsEvents()) {
            m_world.guarded(*c, "onDrag", [&] { asHandler(c)->onDrag(e); });
            m_hitsValid = false;
        }
        return;
    }
    // The entry is erased before the handlers run, so they find this id free; position and target
    // were copied out beforehand.
    m_pointers.erase(it);
    if (Component* c = target.get()) {
        PointerHandler* h = asHandler(c);
        // Sent even if the component now refuses events, so that it learns the press has ended.
        m_world.guarded(*c, "onPointerUp", [&] { h->onPointerUp(e); });
        m_hitsValid = false;
        // onPointerUp may have destroyed, disabled or moved the component, so all of that is
        // checked on a fresh hit list. Lifting away from the pressed widget gives an up but no
        // click.
        if (target.get() && h->acceptsEvents() && handlerFromHits(hitList(), pos) == c) {
            m_world.guarded(*c, "onPointerClick", [&] { h->onPointerClick(e); });
            m_hitsValid = false;
        }
    }
}

void UiSystem::updateHover(glm::vec2 pos) {
    Component* now = handlerFromHits(hitList(), pos);
    Component* before = m_hovered.get();
    // Exit and enter are sent only on a change, with the exit first. If the old component was
    // destroyed its handle is empty and no exit is sent.
    if (now == before) return;
    if (before) m_world.guarded(*before, "onPointerExit", [&] { asHandler(before)->onPointerExit(); });
    m_hovered = now;
    if (now) m_world.guarded(*now, "onPointerEnter", [&] { asHandler(now)->onPointerEnter(); });
}

void UiSystem::beginFrame() {
    // Comes first, so hit testing this frame works on current rectangles.
    refreshLayout();
    m_hitsValid = false;
    for (TouchPad* pad : live(m_pads)) pad->beginFrame();

    // Scripted taps pressed last frame lift now.
    std::vector<ScriptedTap> taps;
    // A lift can run a click that taps again; the swap leaves such new taps in m_taps for the next
    // frame.
    taps.swap(m_taps);
    for (const ScriptedTap& t : taps) routePointer(t.id, t.position, false, Source::Script);

    InputSystem& in = input(m_world);
    glm::vec2 mouse = in.pointerPosition();
    bool held = in.pointerHeld();
    // Until the mouse moves or is held it causes no hover, so a pointer lying idle highlights
    // nothing.
    if (mouse != m_lastMouse || held) m_mouseSeen = true;
    m_lastMouse = mouse;
    // The second condition lets the release through: held is then false, but the press is still on
    // record.
    if (held || m_pointers.count(PointerEvent::kMousePointer))
        routePointer(PointerEvent::kMousePointer, mouse, held, Source::Mouse);
    if (m_mouseSeen) updateHover(mouse);

    std::vector<int> seen;
    for (const Touch& t : in.touches()) {
        seen.push_back(t.id);
        bool ended = t.phase == Touch::Phase::Ended;
        // A tap shorter than a frame arrives already ended: press, then lift.
        if (ended && !m_pointers.count(t.id)) routePointer(t.id, t.position, true, Source::Touch);
        routePointer(t.id, t.position, !ended, Source::Touch);
    }
    // A finger that vanished from the list without an Ended phase has lifted.
    std::vector<std::pair<int, glm::vec2>> gone;
    // Collected first, because routePointer erases from m_pointers and would break this loop.
    // Mouse and scripted pointers are not in the touch list and are left alone.
    for (const auto& [id, s] : m_pointers)
        if (s.source == Source::Touch && std::find(seen.begin(), seen.end(), id) == seen.end())
            gone.push_back({id, s.position});
    for (const auto& [id, pos] : gone) routePointer(id, pos, false, Source::Touch);
    runShortcuts();
}

// Each press of a shortcut clicks one button: the one enabled last among those on screen when
// the press arrives (a dialog over the screen it opened from). A button that the click shows,
// such as the OK of the dialog that the first OK opens, is not among them, so one press never
// closes two dialogs; the next frame the press is no longer new.
void UiSystem::runShortcuts() {
    InputSystem& in = input(m_world);
    // All targets are picked before any handler runs, and kept as handles because one click may
    // destroy another target.
    std::vector<Handle<Button>> clicks;
    std::vector<std::string_view> used;
    std::vector<std::pair<Handle<Slider>, float>> moves;
    const std::vector<Selectable*> on = live(m_selectables);
    for (auto it = on.rbegin(); it != on.rend(); ++it) {
        if (auto* b = dynamic_cast<Button*>(*it)) {
            if (b->shortcut.empty() || !b->acceptsEvents() || !in.getButtonDown(b->shortcut)) continue;
            // The list is walked from the latest enabled, so the first button to claim a shortcut
            // wins. A button refusing events was skipped above and claims nothing.
            if (std::find(used.begin(), used.end(), b->shortcut) != used.end()) continue;
            used.push_back(b->shortcut);
            clicks.emplace_back(b);
        } else if (auto* s = dynamic_cast<Slider*>(*it); s && !s->shortcut.empty() && s->acceptsEvents()) {
            // Sliders do not compete: each one accepting events on this axis moves.
            if (float v = in.getAxis(s->shortcut); v != 0) moves.emplace_back(s, v);
        }
    }
    // An axis of 0.5 over 0.02 s moves a slider by 0.01 of its range. Unscaled time keeps sliders
    // usable while the game is slowed or paused.
    const float dt = m_world.time().unscaledDeltaTime;
    for (auto& move : moves)
        if (Slider* s = move.first.get()) m_world.guarded(*s, "shortcut", [&] { s->moveByShortcut(move.second * dt); });
    for (auto& h : clicks)
        if (Button* b = h.get()) m_world.guarded(*b, "shortcut", [&] { b->pressByShortcut(); });
}

void UiSystem::lateFrame(float) { rebuildDrawList(); }

void UiSystem::sceneChanged() {
    // Fingers still down keep their place but press nothing in the new scene until lifted.
    for (auto& [id, s] : m_pointers) s.target.reset();
    m_hovered.reset();
    m_taps.clear();
    m_hitsValid = false;
}

// Tints and slider anchors are derived again on each pass, so code may write public fields such as
// interactable or maxValue directly and the change still shows.
void UiSystem::refreshLayout() {
    for (Text* t : live(m_keyedTexts)) t->translate();
    for (SafeArea* s : live(m_safeAreas)) s->apply();
    for (Selectable* s : live(m_selectables)) {
        s->applyTint();
        if (auto* slider = dynamic_cast<Slider*>(s)) slider->updateVisuals();
    }
}

void UiSystem::rebuildDrawList() {
    // Repeated here because event handlers and game code may have changed widgets since
    // beginFrame.
    refreshLayout();
    m_drawList.screenSize = m_screenSize;
    m_drawList.canvases.clear();
    for (Canvas* c : allCanvasesInDrawOrder()) {
        UiCanvasBatch batch;
        batch.worldSpace = !c->isScreenSpace();
        batch.worldMatrix = c->transform().localToWorld();
        batch.sortingOrder = c->sortingOrder;
        float scale = c->scaleFactor();
        std::vector<Laid> laid = layOut(*c);
        batch.items.reserve(laid.size());
        // Each graphic is guarded separately, so one that fails to populate does not take the rest
        // of the canvas with it.
        for (const Laid& l : laid)
            m_world.guarded(*l.graphic, "populate",
                            [&] { l.graphic->populate(batch, l.rect, scale, *m_measurer); });
        m_drawList.canvases.push_back(std::move(batch));
    }
}

// --- scripted input ------------------------------------------------------------------------

Object* UiSystem::findByPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (Object* root : m_world.roots()) {
        // Root names may repeat: a root that matches but lacks the remaining path does not end the
        // search. For "/menu/play" the root is "menu" and "play" is looked up below it.
        if (root->isTemplate() || root->name() != rootName) continue;
        if (slash == std::string_view::npos) return root;
        if (Transform* t = root->transform().find(path.substr(slash + 1))) return &t->object();
    }
    return nullptr;
}

std::optional<glm::vec2> UiSystem::screenCenterOf(std::string_view path) const {
    Object* o = findByPath(path);
    if (!o || !o->activeInHierarchy()) return std::nullopt;
    Canvas* c = canvasOf(*o);
    // Only a screen-space canvas gives a centre in pixels that can be fed to the pointer routing.
    if (!c || !c->isScreenSpace()) return std::nullopt;
    return screenRectOf(*o).center();
}

bool UiSystem::tap(std::string_view path) {
    std::optional<glm::vec2> at = screenCenterOf(path);
    if (!at) return false;
    // Goes through the real hit test, so a widget covered by another one or refusing events cannot
    // be tapped.
    Component* c = handlerComponentAt(*at);
    if (!c) return false;
    // The handler must be the object's own or one of its ancestors' (a button's label).
    Object* o = findByPath(path);
    bool ours = false;
    for (const Transform* t = &o->transform(); t && !ours; t = t->parent()) ours = &t->object() == &c->object();
    if (!ours) return false;
    tapAt(*at);
    return true;
}

// Presses at once and leaves the lift, and with it the click, to the next beginFrame. Each tap
// takes a new id, so several in one frame stay separate pointers.
void UiSystem::tapAt(glm::vec2 screenPos) {
    int id = m_nextScriptedId++;
    routePointer(id, screenPos, true, Source::Script);
    m_taps.push_back({screenPos, id, 0});
}

}  // namespace ir
