// The world's objects: creation, activation and lifecycle callbacks, templates and spawning,
// destruction, finding. The frame itself is in frame.cpp.
#include "platform/loop/world.h"

#include <algorithm>
#include <atomic>

#include "platform/log/log.h"
#include "platform/object/reflect.h"

namespace ir {

// Owns the objects and drives their lives. New objects are registered, come alive with their
// parent, and wake their behaviours once active; spawning builds a dormant copy first and wakes it
// only when its fields and pose are in place. Destruction is normally queued until the end of a
// frame, then runs the callbacks on the whole subtree before freeing it children first. Callbacks
// may create or destroy objects at almost any point, so the code holds handles across them and
// checks again afterwards. Roots and behaviours sit in lists where removal leaves an empty slot
// that is closed up later.
size_t World::nextSubsystemSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

World::World() = default;

World::~World() {
    // Objects go before the subsystems their components talk to in OnDisable/OnDestroy.
    for (auto& s : m_sequences) finishSequence(s);
    m_sequences.clear();
    // Callbacks may create new objects while the old ones are destroyed, so the sweep repeats, but
    // only four times in case they keep doing so.
    for (int pass = 0; pass < 4 && !m_objects.empty(); ++pass) {
        std::vector<Handle<Object>> tops;
        for (Object* o : m_objects)
            if (!o->parentObject()) tops.emplace_back(o);
        for (auto& h : tops)
            if (Object* o = h.get()) destroyNow(*o);
    }
    for (Object* o : m_objects) delete o;  // only what callbacks kept re-creating
    m_objects.clear();
    m_invokes.clear();
    // Last added goes first; a subsystem's destructor may still look up those added before it.
    while (!m_subsystems.empty()) {
        // The entry in the by-type table is cleared before the subsystem goes, so a lookup made
        // during its destructor finds null instead of a half-destroyed object.
        std::replace(m_subsystemByType.begin(), m_subsystemByType.end(), m_subsystems.back().get(),
                     static_cast<Subsystem*>(nullptr));
        m_subsystems.pop_back();
    }
}

// ---------------------------------------------------------------------------------------------
// Creation and activation

Object& World::createObject(std::string name, Transform* parent) {
    auto* o = new Object(*this, *this, std::move(name));
    registerObject(*o, parent, false);
    return *o;
}

// The object is registered but not alive, so components can be added and set up without any
// callback running. bringToLife wakes it later.
Object& World::createDormantObject(std::string name, Transform* parent) {
    auto* o = new Object(*this, *this, std::move(name));
    registerObject(*o, parent, true);
    return *o;
}

void World::registerObject(Object& o, Transform* parent, bool dormant) {
    m_objects.insert(&o);
    if (parent) {
        o.m_transform.m_parent = parent;
        parent->m_children.push_back(&o.m_transform);
        // A child added below a template belongs to the template, so it stays out of play as well.
        o.m_isTemplate = parent->object().m_isTemplate;
    } else {
        addRoot(o);
    }
    if (dormant || o.m_isTemplate) return;
    Object* p = o.parentObject();
    if (p && !p->m_alive) return;  // comes to life with its parent
    o.m_alive = true;
    // A root has no parent to hold it back, so it is treated as having an active one.
    o.refreshActive(p ? p->m_activeInHierarchy : true);
}

// Visits a parent before its children. The child list is copied, so fn may change it, but the copy
// holds plain pointers: fn must not destroy objects. Callers that run callbacks collect handles
// here first and work through those.
void World::forEachInSubtree(Object& root, const std::function<void(Object&)>& fn) {
    fn(root);
    std::vector<Transform*> kids = root.m_transform.m_children;
    for (Transform* k : kids) forEachInSubtree(k->object(), fn);
}

void World::bringToLife(Object& root) {
    if (root.m_isTemplate) return;
    Object* p = root.parentObject();
    if (p && !p->m_alive) return;
    // The whole tree is marked alive before anything wakes, so a callback on the first object
    // already finds its descendants alive. Templates nested inside stay dormant.
    forEachInSubtree(root, [](Object& o) { o.m_alive = !o.m_isTemplate; });
    // Top-down, so objects whose own state did not change still wake their children.
    std::vector<Handle<Object>> order;
    forEachInSubtree(root, [&](Object& o) { order.emplace_back(&o); });
    // Waking runs callbacks that may destroy objects further down, and their handles then come
    // back null and are skipped.
    for (auto& h : order)
        if (Object* o = h.get()) {
            Object* parent = o->parentObject();
            o->refreshActive(parent ? parent->m_activeInHierarchy : true);
        }
}

void World::makeTemplate(Object& root) {
    // An active object is switched off before the subtree loses its alive mark, so its behaviours
    // are shut down in the usual way first.
    if (root.m_activeInHierarchy) {
        root.m_isTemplate = true;
        root.refreshActive(false);
    }
    forEachInSubtree(root, [](Object& o) {
        o.m_isTemplate = true;
        o.m_alive = false;
    });
    // Off the root list, a template is not reached by find, forEachActive or clearScene. It stays
    // in m_objects, so the world still frees it at the end.
    if (!root.parentObject()) unregisterRoot(root);
}

// Templates are not listed, and a slot other than SIZE_MAX means the object is on the list
// already, so a second call does nothing.
void World::addRoot(Object& o) {
    if (o.m_isTemplate || o.m_rootSlot != SIZE_MAX) return;
    o.m_rootSlot = m_roots.size();
    m_roots.push_back(&o);
}

void World::unregisterRoot(Object& o) {
    if (o.m_rootSlot == SIZE_MAX) return;
    // The slot is emptied rather than erased, so the slots stored in the other roots stay right.
    m_roots[o.m_rootSlot] = nullptr;
    o.m_rootSlot = SIZE_MAX;
    // Closing up waits until more than half the slots are empty, which spreads its cost over many
    // removals: with 10 slots, the sixth hole triggers it.
    if (++m_rootHoles > m_roots.size() / 2) compactRoots();
}

void World::compactRoots() const {
    if (m_rootHoles == 0) return;
    size_t w = 0;
    for (Object* r : m_roots)
        if (r) {
            // The order of the roots is kept. The write position never passes the read position,
            // so this works in place.
            r->m_rootSlot = w;
            m_roots[w++] = r;
        }
    m_roots.resize(w);
    m_rootHoles = 0;
}

void World::componentAdded(Component& c) {
    c.onAttached();
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (!b) return;
    // The index ties the behaviour to its slot in m_behaviours and m_loopReady, two lists that
    // must grow, shrink and move together.
    b->m_loopIndex = uint32_t(m_behaviours.size());
    b->m_loopCallbacks = b->classInfo().loopCallbacks;
    m_behaviours.push_back(b);
    m_loopReady.push_back(0);
    // On an active object the awake and enable callbacks run right here, before the caller gets to
    // set anything on the new component.
    if (c.object().activeInHierarchy()) activateBehaviour(*b);
}

void World::activateBehaviour(Behaviour& b) {
    Handle<Behaviour> h(&b);
    if (!b.m_awoken) {
        // Set before the callback so that awake runs once, even if it causes another activation.
        // It does not depend on m_enabled, so a disabled behaviour on an active object is woken
        // too.
        b.m_awoken = true;
        guarded(b, "Awake", [&] { b.awake(); });
        // The callback may have destroyed the behaviour or switched its object off, and then it
        // must not be enabled.
        if (!h || !b.object().activeInHierarchy()) return;
    }
    if (!b.m_enabled || b.m_running) return;
    b.m_running = true;
    // This turns the frame callbacks back on at once for a behaviour that has started before. For
    // a new one the bits stay 0 until runStartPhase.
    refreshLoopReady(b);
    queueStart(b);
    guarded(b, "OnEnable", [&] { b.onEnable(); });
}

void World::disableBehaviour(Behaviour& b) {
    if (!b.m_running) return;
    // Cleared before the callback, so a second disable from within it returns at once and the
    // callback is not repeated.
    b.m_running = false;
    refreshLoopReady(b);
    guarded(b, "OnDisable", [&] { b.onDisable(); });
}

void World::deactivateBehaviour(Behaviour& b) {
    Handle<Behaviour> h(&b);
    disableBehaviour(b);
    // Sequences end when the object is switched off but go on when only the behaviour is disabled,
    // which is why this is not part of disableBehaviour.
    if (h) stopSequences(b);
}

void World::refreshLoopReady(const Behaviour& b) {
    // The slot may have been emptied by componentRemoved, so it is checked to still hold this
    // behaviour before its bits are written.
    if (b.m_loopIndex < m_behaviours.size() && m_behaviours[b.m_loopIndex] == &b)
        m_loopReady[b.m_loopIndex] = b.m_started && b.m_running ? b.m_loopCallbacks : 0;
}

void World::queueStart(Behaviour& b) {
    // A behaviour starts once in its life, and the queued flag keeps repeated enabling before that
    // from adding it twice.
    if (b.m_started || b.m_startQueued) return;
    b.m_startQueued = true;
    m_startQueue.emplace_back(&b);
}

void World::reportCallbackError(Component& c, std::string_view callback, std::string_view what) {
    logError(c.object().path() + " (" + std::string(c.className()) + ") " + std::string(callback) +
             ": " + std::string(what));
}

// ---------------------------------------------------------------------------------------------
// Spawning

namespace {
void copyTree(World& world, const Object& src, Transform* parent, RemapTable& remap,
              std::vector<std::pair<const Component*, Component*>>& pairs, Object*& outRoot) {
    // Dormant, so adding the components below wakes nothing.
    Object& dst = world.createDormantObject(src.name(), parent);
    if (!outRoot) outRoot = &dst;
    dst.setTag(src.tag());
    dst.setLayer(src.layer());
    dst.setActive(src.activeSelf());
    dst.transform().setLocalPosition(src.transform().localPosition());
    dst.transform().setLocalRotation(src.transform().localRotation());
    dst.transform().setLocalScale(src.transform().localScale());
    remap.add(&src, &dst);
    for (auto& c : src.components()) {
        Component& copy = dst.addComponent(c->classInfo());
        remap.add(c.get(), &copy);
        // Fields are not copied yet, because they may refer to objects further on in the tree that
        // have no copy so far.
        pairs.emplace_back(c.get(), &copy);
        if (auto* sb = dynamic_cast<const Behaviour*>(c.get()))
            static_cast<Behaviour&>(copy).setEnabled(sb->enabled());
    }
    for (Transform* child : src.transform().children())
        copyTree(world, child->object(), &dst.transform(), remap, pairs, outRoot);
}
}  // namespace

Object& World::instantiate(const Object& original, Transform* parent) {
    return instantiate(original, original.transform().position(), original.transform().rotation(),
                       parent);
}

Object& World::instantiate(const Object& original, const glm::vec3& position,
                           const glm::quat& rotation, Transform* parent) {
    RemapTable remap;
    std::vector<std::pair<const Component*, Component*>> pairs;
    Object* root = nullptr;
    // Built without the parent, so the copy stays apart from the live scene until it is complete.
    copyTree(*this, original, nullptr, remap, pairs, root);
    root->m_isTemplate = false;
    forEachInSubtree(*root, [](Object& o) { o.m_isTemplate = false; });
    // Done once the whole tree exists, when the remap table knows the copy of each object and
    // component in it.
    for (auto& [src, dst] : pairs) src->classInfo().copyFields(*src, *dst, remap);
    root->transform().setPositionAndRotation(position, rotation);
    if (parent) root->transform().setParent(parent, true);
    // Comes last, so awake and enable callbacks see the final fields, pose and parent. Under a
    // parent that is not alive, the copy stays dormant until the parent comes to life.
    bringToLife(*root);
    return *root;
}

// ---------------------------------------------------------------------------------------------
// Destruction

void World::destroy(Object& object, float delay) {
    if (object.m_destroyed) return;
    object.m_destroyPending = true;
    // Even without a delay the object lives on until the end of the frame. The delay runs on
    // scaled time: 2 seconds asked for at time 10 are due at 12, and a paused clock holds them
    // back.
    m_pendingDestroys.push_back({m_time.time + std::max(0.0f, delay), &object, {}});
}

void World::destroy(Component& component, float delay) {
    m_pendingDestroys.push_back({m_time.time + std::max(0.0f, delay), {}, &component});
}

void World::runPendingDestroys() {
    // A destruction's OnDestroy may destroy more; those due now go in the same pass.
    for (int guard = 0; guard < 64 && !m_pendingDestroys.empty(); ++guard) {
        std::vector<PendingDestroy> due;
        // Moves the entries that are due behind the others and keeps the order within both groups,
        // so objects go in the order in which they were asked to.
        auto split = std::stable_partition(m_pendingDestroys.begin(), m_pendingDestroys.end(),
                                           [&](const PendingDestroy& d) { return d.due > m_time.time; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(m_pendingDestroys.end()));
        // The due entries are taken out before any callback runs, because a callback may add to
        // this list. What is still due after 64 rounds waits for the next frame.
        m_pendingDestroys.erase(split, m_pendingDestroys.end());
        if (due.empty()) break;
        for (auto& d : due) {
            // An entry holds either an object or a component. If it has already gone along with
            // something else, both handles are null and nothing happens.
            if (Object* o = d.object.get()) destroyNow(*o);
            else if (Component* c = d.component.get()) destroyComponentNow(*c);
        }
    }
}

void World::destroyComponentNow(Component& c) {
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        Handle<Behaviour> h(b);
        disableBehaviour(*b);
        // A behaviour that never woke gets no destroy callback. The handle is checked before and
        // after, since either callback may have removed the component already.
        if (h && b->m_awoken) guarded(*b, "OnDestroy", [&] { b->onDestroy(); });
        if (!h) return;
    }
    c.object().removeComponent(&c);
}

void World::destroyNow(Object& o) {
    if (o.m_destroyed) return;
    Handle<Object> self(&o);
    // The whole subtree is marked before any callback runs, so a callback that tries to destroy
    // part of it again is turned away.
    forEachInSubtree(o, [](Object& x) { x.m_destroyed = true; });
    // OnDisable for everything that was running, then OnDestroy for everything that woke.
    o.refreshActive(false);
    std::vector<Handle<Object>> subtree;
    // Collected after the disable callbacks, which may have changed the tree.
    forEachInSubtree(o, [&](Object& x) { subtree.emplace_back(&x); });
    // Components are walked by index, not by iterator, because a destroy callback may add to the
    // list.
    for (auto& h : subtree)
        if (Object* x = h.get())
            for (size_t i = 0; i < x->m_components.size(); ++i)
                if (auto* b = dynamic_cast<Behaviour*>(x->m_components[i].get()))
                    if (b->m_awoken) guarded(*b, "OnDestroy", [&] { b->onDestroy(); });
    if (!self) return;
    // Unlinked before anything is freed, so neither the parent nor the root list is left pointing
    // at a deleted object.
    if (o.parentObject()) o.m_transform.detachFromParent();
    else unregisterRoot(o);
    // Children first, so no object outlives its parent even briefly.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        Object* x = it->get();
        if (!x) continue;
        while (!x->m_components.empty()) {
            // Taken off the object's list first, so that list does not contain a component that is
            // being destroyed.
            std::unique_ptr<Component> c = std::move(x->m_components.back());
            x->m_components.pop_back();
            Object::s_componentLists.fetch_add(1, std::memory_order_relaxed);
            componentRemoved(*c);
        }
        x->m_transform.m_children.clear();
        m_objects.erase(x);
        delete x;
    }
}

