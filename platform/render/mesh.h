// Mesh data on the CPU: the procedural shapes, glTF models, and the library that names them.
// Backends upload a mesh once, by its id; the library never changes a mesh after it is built.
#pragma once
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ir {

struct Vertex {
    glm::vec3 position{0};
    glm::vec3 normal{0, 1, 0};
    glm::vec2 uv{0};
    glm::vec4 colour{1};
    glm::vec3 emissive{0};  // added after lighting (a model's lamps and screens)
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // triangles; cross(b - a, c - a) points out of the surface
    glm::vec3 boundsMin{0}, boundsMax{0};
    // A model's base colour texture, relative to the model's folder; empty for none.
    std::string texture;
    // The surface is closed (isClosedSurface): the library sets it when it builds or loads a mesh.
    bool closed = false;
    void computeBounds();
    // Radius of the sphere around the bounds' centre that holds the mesh.
    float boundingRadius() const { return glm::length(boundsMax - boundsMin) * 0.5f; }
    glm::vec3 boundsCentre() const { return (boundsMin + boundsMax) * 0.5f; }
};

// Whether every edge of the surface has a triangle on each side, the two turning opposite ways
// (positions welded, since a flat-shaded mesh gives each face its own vertices). Seen from any
// direction, a ray into such a mesh meets a face turned towards it first, so where only the
// nearest surface counts (the shadow map) the faces turned away can be skipped.
bool isClosedSurface(const MeshData& m);

// The procedural shapes by name: "box", "cylinder", "sphere", "capsule", "plane", "wedge".
// Returns false for an unknown name.
bool buildProceduralMesh(std::string_view name, MeshData& out);

// Looks meshes up by the name a MeshFilter gives; builds or loads each once. A name that is
// neither a shape nor a readable glTF file is logged once and resolves to -1 (drawn as nothing).
class MeshLibrary {
public:
    int find(const std::string& name);
    const MeshData* get(int id) const;
    size_t size() const { return m_meshes.size(); }
    // The texture a model's materials name (a texture id), or -1.
    int meshTexture(int id) const { return id >= 0 && size_t(id) < m_meshTextures.size() ? m_meshTextures[size_t(id)] : -1; }

    // Textures by content path: ids only; backends decode the file on first use.
    int findTexture(const std::string& path);
    const std::string& texturePath(int id) const { return m_texturePaths[size_t(id)]; }

private:
    std::unordered_map<std::string, int> m_byName;
    std::vector<std::unique_ptr<MeshData>> m_meshes;
    std::vector<int> m_meshTextures;
    std::unordered_map<std::string, int> m_textureIds;
    std::vector<std::string> m_texturePaths;
};

// A content file path from scene data, resolved under the content root. Absolute paths and
// paths that climb out of the root are refused (logged), so scene data cannot read other files.
bool resolveContentFile(const std::string& relative, std::filesystem::path& out);

}  // namespace ir
