// Transforms, objects, components and behaviours: placement math, hierarchy, activation.
#include "platform/object/object.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/log/log.h"
#include "platform/object/lifecycle.h"
#include "platform/object/reflect.h"

namespace ir {
namespace {
// Runs a method by name, catching and reporting anything it throws, as the frame loop does.
void guardedCall(ObjectLifecycle& lifecycle, Component& c, const MethodInfo& m, const Value& arg) {
    try {
        m.call(c, arg);
    } catch (const std::exception& e) {
        // The exception stops here, so the loop in sendMessage or sendHostMessage goes on to the
        // next component after one of them throws.
        lifecycle.reportCallbackError(c, m.name, e.what());
    } catch (...) {
        lifecycle.reportCallbackError(c, m.name, "unknown error");
    }
}

constexpr glm::vec3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};
// One counter serves all transforms, so no two changes get the same stamp. The increment comes
// first, so the first stamp handed out is 2 and differs from the 1 a new Transform starts with.
uint64_t nextStamp() {
    static uint64_t stamp = 1;
    return ++stamp;
}
float wrap360(float degrees) {
    // fmod keeps the sign of its input: -450 gives -90, which the next line lifts to 270.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative such as -0.000001 plus 360 rounds to exactly 360 in a float, so the upper
    // end needs its own check.
    if (d >= 360.0f) d -= 360.0f;
    // Values within rounding of a full turn read as 0, so -0.00001 does not read 359.99999.
    if (d > 359.9999f) d = 0;
    return d;
}
}  // namespace

glm::quat quatFromEuler(const glm::vec3& e) {
    glm::quat yaw = glm::angleAxis(glm::radians(e.y), kY);
    glm::quat pitch = glm::angleAxis(glm::radians(e.x), kX);
    glm::quat roll = glm::angleAxis(glm::radians(e.z), kZ);
    // The rightmost factor acts on a vector first. Positive yaw turns +z towards +x, and positive
    // pitch tips +z down towards -y.
    return glm::normalize(yaw * pitch * roll);
}

glm::vec3 eulerFromQuat(const glm::quat& qIn) {
    glm::quat q = glm::normalize(qIn);
    // The turned axes hold the angles: f.y is -sin(pitch), f.x and f.z are sin and cos of yaw
    // times cos(pitch), and r.y and u.y are sin and cos of roll times cos(pitch). Pitch comes out
    // within -90 to 90, so an input of (120, 0, 0) reads back as about (60, 180, 180), the same
    // rotation in other angles.
    glm::vec3 f = q * kZ, r = q * kX, u = q * kY;
    // Rounding can push f.y slightly past 1 in size, for which asin would return NaN.
    float sinPitch = std::clamp(-f.y, -1.0f, 1.0f);
    float pitch = std::asin(sinPitch);
    float yaw, roll;
    if (std::abs(sinPitch) < 0.99999f) {
        yaw = std::atan2(f.x, f.z);
        roll = std::atan2(r.y, u.y);
    } else {
        // Looking straight up or down: yaw and roll share an axis; put it all in yaw.
        roll = 0;
        // With roll fixed at 0 the right axis is (cos yaw, 0, -sin yaw), so yaw can still be read
        // from it. This branch starts about a quarter of a degree from vertical, where f.x and f.z
        // become too small to give a reliable angle.
        yaw = std::atan2(-r.z, r.x);
    }
    return {wrap360(glm::degrees(pitch)), wrap360(glm::degrees(yaw)), wrap360(glm::degrees(roll))};
}

// ---------------------------------------------------------------------------------------------
// Transform

void Transform::markDirty() {
    // Must run after every write to a local field, or localToWorld keeps returning the old matrix.
    // The walk does not stop at children that are already dirty, because their stamps have to
    // change too.
    m_worldDirty = true;
    m_changeStamp = nextStamp();
    for (Transform* c : m_children) c->markDirty();
}

void Transform::setLocalPosition(const glm::vec3& p) {
    m_localPosition = p;
    markDirty();
}
void Transform::setLocalRotation(const glm::quat& q) {
    m_localRotation = glm::normalize(q);
    markDirty();
}
void Transform::setLocalScale(const glm::vec3& s) {
    m_localScale = s;
    markDirty();
}

const glm::mat4& Transform::localToWorld() const {
    if (m_worldDirty) {
        // Scale applies first, then rotation, then translation. With scale 2, yaw 90 and position
        // (0, 0, 5), the point (1, 0, 0) becomes (2, 0, 0), then (0, 0, -2), then (0, 0, 3).
        glm::mat4 local = glm::translate(glm::mat4(1), m_localPosition) * glm::mat4_cast(m_localRotation) *
                          glm::scale(glm::mat4(1), m_localScale);
        // The parent's matrix is refreshed first by the same call, so a clean transform has only
        // clean ancestors. Reads after that cost nothing until markDirty runs again.
        m_world = m_parent ? m_parent->localToWorld() * local : local;
        m_worldDirty = false;
    }
    return m_world;
}

