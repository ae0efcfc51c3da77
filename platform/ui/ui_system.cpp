// The UI subsystem: pointer and touch routing with hit testing, scripted taps, the draw list.
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/log/log.h"

namespace ir {

UiSystem* ui() {
    World* w = World::current();
    return w ? w->subsystem<UiSystem>() : nullptr;
}

UiSystem::UiSystem(World& world) : m_world(world), m_measurer(std::make_shared<MonospaceMeasurer>()) {}

UiSystem::~UiSystem() = default;

void UiSystem::setScreenSize(glm::vec2 size) {
    if (size.x > 0 && size.y > 0) m_screenSize = size;
}

UiRect UiSystem::safeArea() const {
    if (!m_safeAreaSet) return {{0, 0}, m_screenSize};
    return m_safeArea;
}

void UiSystem::setTextMeasurer(std::shared_ptr<TextMeasurer> m) {
    m_measurer = m ? std::move(m) : std::make_shared<MonospaceMeasurer>();
}

// --- draw order and hit testing ------------------------------------------------------------

std::vector<Canvas*> UiSystem::allCanvasesInDrawOrder() const {
    std::vector<Canvas*> out;
    for (Canvas* c : m_world.findObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled() && canvasOf(c->object()) == c) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->isScreenSpace() != b->isScreenSpace()) return !a->isScreenSpace();
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

std::vector<Canvas*> UiSystem::canvasesInDrawOrder() const {
    std::vector<Canvas*> out = allCanvasesInDrawOrder();
    std::erase_if(out, [](const Canvas* c) { return !c->isScreenSpace(); });
    return out;
}

namespace {
void collectGraphics(const Object& o, std::vector<Graphic*>& out) {
    if (!o.activeInHierarchy()) return;
    for (Graphic* g : o.getComponents<Graphic>())
        if (g->enabled()) out.push_back(g);
    for (Transform* child : o.transform().children()) collectGraphics(child->object(), out);
}
}  // namespace

std::vector<Graphic*> UiSystem::graphicsInDrawOrder(const Canvas& canvas) const {
    std::vector<Graphic*> out;
    collectGraphics(canvas.object(), out);
    return out;
}

std::vector<Graphic*> UiSystem::raycastAll(glm::vec2 screenPos) const {
    std::vector<Graphic*> hits;
    std::vector<Canvas*> canvases = canvasesInDrawOrder();
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        std::vector<Graphic*> gs = graphicsInDrawOrder(**c);
        for (auto g = gs.rbegin(); g != gs.rend(); ++g)
            if ((*g)->raycastTarget && (*g)->screenRect().contains(screenPos)) hits.push_back(*g);
    }
    return hits;
}

PointerHandler* UiSystem::asHandler(Component* c) { return dynamic_cast<PointerHandler*>(c); }

Component* UiSystem::handlerComponentAt(glm::vec2 screenPos) const {
    std::vector<Graphic*> hits = raycastAll(screenPos);
    if (hits.empty()) return nullptr;
    for (const Transform* t = &hits.front()->transform(); t; t = t->parent())
        for (const auto& c : t->object().components())
            if (PointerHandler* h = asHandler(c.get())) return h->acceptsEvents() ? c.get() : nullptr;
    return nullptr;
}

PointerHandler* UiSystem::handlerAt(glm::vec2 screenPos) const {
    return asHandler(handlerComponentAt(screenPos));
}

// --- routing -------------------------------------------------------------------------------

