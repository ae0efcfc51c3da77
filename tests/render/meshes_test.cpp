// Procedural shapes face outwards and fit their documented sizes; the glTF reader loads embedded,
// binary and adjacent buffers, converts the axes, reads materials, and refuses broken or escaping
// files (damaged material fields by where they are).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/render/gltf.h"
#include "platform/render/mesh.h"
#include "platform/scene/scene.h"
#include "tests/render/gltf_fixture.h"

namespace ir {
namespace {

namespace fs = std::filesystem;

// One row of expectations: the corners of the bounding box the built mesh must report, and whether
// isClosedSurface should hold. The flat sheets are the open ones.
struct ShapeCase {
    const char* name;
    glm::vec3 min, max;
    bool closed;
};

TEST(ProceduralMeshes, EveryShapeIsClosedOutwardAndSized) {
    const ShapeCase cases[] = {
        {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"cylinder", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"capsule", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, true},
        {"plane", {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false},
        {"ground", {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false},
        {"wedge", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    };
    // One library serves every row, so the closed flag it stores with its own copy is held to the
    // same expectation as a mesh built directly.
    MeshLibrary library;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData m;
        ASSERT_TRUE(buildProceduralMesh(c.name, m));
        ASSERT_FALSE(m.indices.empty());
        EXPECT_EQ(isClosedSurface(m), c.closed);
        EXPECT_EQ(library.get(library.find(c.name))->closed, c.closed) << "set by the library";
        // The loop below reads three indices per step, so a count that is not a multiple of three
        // has to stop the test here.
        ASSERT_EQ(m.indices.size() % 3, 0u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m.boundsMin[k], c.min[k], 1e-4f);
            EXPECT_NEAR(m.boundsMax[k], c.max[k], 1e-4f);
        }
        // Every shape is convex, so each face must point away from the centre (the plane: up).
        // The mean of the corners lies strictly inside a convex solid.
        glm::vec3 centre(0);
        for (auto& v : m.vertices) centre += v.position / float(m.vertices.size());
        // The mean of a flat sheet lies in the sheet itself, which would make the dot product
        // below zero for either facing. From one unit below, a corner at y 0 is 1 above the
        // centre, so only an upward normal gives a positive result. The std::string makes the
        // comparison go by content, not by pointer.
        if (c.name == std::string("plane") || c.name == std::string("ground")) centre = {0, -1, 0};
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            ASSERT_LT(m.indices[t + 2], m.vertices.size());
            glm::vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
                      d = m.vertices[m.indices[t + 2]].position;
            // The corner order decides the sign of this normal, and its length is twice the
            // triangle's area. A triangle collapsed to a line gives zero and fails the strict
            // comparison below as well.
            glm::vec3 n = glm::cross(b - a, d - a);
            ASSERT_GT(glm::dot(n, (a + b + d) / 3.0f - centre), 0) << "triangle " << t / 3;
            // Vertex normals agree with the face they belong to.
            ASSERT_GT(glm::dot(m.vertices[m.indices[t]].normal, n), 0) << "triangle " << t / 3;
        }
    }
    MeshData m;
    EXPECT_FALSE(buildProceduralMesh("teapot", m));
}

// A closed surface loses that when a face is missing or turned the wrong way.
TEST(ProceduralMeshes, ABoxWithAHoleOrAFlippedFaceIsNotClosed) {
    MeshData box;
    ASSERT_TRUE(buildProceduralMesh("box", box));
    MeshData holed = box, flipped = box;
    // Dropping the last three indices removes exactly one triangle, so its edges lose one of their
    // two faces.
    holed.indices.resize(holed.indices.size() - 3);
    // Swapping two corners reverses one triangle but keeps all its edges. Counting the faces at
    // each edge would not notice, so the check has to compare the direction in which neighbours
    // run along it.
    std::swap(flipped.indices[1], flipped.indices[2]);
    EXPECT_TRUE(isClosedSurface(box));
    EXPECT_FALSE(isClosedSurface(holed));
    EXPECT_FALSE(isClosedSurface(flipped));
    // An empty mesh has no open edge to find, yet it must not count as closed.
    EXPECT_FALSE(isClosedSurface(MeshData{}));
}

// Shared by the ways of storing the buffer, which must all end in the same mesh. A failed ASSERT
// here leaves only this helper, not the test that called it.
void expectTriangle(const MeshData& m) {
    ASSERT_EQ(m.vertices.size(), 3u);
    ASSERT_EQ(m.indices.size(), 3u);
    // glTF's -x is the game's +x; the node's translation applies.
    EXPECT_EQ(m.vertices[1].position, glm::vec3(1, 2, 0));
    EXPECT_EQ(m.vertices[2].position, glm::vec3(0, 3, 0));
    EXPECT_EQ(m.vertices[0].colour, glm::vec4(1, 0, 0, 1));
    // The face looked at from glTF +z (the model's front) still faces the game's +z, and the
    // normals made up for a model without them agree.
    glm::vec3 a = m.vertices[m.indices[0]].position, b = m.vertices[m.indices[1]].position,
              c = m.vertices[m.indices[2]].position;
    // Mirroring one axis reverses a triangle's winding, so negating x alone would turn this normal
    // to -z. It stays positive only if the reader also reverses the corner order.
    glm::vec3 n = glm::cross(b - a, c - a);
    EXPECT_GT(n.z, 0);
    EXPECT_GT(m.vertices[0].normal.z, 0.99f);
}

// Gives each test an empty content root of its own on disk. The content root is shared by the
// whole process, so it has to be put back afterwards.
class GltfFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("ir_gltf_" + std::to_string(::getpid()));
        fs::create_directories(dir / "models");
        // Must be read before the next line replaces it, or TearDown would have nothing to
        // restore.
        previousRoot = contentRoot();
        setContentRoot(dir);
    }
    void TearDown() override {
        setContentRoot(previousRoot);
        fs::remove_all(dir);
    }
    fs::path previousRoot;
    // Binary mode keeps the bytes exactly as given, and the temporary stream closes at the end of
    // the statement, so the file is complete before a loader opens it. The parent folder must
    // exist already: SetUp makes only models, and tests that need a deeper one create it first.
    void write(const fs::path& rel, const std::string& bytes) {
        std::ofstream(dir / rel, std::ios::binary) << bytes;
    }
    fs::path dir;
    LogCapture logs;
};