glm::vec3 Transform::position() const { return glm::vec3(localToWorld()[3]); }

glm::quat Transform::rotation() const {
    glm::quat q = m_localRotation;
    // Composed from the stored quaternions up the chain, not taken from the world matrix, whose
    // axes also carry scale and possibly shear.
    for (Transform* p = m_parent; p; p = p->m_parent) q = p->m_localRotation * q;
    return glm::normalize(q);
}

glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = m_localScale;
    // A per-axis product that ignores rotations between the levels. Under a parent scaled (2, 1,
    // 1), a child yawed by 90 still reports (2, 1, 1), although it is its z axis that is
    // stretched.
    for (Transform* p = m_parent; p; p = p->m_parent) s *= p->m_localScale;
    return s;
}

void Transform::setPosition(const glm::vec3& p) {
    // The w of 1 lets the parent's translation take part: under an unrotated, unscaled parent at
    // (10, 0, 0), world (12, 0, 0) is stored as (2, 0, 0).
    m_localPosition = m_parent ? glm::vec3(glm::inverse(m_parent->localToWorld()) * glm::vec4(p, 1)) : p;
    markDirty();
}

void Transform::setRotation(const glm::quat& q) {
    // Solves parent * local = q for local, so that rotation() gives q back.
    m_localRotation = glm::normalize(m_parent ? glm::inverse(m_parent->rotation()) * q : q);
    markDirty();
}

// One change, one stamp: the same placement setPosition then setRotation would give.
void Transform::setPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    if (m_parent) {
        m_localPosition = glm::vec3(glm::inverse(m_parent->localToWorld()) * glm::vec4(p, 1));
        m_localRotation = glm::normalize(glm::inverse(m_parent->rotation()) * q);
    } else {
        m_localPosition = p;
        m_localRotation = glm::normalize(q);
    }
    markDirty();
}

glm::vec3 Transform::forward() const { return glm::normalize(rotation() * kZ); }
glm::vec3 Transform::right() const { return glm::normalize(rotation() * kX); }
glm::vec3 Transform::up() const { return glm::normalize(rotation() * kY); }

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // The squared length is compared, so a target nearer than 0.000001 leaves the rotation as it
    // was; normalizing a zero vector would give NaN.
    if (glm::dot(dir, dir) < 1e-12f) return;
    glm::vec3 z = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // An up vector parallel to the view direction, or of zero length, gives no side axis. Looking
    // straight up with the default up switches to +z, since z.y is 1 there.
    if (glm::length(glm::cross(up, z)) < 1e-6f) up = std::abs(z.y) < 0.9f ? kY : kZ;
    glm::vec3 x = glm::normalize(glm::cross(up, z));
    glm::vec3 y = glm::cross(z, x);
    // The columns are the images of right, up and forward. Looking along (1, 0, 0) gives x = (0,
    // 0, -1) and y = (0, 1, 0), which is a yaw of 90.
    glm::mat3 m(x, y, z);
    setRotation(glm::quat_cast(m));
}

void Transform::rotate(const glm::vec3& e, Space space) {
    // Multiplying on the right turns about the transform's own axes and needs no parent;
    // multiplying on the left turns about the world's axes.
    if (space == Space::Self)
        setLocalRotation(m_localRotation * quatFromEuler(e));
    else
        setRotation(quatFromEuler(e) * rotation());
}

void Transform::rotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    if (glm::dot(axis, axis) < 1e-12f) return;
    glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // The offset from the point is turned, then the transform itself by the same amount. From (0,
    // 0, 2), 90 degrees about +y through the origin leads to (2, 0, 0), with the same side still
    // facing the origin.
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::translate(const glm::vec3& d, Space space) {
    // In Self space the delta is rotated but not scaled, so (0, 0, 1) moves one metre along
    // forward() whatever the scale.
    setPosition(position() + (space == Space::Self ? rotation() * d : d));
}

glm::vec3 Transform::transformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorld() * glm::vec4(p, 1));
}
glm::vec3 Transform::inverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(glm::inverse(localToWorld()) * glm::vec4(p, 1));
}
// Neither position nor scale takes part, so the length of d is kept.
glm::vec3 Transform::transformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Transform::inverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(rotation()) * d;
}