void UiSystem::routePointer(int id, glm::vec2 pos, bool down, Source source) {
    auto it = m_pointers.find(id);
    if (it == m_pointers.end()) {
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
    if (down && !s.down) {
        s.down = true;
        s.pressPosition = pos;
        e.pressPosition = pos;
        e.delta = glm::vec2(0);
        Component* c = handlerComponentAt(pos);
        s.target = c;
        if (c) m_world.guarded(*c, "onPointerDown", [&] { asHandler(c)->onPointerDown(e); });
        return;
    }
    e.pressPosition = s.pressPosition;
    Handle<Component> target = s.target;
    if (down) {
        if (Component* c = target.get())
            if (asHandler(c)->acceptsEvents())
                m_world.guarded(*c, "onDrag", [&] { asHandler(c)->onDrag(e); });
        return;
    }
    m_pointers.erase(it);
    if (Component* c = target.get()) {
        PointerHandler* h = asHandler(c);
        m_world.guarded(*c, "onPointerUp", [&] { h->onPointerUp(e); });
        if (target.get() && h->acceptsEvents() && handlerComponentAt(pos) == c)
            m_world.guarded(*c, "onPointerClick", [&] { h->onPointerClick(e); });
    }
}

void UiSystem::updateHover(glm::vec2 pos) {
    Component* now = handlerComponentAt(pos);
    Component* before = m_hovered.get();
    if (now == before) return;
    if (before) m_world.guarded(*before, "onPointerExit", [&] { asHandler(before)->onPointerExit(); });
    m_hovered = now;
    if (now) m_world.guarded(*now, "onPointerEnter", [&] { asHandler(now)->onPointerEnter(); });
}

void UiSystem::beginFrame() {
    refreshLayout();
    for (TouchPad* pad : m_world.findObjectsOfType<TouchPad>()) pad->beginFrame();

    // Scripted taps pressed last frame lift now.
    std::vector<ScriptedTap> taps;
    taps.swap(m_taps);
    for (const ScriptedTap& t : taps) routePointer(t.id, t.position, false, Source::Script);

    InputSystem& in = input();
    glm::vec2 mouse = in.pointerPosition();
    bool held = in.pointerHeld();
    if (mouse != m_lastMouse || held) m_mouseSeen = true;
    m_lastMouse = mouse;
    if (held || m_pointers.count(PointerEvent::kMousePointer))
        routePointer(PointerEvent::kMousePointer, mouse, held, Source::Mouse);
    if (m_mouseSeen) updateHover(mouse);

    std::vector<int> seen;
    for (const Touch& t : in.touches()) {
        seen.push_back(t.id);
        routePointer(t.id, t.position, t.phase != Touch::Phase::Ended, Source::Touch);
    }
    // A finger that vanished from the list without an Ended phase has lifted.
    std::vector<std::pair<int, glm::vec2>> gone;
    for (const auto& [id, s] : m_pointers)
        if (s.source == Source::Touch && std::find(seen.begin(), seen.end(), id) == seen.end())
            gone.push_back({id, s.position});
    for (const auto& [id, pos] : gone) routePointer(id, pos, false, Source::Touch);
}

void UiSystem::lateFrame(float) { rebuildDrawList(); }

void UiSystem::sceneChanged() {
    // Fingers still down keep their place but press nothing in the new scene until lifted.
    for (auto& [id, s] : m_pointers) s.target.reset();
    m_hovered.reset();
    m_taps.clear();
}

void UiSystem::refreshLayout() {
    for (SafeArea* s : m_world.findObjectsOfType<SafeArea>())
        if (s->isActiveAndEnabled()) s->apply();
    for (Selectable* s : m_world.findObjectsOfType<Selectable>()) {
        if (!s->enabled()) continue;
        s->applyTint();
        if (auto* slider = dynamic_cast<Slider*>(s)) slider->updateVisuals();
    }
}

void UiSystem::rebuildDrawList() {
    refreshLayout();
    m_drawList.screenSize = m_screenSize;
    m_drawList.canvases.clear();
    for (Canvas* c : allCanvasesInDrawOrder()) {
        UiCanvasBatch batch;
        batch.worldSpace = !c->isScreenSpace();
        batch.worldMatrix = c->transform().localToWorld();
        batch.sortingOrder = c->sortingOrder;
        float scale = c->scaleFactor();
        for (Graphic* g : graphicsInDrawOrder(*c)) {
            UiRect r = batch.worldSpace ? canvasRectOf(g->object()) : screenRectOf(g->object());
            m_world.guarded(*g, "populate", [&] { g->populate(batch, r, scale, *m_measurer); });
        }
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
    if (!c || !c->isScreenSpace()) return std::nullopt;
    return screenRectOf(*o).center();
}

bool UiSystem::tap(std::string_view path) {
    std::optional<glm::vec2> at = screenCenterOf(path);
    if (!at) return false;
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

void UiSystem::tapAt(glm::vec2 screenPos) {
    int id = m_nextScriptedId++;
    routePointer(id, screenPos, true, Source::Script);
    m_taps.push_back({screenPos, id, 0});
}

}  // namespace ir