TEST_F(GltfFiles, EmbeddedBinaryAndAdjacentBuffersAllLoad) {
    TriangleModel model;
    MeshData m;
    std::string error;

    // Each variant edits a copy, so the shared model stays as it was for the next one.
    nlohmann::json embedded = model.json;
    embedded["buffers"][0]["uri"] = "data:application/octet-stream;base64," + base64(model.bin);
    write("models/embedded.gltf", embedded.dump());
    ASSERT_TRUE(loadGltf(dir / "models/embedded.gltf", m, error)) << error;
    expectTriangle(m);

    write("models/tri.glb", model.glb());
    // The same m is passed again on purpose: expectTriangle wants exactly three vertices, so a
    // load must replace the old contents, not append to them.
    ASSERT_TRUE(loadGltf(dir / "models/tri.glb", m, error)) << error;
    expectTriangle(m);

    nlohmann::json adjacent = model.json;
    // The URI is relative to the model's own folder, which is why the file is written to
    // models/tri.bin.
    adjacent["buffers"][0]["uri"] = "tri.bin";
    write("models/tri.bin", model.bin);
    write("models/adjacent.gltf", adjacent.dump());
    ASSERT_TRUE(loadGltf(dir / "models/adjacent.gltf", m, error)) << error;
    expectTriangle(m);

    MeshLibrary lib;
    // The library takes names relative to the content root, whereas loadGltf above is given the
    // full path.
    int id = lib.find("models/tri.glb");
    ASSERT_GE(id, 0);
    EXPECT_EQ(lib.get(id)->vertices.size(), 3u);
    EXPECT_EQ(lib.find("models/tri.glb"), id);  // loaded once
}