void World::componentRemoved(Component& c) {
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (!b) return;
    if (b->m_loopIndex < m_behaviours.size() && m_behaviours[b->m_loopIndex] == b) {
        // The slot is only emptied, as a frame phase may be walking the list right now. Its zero
        // bits make the walk pass over it.
        m_behaviours[b->m_loopIndex] = nullptr;
        m_loopReady[b->m_loopIndex] = 0;
        m_behavioursHaveHoles = true;
    }
    stopSequences(*b);
    // The component still exists here, so its handles are not null yet and pruning now would miss
    // its calls. The end of the frame clears them out.
    m_invokesNeedPruning = true;
}

// The mark goes on the topmost parent because clearScene looks only at roots, so a child cannot
// survive without its whole tree.
void World::surviveSceneChange(Object& root) {
    Object* r = &root;
    while (r->parentObject()) r = r->parentObject();
    r->m_survivesSceneChange = true;
}

void World::clearScene(bool keepSurvivors, const std::vector<Object*>& keep) {
    // Gathered as handles first, since destroying one root may run callbacks that destroy others.
    // Objects in keep stay even when survivors are not kept.
    std::vector<Handle<Object>> doomed;
    for (Object* r : roots())
        if (!(keepSurvivors && r->m_survivesSceneChange) &&
            std::find(keep.begin(), keep.end(), r) == keep.end())
            doomed.emplace_back(r);
    for (auto& h : doomed)
        if (Object* o = h.get()) destroyNow(*o);
    // Drops requests whose target went with the scene. Those for objects that stay keep their due
    // time.
    m_pendingDestroys.erase(std::remove_if(m_pendingDestroys.begin(), m_pendingDestroys.end(),
                                           [](const PendingDestroy& d) {
                                               return !d.object.get() && !d.component.get();
                                           }),
                            m_pendingDestroys.end());
    compactBehaviours();
    pruneInvokes();
}

