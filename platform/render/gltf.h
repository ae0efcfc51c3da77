// A small glTF 2.0 reader for content models: .gltf (JSON with embedded data: URIs or buffer
// files beside it) and .glb (binary container). Reads triangle primitives with positions,
// normals, first texture coordinates, vertex colours and their materials (base colour factor and
// texture, emissive factor), flattens the default scene's node tree, all its meshes, into one mesh
// and converts to the game's left-handed axes (glTF's -x is our +x). A model draws with one
// texture: the PNG file beside it that its materials name (primitives of untextured materials
// keep their texture coordinates, which point at a white patch of it). Everything read from the
// file is checked: a bad file yields an error text that names the damaged field.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/render/mesh.h"

namespace ir {

bool loadGltf(const std::filesystem::path& file, MeshData& out, std::string& error);
// `bytes` is a whole .gltf or .glb file; buffer files are looked up in `folder` (and must stay
// inside it).
bool parseGltf(std::string_view bytes, const std::filesystem::path& folder, MeshData& out,
               std::string& error);

}  // namespace ir
