// Animation assets: located load errors for broken controllers and clips, a scene that names a
// broken controller is refused, and a track path that names no object is reported at binding.
#include <gtest/gtest.h>

#include "platform/anim/register.h"
#include "platform/scene/scene.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

// Feeds broken controllers, clips and scenes to the loaders and checks that each refusal says
// where the mistake is. Controllers are loaded from files through loadError, which turns the
// exception into its text, or parsed from inline JSON; the scene tests build a door through a
// SceneManager and look at the exception or the log. The last test covers the milder case, where a
// track finds no target and the scene still runs.
std::string loadError(const std::string& path) {
    try {
        AnimatorController::load(path);
    } catch (const LoadError& e) {
        return e.what();
    }
    // The empty string stands for a load that succeeded, so callers must check for it before
    // searching the text.
    return "";
}

TEST(AnimAssets, BrokenControllersGiveLocatedErrors) {
    struct Case {
        const char* file;
        // Each error has to carry the file, the entry inside it and the cause. For the missing
        // clip that means both the controller's clips[0] and the clip file it names.
        std::vector<const char*> fragments;
    } cases[] = {
        {"test-assets/anim/missing_state.controller.json",
         {"missing_state.controller.json", "layers[0].transitions[0].to", "unknown state 'Opened'"}},
        {"test-assets/anim/missing_clip.controller.json",
         {"missing_clip.controller.json", "clips[0]", "no_such.clip.json", "cannot open"}},
        {"test-assets/anim/absent.controller.json", {"absent.controller.json", "cannot open"}},
    };
    for (const Case& c : cases) {
        std::string err = loadError(c.file);
        // Without this stop, a file that loaded would show up only as several confusing fragment
        // mismatches.
        ASSERT_FALSE(err.empty()) << c.file;
        for (const char* f : c.fragments) EXPECT_NE(err.find(f), std::string::npos) << err;
    }
}

TEST(AnimAssets, InlineMistakesNameTheirEntry) {
    // Each text holds one mistake. The float condition on F lacks a mode, which is an error for a
    // float, and the position key [0, [0,0]] has two numbers instead of three, so the path ends in
    // [1], the value half of the key.
    struct Case {
        const char* text;
        const char* fragment;
    } cases[] = {
        {R"({ "layers": [ { "states": [ { "name": "A", "clip": "Nope" } ] } ] })",
         "layers[0].states[0].clip: unknown clip 'Nope'"},
        {R"({ "layers": [ { "states": [ { "name": "A" } ],
              "transitions": [ { "from": "A", "to": "A", "conditions": [ { "param": "X" } ] } ] } ] })",
         "layers[0].transitions[0].conditions[0].param: unknown parameter 'X'"},
        {R"({ "parameters": [ { "name": "F", "type": "float" } ],
              "layers": [ { "states": [ { "name": "A" } ],
              "transitions": [ { "from": "A", "to": "A", "conditions": [ { "param": "F" } ] } ] } ] })",
         "conditions[0].mode"},
        {R"({ "clips": [ { "name": "C", "tracks": [ { "property": "colour", "keys": [[0, [0,0,0]]] } ] } ],
              "layers": [ { "states": [ { "name": "A" } ] } ] })",
         "tracks[0].property: unknown property 'colour'"},
        {R"({ "clips": [ { "name": "C", "tracks": [ { "property": "position", "keys": [[0, [0,0]]] } ] } ],
              "layers": [ { "states": [ { "name": "A" } ] } ] })",
         "tracks[0].keys[0][1]"},
        {R"({ "layers": [] })", "layers: a controller needs at least one layer"},
        {R"({ "layers": [ { "states": [ { "name": "A" } ] } ], "extra": 1 })", "extra: unknown entry"},
        {"{ not json", "not valid JSON"},
    };
    for (const Case& c : cases) {
        try {
            AnimatorController::fromText(c.text, "bad.controller.json");
            // ADD_FAILURE does not end the test, so the remaining texts are still tried after one
            // is wrongly accepted.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const LoadError& e) {
            std::string what = e.what();
            // Inline text has no file of its own; the name given to fromText must appear in the
            // message instead.
            EXPECT_NE(what.find("bad.controller.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.fragment), std::string::npos) << what;
        }
    }
}

class AnimSceneTest : public WorldTest {
protected:
    AnimSceneTest() {
        // Installed before any scene is built, because the scenes below name Animator as a
        // component type.
        installAnim(world);
        manager = &world.addSubsystem(std::make_unique<SceneManager>(world));
    }
    // Borrowed: the world takes ownership of the manager through the unique_ptr.
    SceneManager* manager;
};

TEST_F(AnimSceneTest, SceneNamingABrokenControllerIsRefusedWithTheLocation) {
    const char* scene = R"({ "objects": [ { "id": "d", "name": "Door", "components": [
        { "type": "Animator", "controller": "test-assets/anim/missing_state.controller.json" } ] } ] })";
    try {
        manager->buildFromText(scene, "doors.json");
        ADD_FAILURE() << "scene accepted";
    } catch (const LoadError& e) {
        std::string what = e.what();
        // The scene's name and the controller's own cause must both survive, so that the reader
        // can follow the error from one file to the other.
        EXPECT_NE(what.find("doors.json"), std::string::npos) << what;
        EXPECT_NE(what.find("unknown state 'Opened'"), std::string::npos) << what;
    }
}

TEST_F(AnimSceneTest, SceneWithAControllerAnimatesAndAMissingTrackPathIsReported) {
    const char* scene = R"({ "objects": [ { "id": "d", "name": "Door", "components": [
        { "type": "Animator", "controller": "test-assets/anim/door.controller.json" } ] } ] })";
    auto roots = manager->buildFromText(scene, "doors.json");
    // Stops here if nothing was built, since the next line indexes the first root.
    ASSERT_EQ(roots.size(), 1u);
    auto* anim = roots[0]->getComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    anim->setTrigger("OpenDoor");
    step(5);
    // The state machine moves on by its trigger even though the clips have nothing to write to.
    EXPECT_EQ(anim->currentStateName(), "Open");
    // The door has no "Leaf" child: each clip's track is reported once, nothing is written.
    EXPECT_EQ(logs.count(LogLevel::Error, "no object at path 'Leaf'"), 3);
    // Five more frames must not raise the count: the path is reported when it is bound, not on
    // each evaluation.
    step(5);
    EXPECT_EQ(logs.count(LogLevel::Error, "no object at path 'Leaf'"), 3);
}

}  // namespace
}  // namespace ir::test
