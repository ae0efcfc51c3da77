// Procedural shapes, the mesh library and content path resolution.
#include "platform/render/mesh.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <unordered_map>

#include "platform/log/log.h"
#include "platform/render/gltf.h"
#include "platform/scene/scene.h"

namespace ir {

// Takes the smallest and largest coordinate on each axis over all vertices, whether or not a
// triangle uses them. boundingRadius and boundsCentre read the result, so run this again after
// changing positions.
void MeshData::computeBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = glm::vec3(0);
        return;
    }
    // Starting from a real vertex keeps the origin out of the box: x positions 2 and 3 give 2..3,
    // not 0..3.
    boundsMin = boundsMax = vertices[0].position;
    for (auto& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

namespace {

// Appends a triangle, ordered so that its face points along `outward`.
void addTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c, const glm::vec3& outward) {
    // The sign of the dot product tells which way the triangle turns. For a = (0,0,0), b =
    // (1,0,0), c = (0,0,1) the cross product is (0,-1,0); with `outward` up the dot is -1, so b
    // and c swap. Callers may therefore pass corners in either order.
    glm::vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
    if (glm::dot(glm::cross(pb - pa, pc - pa), outward) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

uint32_t addVertex(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.vertices.push_back({p, n, uv, glm::vec4(1)});
    return uint32_t(m.vertices.size() - 1);
}

// A flat quad o, o+u, o+u+v, o+v facing `n`.
void addQuad(MeshData& m, glm::vec3 o, glm::vec3 u, glm::vec3 v, glm::vec3 n) {
    // The quad gets four vertices of its own, so faces that meet at an edge can keep different
    // normals.
    uint32_t a = addVertex(m, o, n, {0, 0});
    uint32_t b = addVertex(m, o + u, n, {1, 0});
    uint32_t c = addVertex(m, o + u + v, n, {1, 1});
    uint32_t d = addVertex(m, o + v, n, {0, 1});
    addTriangle(m, a, b, c, n);
    addTriangle(m, a, c, d, n);
}

// The plane as a grid of cells, so per-vertex work (the ground's large-scale colour variation)
// has vertices to run on across a field hundreds of metres wide.
void buildGrid(MeshData& m, int cells) {
    const glm::vec3 up{0, 1, 0};
    // Indices count from the vertices already in the mesh, so a shape can be appended to one that
    // is not empty.
    auto first = uint32_t(m.vertices.size());
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            glm::vec2 t{float(i) / float(cells), float(j) / float(cells)};
            addVertex(m, {t.x - 0.5f, 0, t.y - 0.5f}, up, t);
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            // A row holds cells + 1 vertices. With 12 cells, the cell i = 2, j = 1 has a = 15, b =
            // 16, d = 28 and c = 29.
            uint32_t a = first + uint32_t(j * (cells + 1) + i), b = a + 1, d = a + uint32_t(cells + 1), c = d + 1;
            addTriangle(m, a, b, c, up);
            addTriangle(m, a, c, d, up);
        }
}

void buildBox(MeshData& m) {
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (float s : {-1.0f, 1.0f}) {
            glm::vec3 n = axes[i] * s;
            glm::vec3 u = axes[(i + 1) % 3], v = axes[(i + 2) % 3];
            // The quad starts at the face's lowest corner along u and v: for the +x face that is
            // (0.5, -0.5, -0.5), with u along y and v along z.
            addQuad(m, n * 0.5f - (u + v) * 0.5f, u, v, n);
        }
}

// Rings of vertices from bottom to top, stitched into quads whose faces point away from the
// vertical axis (or along the normals, for the sphere's caps).
void stitchRings(MeshData& m, uint32_t first, int rings, int segments) {
    // Expects the rings one after another from `first`, each with segments + 1 vertices. The last
    // vertex of a ring repeats the first one's position with its own texture coordinate, so the
    // texture does not run backwards across the seam.
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = first + uint32_t(r * (segments + 1) + s);
            uint32_t b = a + 1, c = a + uint32_t(segments + 1), d = c + 1;
            // Only the direction of this sum matters to addTriangle, so it is not normalised.
            glm::vec3 n = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal +
                          m.vertices[d].normal;
            glm::vec3 pa = m.vertices[a].position, pd = m.vertices[d].position;
            // The length of the cross product is twice the triangle's area. Each half of the quad
            // is tested by itself, so a sliver can be dropped while the other half stays.
            if (glm::length(glm::cross(m.vertices[b].position - pa, pd - pa)) > 1e-9f)
                addTriangle(m, a, b, d, n);
            glm::vec3 pc = m.vertices[c].position;
            if (glm::length(glm::cross(pd - pa, pc - pa)) > 1e-9f) addTriangle(m, a, d, c, n);
        }
}

// A UV sphere of radius 0.5.
void buildSphere(MeshData& m) {
    const int segments = 16, rings = 11;
    uint32_t first = uint32_t(m.vertices.size());
    for (int r = 0; r < rings; ++r) {
        // With 11 rings phi climbs from -90 to 90 degrees in steps of 18, both poles included; r =
        // 5 is the equator.
        float phi = glm::pi<float>() * float(r) / float(rings - 1) - glm::half_pi<float>();
        for (int s = 0; s <= segments; ++s) {
            float theta = glm::two_pi<float>() * float(s) / float(segments);
            glm::vec3 n{std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta)};
            addVertex(m, n * 0.5f, n, {float(s) / segments, float(r) / (rings - 1)});
        }
    }
    stitchRings(m, first, rings, segments);
}