TEST_F(GltfFiles, BrokenFilesAreRefusedWithAReason) {
    TriangleModel model;
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
    };
    // Builds a generator that starts from a valid model with its buffer embedded and applies one
    // edit, so that edit is the only reason to refuse it. The edit is captured by value because
    // the parameter is gone once this returns; the model outlives the rows and can be a reference.
    auto edited = [&](std::function<void(nlohmann::json&)> edit) {
        return [&model, edit] {
            nlohmann::json j = model.json;
            j["buffers"][0]["uri"] = "data:application/octet-stream;base64," + base64(model.bin);
            // Runs after the URI is set, so the buffer rows can replace it with their own.
            edit(j);
            return j.dump();
        };
    };
    // A real file with the right bytes, one level above the model folder but still inside the
    // content root. The row that names it can therefore fail only for leaving the model folder,
    // not for a missing file.
    write("secret.bin", model.bin);
    // The sizes show which check a row aims at. "Index past the vertices" keeps three indices of 2
    // bytes in a view of 6, but cuts the positions to two of 12 bytes in a view of 24: both
    // accessors fit their views, and only the index values are wrong. "Accessor past its view"
    // asks for 30 positions, 360 bytes.
    const Case cases[] = {
        {"not JSON", [] { return std::string("{ nope"); }},
        {"empty", [] { return std::string(); }},
        {"truncated glb", [&] { return model.glb().substr(0, 40); }},
        {"glb chunk longer than the file", [&] { std::string g = model.glb(); g[12] = char(0x7f); g[13] = char(0x7f); return g; }},
        {"index past the vertices", edited([](auto& j) { j["accessors"][1]["count"] = 3; j["bufferViews"][1]["byteLength"] = 6; j["accessors"][0]["count"] = 2; j["bufferViews"][0]["byteLength"] = 24; })},
        {"accessor past its view", edited([](auto& j) { j["accessors"][0]["count"] = 30; })},
        {"view past its buffer", edited([](auto& j) { j["bufferViews"][0]["byteLength"] = 4000; })},
        {"accessor index out of range", edited([](auto& j) { j["meshes"][0]["primitives"][0]["indices"] = 9; })},
        {"no POSITION", edited([](auto& j) { j["meshes"][0]["primitives"][0]["attributes"] = nlohmann::json::object(); })},
        {"node cycle", edited([](auto& j) { j["nodes"][0]["children"] = {0}; })},
        {"buffer outside the model folder", edited([](auto& j) { j["buffers"][0]["uri"] = "../secret.bin"; })},
        {"absolute buffer path", edited([](auto& j) { j["buffers"][0]["uri"] = "/etc/hostname"; })},
        {"missing buffer file", edited([](auto& j) { j["buffers"][0]["uri"] = "gone.bin"; })},
        {"wrong version", edited([](auto& j) { j["asset"]["version"] = "1.0"; })},
        {"wrong field type", edited([](auto& j) { j["accessors"][0]["count"] = "three"; })},
        {"huge count without data", edited([](auto& j) { j["accessors"][0].erase("bufferView"); j["accessors"][0]["count"] = 900000000; })},
        // Hostile numbers: none may reach the bounds arithmetic unchecked.
        {"stride of 2^63", edited([](auto& j) { j["bufferViews"][0]["byteStride"] = uint64_t(1) << 63; })},
        {"negative stride", edited([](auto& j) { j["bufferViews"][0]["byteStride"] = -4; })},
        {"stride shorter than an element", edited([](auto& j) { j["bufferViews"][0]["byteStride"] = 4; })},
        {"negative offset", edited([](auto& j) { j["accessors"][0]["byteOffset"] = -12; })},
        {"count beyond any int", edited([](auto& j) { j["accessors"][0]["count"] = 1e30; })},
        {"fractional index", edited([](auto& j) { j["meshes"][0]["primitives"][0]["indices"] = 0.5; })},
        {"64 nodes each naming the next twice", edited([](auto& j) {
             j["nodes"] = nlohmann::json::array();
             // There is no cycle here, but each level doubles the visits: a plain walk would reach
             // node 1 twice, node 2 four times and node 63 2^63 times. It has to be refused
             // without walking it all.
             for (int i = 0; i < 63; ++i) j["nodes"].push_back({{"children", {i + 1, i + 1}}});
             j["nodes"].push_back({{"mesh", 0}});
         })},
        {"node with two parents", edited([](auto& j) {
             // Both roots name node 0, so it is reached twice without any cycle. This is the
             // smallest form of the case above, cheap to walk but still refused.
             j["scenes"][0]["nodes"] = {1, 2};
             j["nodes"] = {{{"mesh", 0}}, {{"children", {0}}}, {{"children", {0}}}};
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MeshData m;
        std::string error;
        // Parses from memory; the folder is passed only so that buffer URIs have something to
        // resolve against.
        EXPECT_FALSE(parseGltf(c.bytes(), dir / "models", m, error));
        EXPECT_FALSE(error.empty());
        // A refusal must not leave a half-read mesh behind, even when the fault is found late.
        EXPECT_TRUE(m.vertices.empty());
    }
}

// The triangle twice: the first node with its red material, a second node (one up) with a glowing,
// textured material; UVs for both.
nlohmann::json twoMaterialModel(const TriangleModel& model) {
    nlohmann::json j = model.json;
    j["buffers"][0]["uri"] = "data:application/octet-stream;base64," + base64(model.bin);
    // Both nodes have to be listed as roots, since the second is nobody's child.
    j["scenes"][0]["nodes"] = {0, 1};
    j["nodes"].push_back({{"mesh", 1}, {"translation", {0, 3, 0}}});
    // A copy of the first primitive, so both meshes read the same accessors and differ only in the
    // material set next. Index 1 is the material appended below.
    nlohmann::json prim = j["meshes"][0]["primitives"][0];
    prim["material"] = 1;
    // The explicit array call keeps this a list of one primitive; braces round a single JSON value
    // can be taken as a plain copy of it.
    j["meshes"].push_back({{"primitives", nlohmann::json::array({prim})}});
    j["materials"].push_back({{"emissiveFactor", {0, 0.5, 1}},
                              {"pbrMetallicRoughness", {{"baseColorFactor", {0.5, 0.5, 0.5, 1}},
                                                        {"baseColorTexture", {{"index", 0}}}}}});
    j["textures"] = {{{"source", 0}}};
    j["images"] = {{{"uri", "skins/paint.png"}}};
    return j;
}

TEST_F(GltfFiles, MaterialsGiveColourGlowAndOneTexture) {
    TriangleModel model;
    fs::create_directories(dir / "models/skins");
    // Three letters are enough because reading the model only records the picture's path and does
    // not decode it.
    write("models/skins/paint.png", "png");
    write("models/two.gltf", twoMaterialModel(model).dump());
    MeshData m;
    std::string error;
    ASSERT_TRUE(loadGltf(dir / "models/two.gltf", m, error)) << error;
    // Both nodes are merged into one mesh: vertices 0 to 2 come from the first, 3 to 5 from the
    // second. Colour and glow are stored per vertex, so the two materials can share it.
    ASSERT_EQ(m.vertices.size(), 6u);
    EXPECT_EQ(m.vertices[0].colour, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(m.vertices[0].emissive, glm::vec3(0));
    EXPECT_EQ(m.vertices[3].colour, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(m.vertices[3].emissive, glm::vec3(0, 0.5f, 1));
    // The second copy of vertex 1, which expectTriangle finds at (1, 2, 0) under the first node.
    EXPECT_EQ(m.vertices[4].position, glm::vec3(1, 3, 0));
    EXPECT_EQ(m.texture, "skins/paint.png");

    MeshLibrary lib;
    int id = lib.find("models/two.gltf");
    ASSERT_GE(id, 0);
    ASSERT_GE(lib.meshTexture(id), 0);
    // The mesh keeps the path relative to its model, skins/paint.png; the library puts the model's
    // folder in front to make it relative to the content root.
    EXPECT_EQ(lib.texturePath(lib.meshTexture(id)), "models/skins/paint.png");
    EXPECT_EQ(lib.meshTexture(lib.find("box")), -1);
}

TEST_F(GltfFiles, DamagedMaterialFieldsAreRefusedWhereTheyAre) {
    TriangleModel model;
    fs::create_directories(dir / "models/skins");
    write("models/skins/paint.png", "png");
    // Exists on disk so that the row using it fails for being a second picture, not a missing one.
    write("models/other.png", "png");
    write("secret.png", "png");
    struct Case {
        const char* where;  // what the error must name
        std::function<void(nlohmann::json&)> edit;
    };
    // The return type is spelled out because a lambda would otherwise return a copy, and the edits
    // would be lost.
    auto pbr = [](nlohmann::json& j) -> nlohmann::json& { return j["materials"][1]["pbrMetallicRoughness"]; };
    // The colour rows cover too few components, a string among numbers, and values above 1 or
    // below 0. The colon after pbrMetallicRoughness demands that the error names that object
    // itself, not a field inside it.
    const Case cases[] = {
        {"materials[1].pbrMetallicRoughness.baseColorFactor", [&](auto& j) { pbr(j)["baseColorFactor"] = {1, 0, 0}; }},
        {"materials[1].pbrMetallicRoughness.baseColorFactor", [&](auto& j) { pbr(j)["baseColorFactor"] = {1, 0, 0, "1"}; }},
        {"materials[1].pbrMetallicRoughness.baseColorFactor", [&](auto& j) { pbr(j)["baseColorFactor"] = {2, 0, 0, 1}; }},
        {"materials[1].emissiveFactor", [](auto& j) { j["materials"][1]["emissiveFactor"] = {0, -1, 0}; }},
        {"materials[1].emissiveFactor", [](auto& j) { j["materials"][1]["emissiveFactor"] = "bright"; }},
        {"materials[1].pbrMetallicRoughness:", [&](auto& j) { pbr(j) = 7; }},
        {"meshes[1].primitives[0].material", [](auto& j) { j["meshes"][1]["primitives"][0]["material"] = 5; }},
        {"meshes[1].primitives[0].material", [](auto& j) { j["meshes"][1]["primitives"][0]["material"] = -1; }},
        {"baseColorTexture: needs an index", [&](auto& j) { pbr(j)["baseColorTexture"] = nlohmann::json::object(); }},
        {"baseColorTexture.index", [&](auto& j) { pbr(j)["baseColorTexture"]["index"] = 3; }},
        {"baseColorTexture.texCoord", [&](auto& j) { pbr(j)["baseColorTexture"]["texCoord"] = 1; }},
        {"textures[0].source", [](auto& j) { j["textures"][0]["source"] = 4; }},
        {"textures[0]: needs a source", [](auto& j) { j["textures"][0].erase("source"); }},
        {"images[0]: needs the URI", [](auto& j) { j["images"][0] = {{"bufferView", 0}, {"mimeType", "image/png"}}; }},
        {"images[0] URI '../../secret.png' leaves", [](auto& j) { j["images"][0]["uri"] = "../../secret.png"; }},
        {"images[0] URI '/etc/hostname' must be a file beside", [](auto& j) { j["images"][0]["uri"] = "/etc/hostname"; }},
        {"images[0]: the model already draws with 'other.png'", [&](auto& j) {
             // Adds image 1 and texture 1 and gives them to material 0, while material 1 keeps
             // paint.png. The first node is read first, so other.png is already in use when
             // images[0] turns up, and the error names the later one.
             j["images"].push_back({{"uri", "other.png"}});
             j["textures"].push_back({{"source", 1}});
             j["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 1}};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // A fresh model for each row, so damage does not pile up from one to the next.
        nlohmann::json j = twoMaterialModel(model);
        c.edit(j);
        write("models/damaged.gltf", j.dump());
        MeshData m;
        std::string error;
        EXPECT_FALSE(loadGltf(dir / "models/damaged.gltf", m, error));
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
        // Searching backwards from position 0 can match only at the very start, so the message has
        // to begin with the file name.
        EXPECT_EQ(error.rfind("damaged.gltf: ", 0), 0u) << error;
        EXPECT_TRUE(m.vertices.empty());
    }
}

TEST_F(GltfFiles, LibraryLogsBadMeshNamesOnceAndDrawsNothing) {
    write("models/bad.glb", "glTF garbage");
    MeshLibrary lib;
    EXPECT_EQ(lib.find("models/bad.glb"), -1);
    // The failure is remembered: a second lookup gives -1 again without another warning, as the
    // count of 1 below checks.
    EXPECT_EQ(lib.find("models/bad.glb"), -1);
    EXPECT_EQ(lib.find("models/missing.glb"), -1);
    EXPECT_EQ(lib.find("../../etc/passwd"), -1);
    EXPECT_EQ(logs.count(LogLevel::Warning, "bad.glb"), 1);
    EXPECT_EQ(logs.count(LogLevel::Warning, "missing.glb"), 1);
    EXPECT_EQ(logs.count(LogLevel::Warning, "leaves the content root"), 1);
}

TEST_F(GltfFiles, ContentPathsStayUnderTheRoot) {
    write("models/ok.bin", "x");
    fs::path out;
    EXPECT_TRUE(resolveContentFile("models/ok.bin", out));
    // Dots in a path are not refused as such; what counts is where it ends up, here back inside
    // the root.
    EXPECT_TRUE(resolveContentFile("models/../models/ok.bin", out));
    EXPECT_FALSE(resolveContentFile("/etc/hostname", out));
    EXPECT_FALSE(resolveContentFile("../outside.bin", out));
    EXPECT_FALSE(resolveContentFile("models/absent.bin", out));
    EXPECT_FALSE(resolveContentFile("", out));
}

}  // namespace
}  // namespace ir
