// The decal pools: one quad object per mark, made when first needed and reused after.
#include "platform/render/decals.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/render.h"

namespace ir {

namespace {

// A rotation whose +y is `normal` and whose +z is `along` laid onto the surface.
glm::quat surfaceRotation(glm::vec3 normal, glm::vec3 along) {
    const float n = glm::length(normal);
    // A normal too short to normalise counts as straight up.
    const glm::vec3 up = n > 1e-6f ? normal / n : glm::vec3(0, 1, 0);
    // Takes out the part of `along` that points off the surface: with up (0, 1, 0), (1, 2, 0)
    // becomes (1, 0, 0).
    glm::vec3 fwd = along - up * glm::dot(along, up);
    // Nothing is left when `along` is zero or parallel to the normal. World up laid onto the
    // surface replaces it, or world +z where the normal is itself nearly vertical: a wall facing
    // +x gets (0, 1, 0), a floor (0, 0, 1).
    if (glm::dot(fwd, fwd) < 1e-8f) fwd = std::abs(up.y) < 0.9f ? glm::vec3(0, 1, 0) - up * up.y : glm::vec3(0, 0, 1) - up * up.z;
    fwd = glm::normalize(fwd);
    // The columns are where x, y and z end up. This order of the cross product gives a determinant
    // of +1, which quat_cast needs.
    return glm::quat_cast(glm::mat3(glm::cross(up, fwd), up, fwd));
}

}  // namespace

// Prefers a finished mark, then a new one, then the oldest. A reused mark still carries its former
// attachment and age, which the caller overwrites. The reference lasts only until the pool's
// vector grows again.
Decals::Mark& Decals::slot(Pool& pool) {
    for (Mark& m : pool.marks)
        if (!m.live && m.object.get()) return m;
    // The minimum of 1 also guarantees that front() below has an element when the pool counts as
    // full.
    if (int(pool.marks.size()) < std::max(1, pool.style.capacity)) {
        Object& o = m_world.createObject("Decal");
        o.addComponent<MeshFilter>().mesh = "plane";
        auto& r = o.addComponent<MeshRenderer>();
        r.texture = pool.style.texture;
        r.castShadows = false;
        Mark m;
        m.object = &o;
        m.renderer = &r;
        pool.marks.push_back(m);
        return pool.marks.back();
    }
    // Full: the oldest mark moves.
    Mark* oldest = &pool.marks.front();
    for (Mark& m : pool.marks)
        if (m.age > oldest->age) oldest = &m;
    return *oldest;
}

Decals::Pool& Decals::pool(const DecalStyle& style) {
    // The texture alone is the key, so a later style with the same texture but another life or
    // colour still gets the first one's settings. Map elements do not move, so the reference
    // survives new pools.
    auto [it, fresh] = m_pools.try_emplace(style.texture);
    if (fresh) it->second.style = style;
    return it->second;
}

void Decals::place(const DecalStyle& style, const glm::vec3& point, const glm::vec3& normal, const glm::vec3& along,
                   glm::vec2 size) {
    Pool& pool = this->pool(style);
    // A burst of hits on one spot (a gun's stream of shells) renews the mark already there
    // instead of stacking copies that would only darken it and use up the pool.
    const float near = 0.25f * std::min(size.x, size.y);
    // The object's position includes the lift, hence kLift in the distance: a 1 by 2 mark renews
    // within 0.25 + 0.04. Only the width is compared, with 1% of slack for rounding. Renewing
    // resets the age and leaves the old place and turn.
    for (Mark& m : pool.marks)
        if (m.live && !m.attached && m.object.get() &&
            glm::distance(m.object->transform().position(), point) < near + kLift &&
            m.object->transform().localScale().x >= size.x * 0.99f) {
            m.age = 0;
            return;
        }
    Mark& m = slot(pool);
    if (!m.object.get()) return;
    // A reused slot may have ridden on a part; left attached, it would be moved back there by
    // lateFrame().
    m.attached = false;
    m.part = {};
    lay(pool, m, point, normal, along, size);
}

void Decals::placeOn(const DecalStyle& style, Object& part, const glm::vec3& point, const glm::vec3& normal,
                     const glm::vec3& along, glm::vec2 size) {
    Pool& pool = this->pool(style);
    const Transform& t = part.transform();
    const glm::vec3 localPoint = t.inverseTransformPoint(point);
    // Renewing works in the part's space, so a moving body's repeated hits still land on one mark.
    const float near = 0.25f * std::min(size.x, size.y);
    // localPoint is stored on the surface without the lift, so kLift is not part of this distance.
    for (Mark& m : pool.marks)
        if (m.live && m.attached && m.part.get() == &part && m.object.get() &&
            glm::distance(t.transformPoint(m.localPoint), point) < near &&
            m.object->transform().localScale().x >= size.x * 0.99f) {
            m.age = 0;
            return;
        }
    Mark& m = slot(pool);
    if (!m.object.get()) return;
    const glm::mat3 toLocal = glm::inverse(glm::mat3(t.localToWorld()));
    m.attached = true;
    m.part = &part;
    m.localPoint = localPoint;
    // Normals need the inverse transpose to stay perpendicular under uneven scale; `along` lies in
    // the surface and takes the plain matrix. follow() applies the opposite pair.
    m.localNormal = glm::transpose(glm::inverse(toLocal)) * normal;
    m.localAlong = toLocal * along;
    lay(pool, m, point, normal, along, size);
    // lay() always shows the object, so a mark placed on a hidden part is hidden again here.
    m.object->setActive(part.activeInHierarchy());
}

void Decals::lay(Pool& pool, Mark& m, const glm::vec3& point, const glm::vec3& normal, const glm::vec3& along,
                 glm::vec2 size) {
    const glm::quat rotation = surfaceRotation(normal, along);
    Transform& t = m.object->transform();
    // The rotation's +y is the surface normal, so this lifts the mark straight off the surface.
    t.setPosition(point + rotation * glm::vec3(0, kLift, 0));
    t.setRotation(rotation);
    t.setLocalScale(glm::vec3(std::max(size.x, 0.01f), 1, std::max(size.y, 0.01f)));
    // Has to come before opacity() below, which would otherwise fade the new mark by its
    // predecessor's age.
    m.age = 0;
    m.live = true;
    m.object->setActive(true);
    if (MeshRenderer* r = m.renderer.get()) {
        r->colour = pool.style.colour;
        r->colour.a = opacity(pool, m);
    }
}

bool Decals::follow(Mark& m) {
    Object* part = m.part.get();
    // The handle may still resolve to a part already marked as destroyed, so both are checked.
    if (!part || part->isDestroyed()) return false;
    const bool shown = part->activeInHierarchy();
    if (m.object->activeSelf() != shown) m.object->setActive(shown);
    // A hidden part's mark stays live and keeps ageing; it is placed again once the part shows.
    if (!shown) return true;
    const glm::mat4& toWorld = part->transform().localToWorld();
    const glm::mat3 linear(toWorld);
    const glm::vec3 normal = glm::transpose(glm::inverse(linear)) * m.localNormal;
    const glm::quat rotation = surfaceRotation(normal, linear * m.localAlong);
    const glm::vec3 point = glm::vec3(toWorld * glm::vec4(m.localPoint, 1));
    // Scale is left alone, so the mark keeps its size in world units even if the part is rescaled.
    m.object->transform().setPositionAndRotation(point + rotation * glm::vec3(0, kLift, 0), rotation);
    return true;
}

float Decals::opacity(const Pool& pool, const Mark& m) const {
    const DecalStyle& s = pool.style;
    const float left = s.life - m.age;
    // With life 20 and fade 5, age 17.5 leaves 2.5 seconds and a factor of 0.5. A fade of 0 keeps
    // full strength to the end and avoids the division.
    const float fade = left < s.fade && s.fade > 0 ? std::max(left, 0.0f) / s.fade : 1.0f;
    // Below 1 keeps it in the blended pass even when the style asks for full opacity.
    return std::min(s.colour.a, 0.99f) * fade;
}

void Decals::lateFrame(float dt) {
    for (auto& [texture, pool] : m_pools)
        for (Mark& m : pool.marks) {
            if (!m.live) continue;
            m.age += dt;
            Object* o = m.object.get();
            MeshRenderer* r = m.renderer.get();
            // follow() must be tested last: it uses the mark's object without checking it, and it
            // has no need to move a mark that has just expired.
            if (!o || !r || m.age >= pool.style.life || (m.attached && !follow(m))) {
                m.live = false;
                m.part = {};
                if (o) o->setActive(false);
                continue;
            }
            r->colour.a = opacity(pool, m);
        }
}

void Decals::sceneChanged() {
    for (auto& [texture, pool] : m_pools) {
        // Marks whose object is gone are dropped first, because the loop below uses the object
        // unchecked. The rest are hidden and kept for slot() to reuse.
        std::erase_if(pool.marks, [](const Mark& m) { return !m.object.get(); });
        for (Mark& m : pool.marks) {
            m.live = false;
            m.part = {};
            m.object->setActive(false);
        }
    }
}

int Decals::liveCount(const std::string& texture) const {
    auto it = m_pools.find(texture);
    if (it == m_pools.end()) return 0;
    return int(std::count_if(it->second.marks.begin(), it->second.marks.end(), [](const Mark& m) { return m.live; }));
}

std::vector<float> Decals::opacities(const std::string& texture) const {
    std::vector<std::pair<float, float>> byAge;
    if (auto it = m_pools.find(texture); it != m_pools.end())
        for (const Mark& m : it->second.marks)
            if (m.live) byAge.push_back({-m.age, opacity(it->second, m)});
    std::sort(byAge.begin(), byAge.end());
    std::vector<float> out;
    for (auto& [age, a] : byAge) out.push_back(a);
    return out;
}

Decals* decals(World& world) { return world.subsystem<Decals>(); }

}  // namespace ir
