// Faults the fuzz targets found, each pinned by the smallest case that shows it (the inputs
// themselves stay in tests/fuzz/corpus and are replayed by the fuzz_corpus_* tests).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/anim/anim.h"
#include "platform/scene/scene.h"

namespace ir::reliability {
namespace {

// A number too large for a double is valid JSON syntax but not a value: the animation loaders
// refused it with the JSON library's own range error instead of their located LoadError.
TEST(FuzzFindings, AnimationFilesWithANumberOutOfRangeAreRefusedWithALoadError) {
    EXPECT_THROW(AnimatorController::fromText(R"({"parameters": [], "layers": 1e999})", "big.controller.json"),
                 LoadError);
    const auto dir = std::filesystem::temp_directory_path() / ("ironshift-big-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "big.clip.json") << R"({"length": 21e2441, "tracks": []})";
    EXPECT_THROW(AnimClip::load((dir / "big.clip.json").string()), LoadError);
    std::ofstream(dir / "big.controller.json") << R"({"layers": [{"states": [{"speed": -8E5999}]}]})";
    EXPECT_THROW(AnimatorController::load((dir / "big.controller.json").string()), LoadError);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ir::reliability
