// Scene objects, transforms, components and behaviours: the vocabulary every game component
// is written in. Coordinates: left-handed, y up, +z forward, +x right, metres, degrees at every
// public interface; Euler angles compose roll, then pitch, then yaw (q = yaw * pitch * roll).
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/object/handle.h"
#include "platform/object/value.h"

namespace ir {

class Object;
class Component;
class Behaviour;
class ClassInfo;
class World;
class ObjectLifecycle;
struct Collision;
class Collider;
class Sequence;
class SequenceRef;

using ObjectRef = Handle<Object>;

// The per-step callbacks of a behaviour, as bits: which ones a class overrides, and which ones
// the frame loop is to run for a behaviour now.
enum LoopCallback : uint8_t { kLoopFixedUpdate = 1, kLoopUpdate = 2, kLoopLateUpdate = 4 };
inline constexpr uint8_t kAllLoopCallbacks = kLoopFixedUpdate | kLoopUpdate | kLoopLateUpdate;
// The bits of the callbacks `Class` (a behaviour) or one of its bases below Behaviour overrides:
// a member not overridden is still Behaviour's own, with Behaviour's member-pointer type.
#define IR_LOOP_OVERRIDES(Class)                                                                       \
    uint8_t((std::is_same_v<decltype(&Class::fixedUpdate), void (::ir::Behaviour::*)()> ? 0 : ::ir::kLoopFixedUpdate) | \
            (std::is_same_v<decltype(&Class::update), void (::ir::Behaviour::*)()> ? 0 : ::ir::kLoopUpdate) |  \
            (std::is_same_v<decltype(&Class::lateUpdate), void (::ir::Behaviour::*)()> ? 0 : ::ir::kLoopLateUpdate))
enum class Space { Self, World };

// Euler helpers, degrees. eulerFromQuat reads back in [0, 360).
glm::quat quatFromEuler(const glm::vec3& eulerDegrees);
glm::vec3 eulerFromQuat(const glm::quat& q);

namespace detail {
// dynamic_cast<T*> of a component. Its answer depends on the component's class alone, and a
// cast that fails compares type names along the class tree (a string compare a step), which
// every scene walk looking for one kind of component pays for each component it passes; so
// the answer is kept per class (by its type_info, which a class may have more than one of
// across libraries: each gives the same answer).
template <class T, class C>
T* componentAs(C* c) {
    if constexpr (std::is_same_v<T, C>) {
        return c;
    } else {
        if (!c) return nullptr;
        thread_local std::unordered_map<const std::type_info*, bool> known;
        const std::type_info* type = &typeid(*c);
        auto it = known.find(type);
        if (it == known.end()) it = known.emplace(type, dynamic_cast<T*>(c) != nullptr).first;
        if (!it->second) return nullptr;
        if constexpr (std::is_base_of_v<C, T>) return static_cast<T*>(c);
        else return dynamic_cast<T*>(c);
    }
}
}  // namespace detail

class Transform {
public:
    explicit Transform(Object& owner) : m_owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object& object() const { return *m_owner; }

    // Local placement, relative to the parent.
    const glm::vec3& localPosition() const { return m_localPosition; }
    const glm::quat& localRotation() const { return m_localRotation; }
    const glm::vec3& localScale() const { return m_localScale; }
    glm::vec3 localEulerAngles() const { return eulerFromQuat(m_localRotation); }
    void setLocalPosition(const glm::vec3& p);
    void setLocalRotation(const glm::quat& q);
    void setLocalScale(const glm::vec3& s);
    void setLocalEulerAngles(const glm::vec3& e) { setLocalRotation(quatFromEuler(e)); }

    // World placement.
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    glm::vec3 lossyScale() const;
    void setPosition(const glm::vec3& p);
    void setRotation(const glm::quat& q);
    void setEulerAngles(const glm::vec3& e) { setRotation(quatFromEuler(e)); }
    void setPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});
    void rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
    void rotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void translate(const glm::vec3& delta, Space space = Space::Self);

    glm::vec3 transformPoint(const glm::vec3& p) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 transformDirection(const glm::vec3& d) const;
    glm::vec3 inverseTransformDirection(const glm::vec3& d) const;
    const glm::mat4& localToWorld() const;
    glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }

    // Hierarchy. Reparenting keeps the world placement unless worldPositionStays is false.
    Transform* parent() const { return m_parent; }
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return int(m_children.size()); }
    // Throws MissingReference for an index out of range, like any dangling scene reference.
    Transform& child(int index) const;
    const std::vector<Transform*>& children() const { return m_children; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    // A descendant by a '/'-separated path of names; nullptr if absent.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& other) const;
    Transform& root();

    // Bumped on every change of this transform's world placement (own or a parent's); the
    // physics layer compares it to know that a body must be moved.
    uint64_t changeStamp() const { return m_changeStamp; }

private:
    friend class Object;
    friend class World;
    void markDirty();
    void detachFromParent();

    Object* m_owner;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    glm::vec3 m_localPosition{0};
    glm::quat m_localRotation{1, 0, 0, 0};
    glm::vec3 m_localScale{1};
    mutable glm::mat4 m_world{1};
    mutable bool m_worldDirty = true;
    uint64_t m_changeStamp = 1;
};

class Object final : public Referable {
public:
    // Objects are made through World::createObject, spawning or scene loading; `lifecycle` is
    // that world's side the object reports to.
    Object(World& world, ObjectLifecycle& lifecycle, std::string name);
    ~Object() override;