void buildCylinder(MeshData& m) {
    const int segments = 16;
    uint32_t first = uint32_t(m.vertices.size());
    for (int r = 0; r < 2; ++r)
        for (int s = 0; s <= segments; ++s) {
            float theta = glm::two_pi<float>() * float(s) / float(segments);
            glm::vec3 n{std::cos(theta), 0, std::sin(theta)};
            addVertex(m, n * 0.5f + glm::vec3(0, r ? 0.5f : -0.5f, 0), n, {float(s) / segments, float(r)});
        }
    stitchRings(m, first, 2, segments);
    // The caps repeat the rim positions in vertices of their own, because their normals point up
    // or down while the side's point outwards.
    for (float y : {-0.5f, 0.5f}) {
        glm::vec3 n{0, y > 0 ? 1.0f : -1.0f, 0};
        uint32_t centre = addVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
        uint32_t ring = uint32_t(m.vertices.size());
        for (int s = 0; s <= segments; ++s) {
            float theta = glm::two_pi<float>() * float(s) / float(segments);
            glm::vec2 c{std::cos(theta), std::sin(theta)};
            // Maps the unit circle into the 0..1 texture square: theta = 0 lands on (1, 0.5),
            // around the centre's (0.5, 0.5).
            addVertex(m, {c.x * 0.5f, y, c.y * 0.5f}, n, c * 0.5f + 0.5f);
        }
        for (int s = 0; s < segments; ++s) addTriangle(m, centre, ring + uint32_t(s), ring + uint32_t(s) + 1, n);
    }
}

void buildCapsule(MeshData& m) {
    // Two hemispheres of radius 0.5 centred at y = +-0.5, joined by a straight band.
    const int segments = 16, half = 5;
    uint32_t first = uint32_t(m.vertices.size());
    int rings = 0;
    for (int hemi = 0; hemi < 2; ++hemi)
        for (int r = 0; r <= half; ++r) {
            // The lower half runs from -90 to 0 degrees and the upper from 0 to 90. Both therefore
            // have a ring at 0 degrees, one unit apart in height, and stitchRings turns the gap
            // between those two into the straight band.
            float phi = hemi == 0 ? -glm::half_pi<float>() + glm::half_pi<float>() * float(r) / half
                                  : glm::half_pi<float>() * float(r) / half;
            float cy = hemi == 0 ? -0.5f : 0.5f;
            for (int s = 0; s <= segments; ++s) {
                float theta = glm::two_pi<float>() * float(s) / float(segments);
                glm::vec3 n{std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta)};
                // The second texture coordinate follows height, from 0 at y = -1 to 1 at y = 1;
                // the band's ends at y = -0.5 and 0.5 get 0.25 and 0.75.
                addVertex(m, n * 0.5f + glm::vec3(0, cy, 0), n,
                          {float(s) / segments, (n.y * 0.5f + cy + 1.0f) / 2.0f});
            }
            ++rings;
        }
    stitchRings(m, first, rings, segments);
}

