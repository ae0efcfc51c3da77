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
    const glm::vec3 up = n > 1e-6f ? normal / n : glm::vec3(0, 1, 0);
    glm::vec3 fwd = along - up * glm::dot(along, up);
    if (glm::dot(fwd, fwd) < 1e-8f) fwd = std::abs(up.y) < 0.9f ? glm::vec3(0, 1, 0) - up * up.y : glm::vec3(0, 0, 1) - up * up.z;
    fwd = glm::normalize(fwd);
    return glm::quat_cast(glm::mat3(glm::cross(up, fwd), up, fwd));
}

}  // namespace

Decals::Mark& Decals::slot(Pool& pool) {
    for (Mark& m : pool.marks)
        if (!m.live && m.object.get()) return m;
    if (int(pool.marks.size()) < std::max(1, pool.style.capacity)) {
        Object& o = m_world.createObject("Decal");
        o.addComponent<MeshFilter>().mesh = "plane";
        auto& r = o.addComponent<MeshRenderer>();
        r.texture = pool.style.texture;
        r.castShadows = false;
        pool.marks.push_back({&o, &r, 0, false});
        return pool.marks.back();
    }
    // Full: the oldest mark moves.
    Mark* oldest = &pool.marks.front();
    for (Mark& m : pool.marks)
        if (m.age > oldest->age) oldest = &m;
    return *oldest;
}

void Decals::place(const DecalStyle& style, const glm::vec3& point, const glm::vec3& normal, const glm::vec3& along,
                   glm::vec2 size) {
    auto [it, fresh] = m_pools.try_emplace(style.texture);
    if (fresh) it->second.style = style;
    Pool& pool = it->second;
    // A burst of hits on one spot (a gun's stream of shells) renews the mark already there
    // instead of stacking copies that would only darken it and use up the pool.
    const float near = 0.25f * std::min(size.x, size.y);
    for (Mark& m : pool.marks)
        if (m.live && m.object.get() && glm::distance(m.object->transform().position(), point) < near + kLift &&
            m.object->transform().localScale().x >= size.x * 0.99f) {
            m.age = 0;
            return;
        }
    Mark& m = slot(pool);
    if (!m.object.get()) return;
    const glm::quat rotation = surfaceRotation(normal, along);
    Transform& t = m.object->transform();
    t.setPosition(point + rotation * glm::vec3(0, kLift, 0));
    t.setRotation(rotation);
    t.setLocalScale(glm::vec3(std::max(size.x, 0.01f), 1, std::max(size.y, 0.01f)));
    m.age = 0;
    m.live = true;
    m.object->setActive(true);
    if (MeshRenderer* r = m.renderer.get()) {
        r->colour = pool.style.colour;
        r->colour.a = opacity(pool, m);
    }
}

float Decals::opacity(const Pool& pool, const Mark& m) const {
    const DecalStyle& s = pool.style;
    const float left = s.life - m.age;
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
            if (!o || !r || m.age >= pool.style.life) {
                m.live = false;
                if (o) o->setActive(false);
                continue;
            }
            r->colour.a = opacity(pool, m);
        }
}

void Decals::sceneChanged() {
    for (auto& [texture, pool] : m_pools) {
        std::erase_if(pool.marks, [](const Mark& m) { return !m.object.get(); });
        for (Mark& m : pool.marks) {
            m.live = false;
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