    World& world() const { return *m_world; }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    bool compareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void setLayer(int layer) { m_layer = layer; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    // Runs OnEnable/OnDisable (and Awake on first activation) synchronously.
    void setActive(bool active);

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    Object* parentObject() const;
    // "/Root/Child/Leaf": used in every log line about an object.
    std::string path() const;

    template <class T>
    T* getComponent() const {
        for (auto& c : m_components)
            if (auto* t = detail::componentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = detail::componentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

    template <class T>
    T& addComponent() {
        return static_cast<T&>(addComponent(T::staticClass()));
    }
    Component& addComponent(const ClassInfo& cls);
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    // Counts every component added to or removed from any object in the process: what was
    // worked out from component lists holds while this stays the same.
    static uint64_t componentListsVersion() { return s_componentLists.load(std::memory_order_relaxed); }

    // Calls a method declared under `name` on every component that declares it, now.
    // Returns how many components had it.
    int sendMessage(std::string_view method, const Value& arg = {});
    // The same for a message from the host layer: only methods declared with hostMethod run.
    int sendHostMessage(std::string_view method, const std::string& text);

    bool isTemplate() const { return m_isTemplate; }
    bool isDestroyed() const { return m_destroyed; }

private:
    friend class World;
    friend class Transform;
    friend class Behaviour;
    void refreshActive(bool parentActive);
    void removeComponent(Component* c);

    World* m_world;
    ObjectLifecycle* m_lifecycle;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;  // false until the world brings the object to life
    bool m_alive = false;              // set once the world has run its first activation pass
    bool m_isTemplate = false;
    bool m_destroyed = false;
    bool m_survivesSceneChange = false;
    bool m_destroyPending = false;
    size_t m_rootSlot = SIZE_MAX;  // slot in the world's root list while this is a root
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
    static std::atomic<uint64_t> s_componentLists;
};

class Component : public Referable {
public:
    Component() = default;
    ~Component() override;

    Object& object() const { return *m_object; }
    Transform& transform() const { return m_object->transform(); }
    const std::string& name() const { return m_object->name(); }
    const std::string& tag() const { return m_object->tag(); }
    bool compareTag(std::string_view t) const { return m_object->compareTag(t); }
    virtual const ClassInfo& classInfo() const = 0;
    std::string_view className() const;
    World& world() const { return m_object->world(); }

    template <class T>
    T* getComponent() const {
        return m_object->getComponent<T>();
    }

    // Calls a method declared under `name` on this component; false if it declares none.
    bool callMethod(std::string_view name, const Value& arg = {});

    // Called once when the component is attached, before Awake; for built-ins.
    virtual void onAttached() {}

private:
    friend class Object;
    friend class World;
    Object* m_object = nullptr;
};

// A component with an enabled flag and the lifecycle callbacks. Callbacks run only while the
// behaviour is enabled and its object active in the hierarchy (see docs/architecture.md).
class Behaviour : public Component {
public:
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return m_enabled && object().activeInHierarchy(); }

    // Lifecycle. Awake once on first activation (even when disabled), OnEnable/OnDisable on every
    // change, Start before the first step of any kind.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Physics messages (delivered after each physics step).
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    // A particle system of this object hit `other`, or a particle of `other`'s system hit this.
    virtual void onParticleCollision(Object&) {}

    // Delayed calls by declared method name, on this component (design.md "Delayed calls").
    void invoke(std::string_view method, float delay);
    void invokeRepeating(std::string_view method, float first, float interval);
    void cancelInvoke();
    void cancelInvoke(std::string_view method);
    bool isInvoking(std::string_view method) const;
    // The same, naming the method by its member, so the compiler checks the spelling:
    // invoke(&Ship::Dock, 2). The call goes by the name the class declares for that member in
    // reflect(); a member declared under no name logs an error and schedules nothing.
    template <class C>
    void invoke(void (C::*method)(), float delay) {
        if (auto name = declaredName(typeid(method), &method); !name.empty()) invoke(name, delay);
    }
    template <class C>
    void invokeRepeating(void (C::*method)(), float first, float interval) {
        if (auto name = declaredName(typeid(method), &method); !name.empty()) invokeRepeating(name, first, interval);
    }
    template <class C>
    void cancelInvoke(void (C::*method)()) {
        if (auto name = declaredName(typeid(method), &method); !name.empty()) cancelInvoke(name);
    }
    template <class C>
    bool isInvoking(void (C::*method)()) const {
        auto name = declaredName(typeid(method), &method);
        return !name.empty() && isInvoking(name);
    }

    // Runs the sequence's body up to its first wait, now. Logs an error and runs nothing when
    // the object is inactive.
    SequenceRef startSequence(Sequence sequence);
    void stopAllSequences();

    bool hasStarted() const { return m_started; }

private:
    friend class World;
    friend class Object;
    // The name this component's class declares for a member without an argument; empty (and an
    // error logged) when it declares none.
    std::string_view declaredName(const std::type_info& memberType, const void* member) const;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_startQueued = false;
    bool m_running = false;  // OnEnable delivered and OnDisable not yet
    uint8_t m_loopCallbacks = kAllLoopCallbacks;  // those its class overrides
    uint32_t m_loopIndex = UINT32_MAX;  // slot in the world's behaviour list
};

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy && !m_isTemplate) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto* c : m_transform.children())
        if (auto* t = c->object().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !m_activeInHierarchy && !m_isTemplate) return out;
    for (auto* t : getComponents<T>()) out.push_back(t);
    for (auto* c : m_transform.children()) {
        auto sub = c->object().getComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <class T>
T* Object::getComponentInParent() const {
    for (const Transform* t = &m_transform; t; t = t->parent())
        if (auto* c = t->object().getComponent<T>()) return c;
    return nullptr;
}

}  // namespace ir