void buildWedge(MeshData& m) {
    // Corners: bottom at y = -0.5, the high edge at z = +0.5, the slope meets the ground at -z.
    glm::vec3 bl{-0.5f, -0.5f, -0.5f}, br{0.5f, -0.5f, -0.5f};
    glm::vec3 fl{-0.5f, -0.5f, 0.5f}, fr{0.5f, -0.5f, 0.5f};
    glm::vec3 tl{-0.5f, 0.5f, 0.5f}, tr{0.5f, 0.5f, 0.5f};
    addQuad(m, bl, br - bl, fl - bl, {0, -1, 0});   // bottom
    addQuad(m, fl, fr - fl, tl - fl, {0, 0, 1});    // back wall
    // The slope rises along (0, 1, 1), so (0, 1, -1) is at right angles to it and points up and
    // out.
    addQuad(m, bl, br - bl, tl - bl, glm::normalize(glm::vec3(0, 1, -1)));  // slope
    for (auto [a, b, c, n] : {std::tuple{bl, fl, tl, glm::vec3(-1, 0, 0)}, std::tuple{br, fr, tr, glm::vec3(1, 0, 0)}}) {
        uint32_t i = addVertex(m, a, n, {0, 0});
        uint32_t j = addVertex(m, b, n, {1, 0});
        uint32_t k = addVertex(m, c, n, {1, 1});
        addTriangle(m, i, j, k, n);
    }
}

}  // namespace

// Each triangle walks its three edges in winding order. Two neighbours that agree on the outside
// walk their shared edge in opposite directions and cancel; a border edge leaves 1 or -1, and two
// triangles turning the same way leave 2 or -2.
bool isClosedSurface(const MeshData& m) {
    // Welded positions (to a tenth of a millimetre), then a count per edge: +1 one way, -1 the other.
    std::unordered_map<uint64_t, uint32_t> welded;
    auto weld = [&](uint32_t i) {
        const glm::vec3 p = glm::round(m.vertices[i].position * 1e4f);
        const uint64_t key = (uint64_t(uint32_t(int32_t(p.x))) & 0x1fffff) | ((uint64_t(uint32_t(int32_t(p.y))) & 0x1fffff) << 21) |
                             ((uint64_t(uint32_t(int32_t(p.z))) & 0x1fffff) << 42);
        // A position seen before returns its earlier id; a new one gets the next number, counted
        // before it is inserted.
        return welded.try_emplace(key, uint32_t(welded.size())).first->second;
    };
    std::unordered_map<uint64_t, int> edges;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const uint32_t k[3] = {weld(m.indices[t]), weld(m.indices[t + 1]), weld(m.indices[t + 2])};
        if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2]) continue;  // no area: no side to see
        for (int e = 0; e < 3; ++e) {
            const uint32_t a = k[e], b = k[(e + 1) % 3];
            // The smaller id always goes in the upper half of the key, so both directions share
            // one entry: 3 to 5 adds 1 and 5 to 3 takes it away again.
            edges[a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a)] += a < b ? 1 : -1;
        }
    }
    // With no triangle that has area there is nothing to cancel, and the loop below would call the
    // mesh closed.
    if (edges.empty()) return false;
    for (const auto& [edge, turns] : edges)
        if (turns != 0) return false;
    return true;
}

