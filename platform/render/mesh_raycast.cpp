// Ray against triangles, part by part, in each part's own space (its scale included).
#include "platform/render/mesh_raycast.h"

#include "platform/render/mesh.h"
#include "platform/render/render.h"

namespace ir {

namespace {

// Distance along the ray to a front face of the triangle, or a negative number.
float hitTriangle(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b,
                  const glm::vec3& c) {
    const glm::vec3 e1 = b - a, e2 = c - a;
    if (glm::dot(glm::cross(e1, e2), d) >= 0) return -1;  // turned away, or edge on
    const glm::vec3 p = glm::cross(d, e2);
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-12f) return -1;
    const float inv = 1 / det;
    const glm::vec3 s = o - a;
    const float u = glm::dot(s, p) * inv;
    if (u < 0 || u > 1) return -1;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(d, q) * inv;
    if (v < 0 || u + v > 1) return -1;
    return glm::dot(e2, q) * inv;
}

void castPart(Object& o, MeshLibrary& meshes, const glm::vec3& origin, const glm::vec3& dir, MeshRayHit& best) {
    auto* filter = o.getComponent<MeshFilter>();
    auto* drawn = o.getComponent<MeshRenderer>();
    if (!filter || !drawn || !drawn->enabled()) return;
    const MeshData* mesh = meshes.get(meshes.find(filter->mesh));
    if (!mesh || mesh->indices.empty()) return;
    // The ray in the part's space; distances along it stay those of the world ray.
    const glm::mat4& toWorld = o.transform().localToWorld();
    const glm::mat4 toLocal = glm::inverse(toWorld);
    const glm::vec3 lo = glm::vec3(toLocal * glm::vec4(origin, 1));
    const glm::vec3 ld = glm::mat3(toLocal) * dir;
    // Skip the part when the ray passes outside the sphere round its bounds.
    const glm::vec3 toCentre = mesh->boundsCentre() - lo;
    const float along = glm::clamp(glm::dot(toCentre, ld) / glm::dot(ld, ld), 0.0f, best.distance);
    const float r = mesh->boundingRadius();
    if (glm::dot(toCentre - ld * along, toCentre - ld * along) > r * r) return;
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        const glm::vec3& a = mesh->vertices[mesh->indices[i]].position;
        const glm::vec3& b = mesh->vertices[mesh->indices[i + 1]].position;
        const glm::vec3& c = mesh->vertices[mesh->indices[i + 2]].position;
        const float t = hitTriangle(lo, ld, a, b, c);
        if (t < 0 || t >= best.distance) continue;
        best.distance = t;
        best.part = &o;
        best.normal = glm::normalize(glm::transpose(glm::mat3(toLocal)) * glm::cross(b - a, c - a));
    }
}

void castTree(Object& o, MeshLibrary& meshes, const glm::vec3& origin, const glm::vec3& dir, MeshRayHit& best) {
    if (!o.activeInHierarchy()) return;
    castPart(o, meshes, origin, dir, best);
    for (Transform* child : o.transform().children()) castTree(child->object(), meshes, origin, dir, best);
}

}  // namespace

bool raycastMeshes(Object& root, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                   MeshRayHit& out) {
    RenderSystem* r = renderer(root.world());
    if (!r || glm::dot(direction, direction) < 1e-12f) return false;
    const glm::vec3 dir = glm::normalize(direction);
    MeshRayHit best;
    best.distance = maxDistance;
    castTree(root, r->meshes(), origin, dir, best);
    if (!best.part) return false;
    best.point = origin + dir * best.distance;
    out = best;
    return true;
}

}  // namespace ir