void World::compactBehaviours() {
    if (!m_behavioursHaveHoles) return;
    size_t w = 0;
    for (size_t i = 0; i < m_behaviours.size(); ++i)
        if (Behaviour* b = m_behaviours[i]) {
            // The order of the behaviours, and so that of their callbacks, is kept. With A, an
            // empty slot and C, C moves from index 2 to 1 and its stored index must follow.
            b->m_loopIndex = uint32_t(w);
            m_loopReady[w] = m_loopReady[i];
            m_behaviours[w++] = b;
        }
    m_behaviours.resize(w);
    m_loopReady.resize(w);
    m_behavioursHaveHoles = false;
}

// ---------------------------------------------------------------------------------------------
// Finding

void World::forEachActive(const std::function<void(Object&)>& fn) const {
    std::function<void(Object&)> visit = [&](Object& o) {
        // An inactive object hides everything below it, so its children need no visit.
        if (!o.activeInHierarchy()) return;
        fn(o);
        for (Transform* c : o.transform().children()) visit(c->object());
    };
    for (Object* r : roots())
        if (r) visit(*r);  // a callback may have removed a root meanwhile
}

Object* World::find(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
        // A path from a root: "/Root/Child" or "Root/Child".
        if (name.front() == '/') name.remove_prefix(1);
        // For "/Root/Arm/Hand" the leading slash is dropped, "Root" is matched against the roots
        // and "Arm/Hand" is searched below it. For "/Root" no slash is left, so the root itself is
        // the result.
        size_t slash = name.find('/');
        std::string_view rootName = name.substr(0, slash);
        for (Object* r : roots()) {
            // Several roots may share a name, so a failed path goes on to the next one instead of
            // giving up.
            if (!r || r->name() != rootName || !r->activeInHierarchy()) continue;
            Transform* t = slash == std::string_view::npos ? &r->transform()
                                                           : r->transform().find(name.substr(slash + 1));
            if (t && t->object().activeInHierarchy()) return &t->object();
        }
        return nullptr;
    }
    Object* found = nullptr;
    // Goes down each branch before the next one, so a match deep below the first root wins over a
    // second root of that name.
    std::function<bool(Object&)> visit = [&](Object& o) {
        if (!o.activeInHierarchy()) return false;
        if (o.name() == name) {
            found = &o;
            return true;
        }
        for (Transform* c : o.transform().children())
            if (visit(c->object())) return true;
        return false;
    };
    for (Object* r : roots())
        if (visit(*r)) break;
    return found;
}

// ---------------------------------------------------------------------------------------------
// Shorthands

Object& Instantiate(const Object& original, const glm::vec3& position, const glm::quat& rotation) {
    return original.world().instantiate(original, position, rotation);
}

// Like World::destroy, this only queues the request, so the reference stays usable for the rest of
// the calling code.
void Destroy(Object& object, float delay) { object.world().destroy(object, delay); }

}  // namespace ir