// Only unlinks, keeping the order of the other siblings. The root list, dirty flags and active
// state are left to the caller, as setParent does.
void Transform::detachFromParent() {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    // A loop in the hierarchy would keep walks up the parents, such as rotation() and path(), from
    // ending. isChildOf does not count the transform itself, hence the separate test.
    if (parent && (parent == this || parent->isChildOf(*this))) {
        logError("setParent: " + m_owner->path() + " cannot become a child of its own descendant");
        return;
    }
    // Read before detaching, because all three depend on the old chain of parents.
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();
    bool wasRoot = m_parent == nullptr;
    detachFromParent();
    ObjectLifecycle& world = *m_owner->m_lifecycle;
    if (wasRoot) world.unregisterRoot(*m_owner);
    m_parent = parent;
    if (parent)
        parent->m_children.push_back(this);
    else
        world.addRoot(*m_owner);
    if (worldPositionStays) {
        m_worldDirty = true;
        setPosition(wp);
        setRotation(wr);
        glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1);
        // Divides out the new parent's scale per axis: world 2 under a parent of 4 is stored as
        // 0.5. A parent axis of 0 cannot be divided by, so the world value is stored as it is.
        m_localScale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                        ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    markDirty();
    // Set before refreshActive, which treats a template as inactive and so switches off an object
    // moved under one.
    if (parent && parent->m_owner->m_isTemplate) m_owner->m_isTemplate = true;
    // A dormant tree stays dormant until the world brings it to life.
    if (m_owner->m_alive) m_owner->refreshActive(parent ? parent->m_owner->m_activeInHierarchy : true);
}

Transform& Transform::child(int index) const {
    if (index < 0 || index >= int(m_children.size()))
        throw MissingReference("child index " + std::to_string(index) + " out of range (" +
                               std::to_string(m_children.size()) + " children) of " + m_owner->path());
    return *m_children[size_t(index)];
}

