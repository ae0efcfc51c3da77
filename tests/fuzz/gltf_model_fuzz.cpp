// Model files as a content folder holds them (.gltf text or a .glb container). A bad file is
// refused with an error text; a good one gives a mesh whose every index names one of its
// vertices. Buffer files are looked up in an empty scratch folder, so a URI reads nothing real.
#include "platform/render/gltf.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = (ir::fuzz::quietLog(), true);
    (void)once;
    ir::MeshData mesh;
    std::string error;
    if (ir::parseGltf(ir::fuzz::asText(data, size), ir::fuzz::scratchDir(), mesh, error)) {
        if (mesh.indices.empty() || mesh.indices.size() % 3) __builtin_trap();
        for (uint32_t i : mesh.indices)
            if (i >= mesh.vertices.size()) __builtin_trap();
    } else if (error.empty() || !mesh.vertices.empty()) {
        __builtin_trap();
    }
    return 0;
}