// `out` is replaced even when the name is unknown, and then stays empty; find relies on this when
// it goes on to load a file into the same mesh.
bool buildProceduralMesh(std::string_view name, MeshData& out) {
    out = MeshData{};
    if (name == "box") buildBox(out);
    else if (name == "sphere") buildSphere(out);
    else if (name == "cylinder") buildCylinder(out);
    else if (name == "capsule") buildCapsule(out);
    else if (name == "plane") addQuad(out, {-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    else if (name == "ground") buildGrid(out, 12);
    else if (name == "wedge") buildWedge(out);
    else return false;
    out.computeBounds();
    return true;
}

// Tries the names already asked for, then the built-in shapes, then the content folder, so a
// shape's name wins over a file of the same name.
int MeshLibrary::find(const std::string& name) {
    if (auto it = m_byName.find(name); it != m_byName.end()) return it->second;
    auto mesh = std::make_unique<MeshData>();
    bool ok = buildProceduralMesh(name, *mesh);
    if (!ok) {
        std::filesystem::path file;
        if (resolveContentFile(name, file)) {
            std::string error;
            ok = loadGltf(file, *mesh, error);
            if (!ok) logWarning("mesh '" + name + "': " + error);
        } else {
            logWarning("mesh '" + name + "' is neither a shape nor a model file under the content root");
        }
    }
    int id = -1;
    if (ok && !mesh->indices.empty()) {
        // The id is the index the mesh is about to take, so it must be read before the push.
        id = int(m_meshes.size());
        mesh->closed = isClosedSurface(*mesh);
        // The model names its texture from its own folder; the library keeps content paths.
        std::string texture = mesh->texture.empty() ? std::string()
            : (std::filesystem::path(name).parent_path() / mesh->texture).lexically_normal().generic_string();
        // A mesh without a texture still adds an entry here, -1, so that one id indexes both
        // m_meshTextures and m_meshes.
        m_meshTextures.push_back(findTexture(texture));
        m_meshes.push_back(std::move(mesh));
    } else if (ok) {
        logWarning("mesh '" + name + "' has no triangles");
    }
    // Failures are stored too, as -1, so a bad name is not loaded or logged again on later calls.
    m_byName.emplace(name, id);
    return id;
}

// Gives null for -1 and any other id out of range. The pointer stays good while more meshes are
// added, since the vector moves only the owning pointers.
const MeshData* MeshLibrary::get(int id) const {
    return id >= 0 && size_t(id) < m_meshes.size() ? m_meshes[size_t(id)].get() : nullptr;
}

// Hands out ids in order of first use, the same path always giving the same id. The file is not
// looked at here, so an id does not mean that the picture exists.
int MeshLibrary::findTexture(const std::string& path) {
    if (path.empty()) return -1;
    if (auto it = m_textureIds.find(path); it != m_textureIds.end()) return it->second;
    int id = int(m_texturePaths.size());
    m_texturePaths.push_back(path);
    m_textureIds.emplace(path, id);
    return id;
}

bool resolveContentFile(const std::string& relative, std::filesystem::path& out) {
    namespace fs = std::filesystem;
    fs::path rel(relative);
    if (relative.empty() || rel.is_absolute() || rel.has_root_name()) {
        logWarning("content path '" + relative + "' must be relative to the content root");
        return false;
    }
    std::error_code ec;
    fs::path root = fs::weakly_canonical(contentRoot(), ec);
    if (ec) return false;
    // Resolves ".." and links before the comparison below, which would otherwise judge the path by
    // its spelling rather than by where it leads.
    fs::path full = fs::weakly_canonical(root / rel, ec);
    if (ec) return false;
    // Compares whole path components, not characters: with a root of /game/content,
    // /game/content2/a stops matching at the last component of the root, though its text begins
    // the same way.
    auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    if (r != root.end()) {
        logWarning("content path '" + relative + "' leaves the content root");
        return false;
    }
    // A folder or a missing file fails here without a log line, and `out` is written only on
    // success.
    if (!fs::is_regular_file(full, ec)) return false;
    out = full;
    return true;
}

}  // namespace ir