int Transform::siblingIndex() const {
    if (!m_parent) {
        auto& roots = m_owner->m_lifecycle->roots();  // closes up the list, so slots are indices
        // A root that holds no slot reports the index just past the last root.
        return m_owner->m_rootSlot == SIZE_MAX ? int(roots.size()) : int(m_owner->m_rootSlot);
    }
    auto& s = m_parent->m_children;
    return int(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int index) {
    // The order of roots is not changed here; the call does nothing for them.
    if (!m_parent) return;
    auto& s = m_parent->m_children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so the index counts positions among the other siblings: in A, B,
    // C, moving A to 2 gives B, C, A, and 99 gives the same.
    index = std::clamp(index, 0, int(s.size()));
    s.insert(s.begin() + index, this);
}

Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/a//b/" finds the same as "a/b", still starting from this
        // transform and not from the root. An empty path returns this transform.
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->m_children)
            if (c->m_owner->name() == part) {
                // The first child of that name is taken for good. If two children are called A and
                // only the second holds B, "A/B" finds nothing.
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::isChildOf(const Transform& other) const {
    for (Transform* p = m_parent; p; p = p->m_parent)
        if (p == &other) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

// ---------------------------------------------------------------------------------------------
// Object

Object::Object(World& world, ObjectLifecycle& lifecycle, std::string name)
    : m_world(&world), m_lifecycle(&lifecycle), m_name(std::move(name)), m_transform(*this) {}

Object::~Object() = default;

Object* Object::parentObject() const {
    return m_transform.parent() ? &m_transform.parent()->object() : nullptr;
}

std::string Object::path() const {
    std::string p;
    for (const Transform* t = &m_transform; t; t = t->parent()) p = "/" + t->object().name() + p;
    return p;
}

void Object::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    // Before the object is alive only the flag is stored; refreshActive would find it inactive in
    // any case.
    if (!m_alive) return;
    Object* parent = parentObject();
    refreshActive(parent ? parent->m_activeInHierarchy : true);
}

void Object::refreshActive(bool parentActive) {
    bool now = m_alive && !m_isTemplate && !m_destroyed && parentActive && m_activeSelf;
    // Ends the walk as well: children depend on this object's state, so if it has not changed,
    // theirs need no update from here.
    if (now == m_activeInHierarchy) return;
    m_activeInHierarchy = now;
    // Handles, not pointers: a callback may destroy components or reparent objects.
    std::vector<Handle<Component>> comps;
    comps.reserve(m_components.size());
    for (auto& c : m_components) comps.emplace_back(c.get());
    for (auto& h : comps) {
        auto* b = dynamic_cast<Behaviour*>(h.get());
        if (!b) continue;
        if (now) {
            // An earlier component's callback may have deactivated the object, in which case the
            // remaining behaviours must not be activated.
            if (!m_activeInHierarchy) break;
            m_lifecycle->activateBehaviour(*b);
        } else {
            m_lifecycle->deactivateBehaviour(*b);
        }
    }
    if (m_activeInHierarchy != now) return;  // a callback flipped us again; that call recursed
    std::vector<Handle<Object>> kids;
    for (Transform* c : m_transform.children()) kids.emplace_back(&c->object());
    for (auto& k : kids)
        if (Object* o = k.get())
            if (o->parentObject() == this) o->refreshActive(m_activeInHierarchy);
}

std::atomic<uint64_t> Object::s_componentLists{1};

Component& Object::addComponent(const ClassInfo& cls) {
    std::unique_ptr<Component> c = cls.create();
    Component& ref = *c;
    // Must be set before componentAdded, because object() and the accessors built on it
    // dereference this pointer.
    ref.m_object = this;
    m_components.push_back(std::move(c));
    // Relaxed order makes the count itself atomic but orders no other memory, so it does not
    // publish the changed list to another thread.
    s_componentLists.fetch_add(1, std::memory_order_relaxed);
    m_lifecycle->componentAdded(ref);
    return ref;
}

void Object::removeComponent(Component* c) {
    auto it = std::find_if(m_components.begin(), m_components.end(),
                           [c](auto& p) { return p.get() == c; });
    if (it == m_components.end()) return;
    // Ownership moves to a local, so the component is already off the list when componentRemoved
    // runs, yet lives until this function returns.
    std::unique_ptr<Component> owned = std::move(*it);
    m_components.erase(it);
    s_componentLists.fetch_add(1, std::memory_order_relaxed);
    m_lifecycle->componentRemoved(*owned);
}

int Object::sendMessage(std::string_view method, const Value& arg) {
    // A snapshot of handles, since a called method may change m_components. Components added
    // during the calls do not get this message.
    std::vector<Handle<Component>> comps;
    for (auto& c : m_components) comps.emplace_back(c.get());
    int n = 0;
    for (auto& h : comps) {
        Component* c = h.get();
        if (!c) continue;
        const MethodInfo* m = c->classInfo().methodFor(method, arg);
        if (!m) continue;
        // Counted before the call, so a component whose method throws is included in the result.
        ++n;
        guardedCall(*m_lifecycle, *c, *m, arg);
    }
    return n;
}

int Object::sendHostMessage(std::string_view method, const std::string& text) {
    std::vector<Handle<Component>> comps;
    for (auto& c : m_components) comps.emplace_back(c.get());
    const Value arg(text);
    int n = 0;
    for (auto& h : comps) {
        Component* c = h.get();
        if (!c) continue;
        const MethodInfo* m = c->classInfo().hostMethod(method);
        if (!m) continue;
        ++n;
        guardedCall(*m_lifecycle, *c, *m, arg);
    }
    return n;
}

// ---------------------------------------------------------------------------------------------
// Component and Behaviour

Component::~Component() = default;

std::string_view Component::className() const { return classInfo().name; }

bool Component::callMethod(std::string_view name, const Value& arg) {
    const MethodInfo* m = classInfo().methodFor(name, arg);
    if (!m) return false;
    // Not guarded, unlike sendMessage: an exception from the method reaches the caller.
    m->call(*this, arg);
    return true;
}

void Behaviour::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // On an inactive object only the flag changes, and no callback is due.
    if (!object().activeInHierarchy()) return;
    if (enabled)
        object().m_lifecycle->activateBehaviour(*this);
    else
        object().m_lifecycle->disableBehaviour(*this);
}

void Behaviour::invoke(std::string_view method, float delay) {
    object().m_lifecycle->scheduleInvoke(*this, method, delay, 0, false);
}
void Behaviour::invokeRepeating(std::string_view method, float first, float interval) {
    object().m_lifecycle->scheduleInvoke(*this, method, first, interval, true);
}
void Behaviour::cancelInvoke() { object().m_lifecycle->cancelInvokes(*this); }
void Behaviour::cancelInvoke(std::string_view method) { object().m_lifecycle->cancelInvokes(*this, method); }
bool Behaviour::isInvoking(std::string_view method) const { return object().m_lifecycle->isInvoking(*this, method); }
std::string_view Behaviour::declaredName(const std::type_info& memberType, const void* member) const {
    // The type is compared before isMember gets the untyped pointer, so that pointer is tested
    // only against a member of the same type. The first match in declaration order gives the name.
    for (const MethodInfo& m : classInfo().methods)
        if (m.arg == ArgKind::None && m.memberType && *m.memberType == memberType && m.isMember(member))
            return m.name;
    logError(object().path() + " (" + std::string(className()) +
             "): a delayed call names a method the class declares under no name");
    // The member-pointer overloads of invoke and its relatives test for this empty name and then
    // do nothing.
    return {};
}
SequenceRef Behaviour::startSequence(Sequence sequence) {
    return object().m_lifecycle->startSequence(*this, std::move(sequence));
}
void Behaviour::stopAllSequences() { object().m_lifecycle->stopSequences(*this); }

}  // namespace ir
