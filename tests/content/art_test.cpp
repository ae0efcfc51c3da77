// The generated art: tools/art writes the committed models and textures, the same bytes on every
// run; every model loads and every model and texture is used by some scene or template.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/render/gltf.h"
#include "platform/scene/scene.h"

namespace ir::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string instead of an error, so a missing file shows
// up in the comparisons below as a difference from the expected bytes.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every file under `dir`, relative to it.
std::vector<std::string> filesUnder(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir).generic_string());
    // Directory iteration has no fixed order; sorting lets two listings be compared with ==.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(GeneratedArt, TheGeneratorWritesTheCommittedFilesTheSameTwice) {
    // The process id keeps runs in progress at the same time apart; the removal below clears what
    // an earlier process with the same id may have left.
    fs::path tmp = fs::temp_directory_path() / ("ironshift-art-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    const std::string gen = std::string("python3 ") + IRONSHIFT_SOURCE_DIR + "/tools/art/make_art.py --out ";
    ASSERT_EQ(std::system((gen + (tmp / "a").string()).c_str()), 0);
    ASSERT_EQ(std::system((gen + (tmp / "b").string()).c_str()), 0);
    std::vector<std::string> written = filesUnder(tmp / "a");
    ASSERT_FALSE(written.empty());
    // Comparing the lists first catches a file that only the second run wrote, which the loop over
    // the first run's files would miss.
    EXPECT_EQ(filesUnder(tmp / "b"), written);
    for (const std::string& rel : written) {
        SCOPED_TRACE(rel);
        std::string bytes = readAll(tmp / "a" / rel);
        EXPECT_EQ(readAll(tmp / "b" / rel), bytes);
        // This goes from generated to committed only: a committed file that the generator does not
        // write goes unnoticed here.
        EXPECT_EQ(readAll(contentRoot() / rel), bytes) << "regenerate with python3 tools/art/make_art.py";
    }
    fs::remove_all(tmp);
}

TEST(GeneratedArt, EveryModelLoadsAndSomeContentUsesItAndItsTexture) {
    std::string content;  // every scene and template, to look names up in
    for (const char* dir : {"scenes", "templates"})
        for (auto& e : fs::recursive_directory_iterator(contentRoot() / dir))
            if (e.path().extension() == ".json") content += readAll(e.path());
    // The quotes on both sides make the whole JSON string match, so "old/models/car.glb" does not
    // count as a use of models/car.glb.
    auto used = [&](const std::string& rel) { return content.find("\"" + rel + "\"") != std::string::npos; };
    int models = 0;
    for (const std::string& rel : filesUnder(contentRoot() / "models")) {
        SCOPED_TRACE(rel);
        if (fs::path(rel).extension() != ".glb") continue;
        ++models;
        MeshData m;
        std::string error;
        EXPECT_TRUE(loadGltf(contentRoot() / "models" / rel, m, error)) << error;
        EXPECT_GT(m.indices.size(), 0u);
        EXPECT_TRUE(used("models/" + rel)) << "no scene or template draws it";
        // A model without a texture of its own passes; otherwise the name is resolved against the
        // models folder.
        if (!m.texture.empty()) {
            EXPECT_TRUE(fs::is_regular_file(contentRoot() / "models" / m.texture));
        }
    }
    // Without this, a folder holding no .glb files would pass, as the loop would have checked
    // nothing.
    EXPECT_GT(models, 0);
    if (!fs::is_directory(contentRoot() / "textures")) return;
    for (const std::string& rel : filesUnder(contentRoot() / "textures")) {
        SCOPED_TRACE(rel);
        EXPECT_TRUE(used("textures/" + rel)) << "no scene or template draws it";
    }
}

}  // namespace
}  // namespace ir::test
