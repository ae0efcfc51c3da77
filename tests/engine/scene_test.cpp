// Scene files: building with references and template instances, located errors, switching
// scenes at the end of the frame, survivors, background loading.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <tuple>

#include "platform/scene/scene.h"
#include "tests/engine/probe.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {
namespace fs = std::filesystem;

// Asks for a scene change in its first update, and notes whether the old scene is still there.
struct Loader : Behaviour {
    // The reflect body is empty, so no scene file can set a field here. The test adds the
    // component in code, to an object of the scene that is about to be replaced.
    IR_COMPONENT(Loader)
public:
    static void reflect(Reflector<Loader>&) {}
    void update() override {
        // The request is made once, since done turns true in the same update. A second request in
        // a later frame would ask for B again.
        if (!done) scenes(world())->loadScene("B");
        done = true;
        // Looked up after the request, in the same update. If loadScene replaced the scene on the
        // spot, InA would already be gone and this would read false.
        oldSceneSeenInFrame = world().find("InA") != nullptr;
    }
    bool done = false;
    // Outlives the loader, which goes with its scene.
    static inline bool oldSceneSeenInFrame = false;
};

// Gives each test a scratch content folder, two templates, three scene files and a SceneManager
// inside the world. Scene A covers the reference forms, B is the plain target of switches, and
// Broken is listed but cannot be built.
class Scenes : public WorldTest {
protected:
    Scenes() {
        registerClass<Probe>();
        // The journal is a function static that lives as long as the process, so entries from an
        // earlier test would otherwise still be in it.
        journal().clear();
        // The process id keeps test processes running at the same time out of each other's
        // folders; within one process the folder is wiped before each use.
        root = fs::temp_directory_path() / ("ironshift-scenes-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
        setContentRoot(root);
        // The world takes ownership of the manager. mgr only borrows it and must not be deleted
        // here.
        mgr = &world.addSubsystem(std::make_unique<SceneManager>(world));
        // "@r/Half" is an id followed by a child's name, so the reference still holds when an
        // instance renames the root, as scene A does with MyPair.
        write("templates/pair.json", R"({"objects": [{"id": "r", "name": "Pair",
            "components": [{"type": "Probe", "label": "pair", "other": "@r/Half"}],
            "children": [{"name": "Half"}]}]})");
        // InA refers to "@p" before p appears in the file, so references cannot be resolved in
        // reading order. The "set" entry changes ticks on this one instance, from the default 0 to
        // 7.
        write("scenes/A.json", R"({"objects": [{"id": "a", "name": "InA",
            "components": [{"type": "Probe", "label": "a", "other": "@p"}]},
            {"template": "pair", "id": "p", "name": "MyPair", "position": [1, 0, 0],
             "set": {"Probe/ticks": 7}}, {"template": "uses_outer"}]})");
        // No object in this template has the id "a", so the reference can only be met by the scene
        // that instances it.
        write("templates/uses_outer.json", R"({"objects": [{"name": "Inner",
            "components": [{"type": "Probe", "label": "inner", "other": "@a"}]}]})");
        write("scenes/B.json", R"({"objects": [{"name": "InB"}]})");
        write("scenes/Broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "ticks": "seven"}]}]})");
        // The order counts: loadSceneAsync(1) in a later test means B. Broken is listed so that
        // its load fails on the file's contents and not on an unknown name.
        mgr->setBuildList({{"A", "scenes/A.json"}, {"B", "scenes/B.json"}, {"Broken", "scenes/Broken.json"}});
    }
    ~Scenes() override {
        setContentRoot({});
        fs::remove_all(root);
    }
    // The temporary stream closes at the end of the statement, so the whole text is on disk before
    // anything loads it. The folder must already exist.
    void write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    fs::path root;
    SceneManager* mgr;
};

TEST_F(Scenes, BuildsObjectsReferencesAndTemplateInstances) {
    ASSERT_TRUE(mgr->loadSceneNow("A"));
    EXPECT_EQ(mgr->activeSceneName(), "A");
    Object* a = world.find("InA");
    Object* pair = world.find("MyPair");
    ASSERT_TRUE(a && pair);
    EXPECT_EQ(a->getComponent<Probe>()->other.get(), pair);
    auto* pp = pair->getComponent<Probe>();
    EXPECT_EQ(pp->ticks, 7);
    // The reference must lead to the Half under this very instance.
    EXPECT_EQ(pp->other.get(), &pair->transform().child(0).object());
    EXPECT_EQ(pair->transform().position(), glm::vec3(1, 0, 0));
    // An instance's own ids come first; others resolve in the scene that instances it.
    EXPECT_EQ(world.find("Inner")->getComponent<Probe>()->other.get(), a);
    EXPECT_EQ(events.texts("scene"), (std::vector<std::string>{"A"}));
}

TEST_F(Scenes, BadDataIsReportedWithFileObjectAndFieldAndRefused) {
    auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The value is spliced in as raw JSON, without quotes, so a case can put a number, an array or
    // broken text there.
    auto probeTicks = [](const std::string& value) {
        return R"({"objects": [{"name": "X", "components": [{"type": "Probe", "ticks": )" + value + "}]}]}";
    };
    struct Case {
        std::string json;
        const char* expected;
    } cases[] = {
        {R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})", "f.json: /X: unknown component 'Nope'"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "colour": 1}]}]})", "/X (Probe): unknown field 'colour'"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "ticks": 1.5}]}]})", "/X (Probe): ticks: expected int"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "other": "@ghost"}]}]})", "no object has id 'ghost'"},
        {R"({"objects": [{"name": "X", "positon": [0, 0, 0]}]})", "unknown key 'positon'"},
        {R"({"objects": [{"template": "missing"}]})", "template 'missing' not found"},
        {R"({"objects": [{"template": "../../etc/passwd"}]})", "template '../../etc/passwd' not found"},
        {R"({"objects": [{"id": "d", "name": "A"}, {"id": "d", "name": "B"}]})", "id 'd' is used twice"},
        {R"({"objects": [{"name": "X", "active": false, "buildIf": {"level": 1}}]})", "buildIf: only on a template instance"},
        {R"({"objects": [{"template": "pair", "buildIf": {"level": 1}}]})", "buildIf: only on a template instance"},
        {R"({"objects": [{"template": "pair", "active": false, "buildIf": {"level": "1"}}]})", "buildIf: expected"},
        {R"({"objects": [{"template": "pair", "id": "q", "active": false, "buildIf": {"level": 1}},
            {"name": "X", "components": [{"type": "Probe", "other": "@q/Half"}]}]})", "'q' is built only by choice"},
        {R"({"objects": [)", "not valid JSON"},
        // Nesting is limited before anything walks the value; a value quoted in a message is cut
        // short however deep it is; brackets inside a text do not nest.
        {probeTicks(nested(50000)), "nested deeper than 256 levels"},
        {probeTicks(nested(200)), "ticks: expected int, got array [[[[[[[["},
        {R"({"objects": [{"name": "X", "tag": ")" + std::string(300, '[') + R"(", "positon": 1}]})", "unknown key 'positon'"},
    };
    // Each case must throw, name the fault in a short message and leave the object count as it
    // was, even where an earlier object in the same text was fine, as with the first "d".
    for (auto& c : cases) {
        size_t before = world.objectCount();
        try {
            // The text comes from memory; "f.json" only serves as the file name in messages.
            // Unlike loadSceneNow, which returns false, this call throws.
            mgr->buildFromText(c.json, "f.json");
            ADD_FAILURE() << "accepted: " << c.json.substr(0, 200);
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
            // The array nested 200 deep is 400 characters of brackets, so quoting it whole would
            // break this limit. With the 5 levels around it, it nests 205 deep, under the 256
            // allowed, and so reaches the type check.
            EXPECT_LT(std::string(e.what()).size(), 300u) << "a message quotes the file at length";
        }
        EXPECT_EQ(world.objectCount(), before) << c.json.substr(0, 200);
    }
    EXPECT_TRUE(logs.contains("template name '../../etc/passwd' is not allowed"));
}

TEST_F(Scenes, SwitchHappensAtEndOfFrameKeepsSurvivorsAndBrokenFilesKeepTheScene) {
    mgr->loadSceneNow("A");
    auto& keeper = world.createObject("Keeper");
    world.surviveSceneChange(keeper);
    // A handle reads as empty once its object is destroyed, which the check after the switch
    // relies on; a raw pointer would dangle.
    Handle<Object> inA(world.find("InA"));
    world.find("InA")->addComponent<Loader>();
    step();  // Start
    step();
    EXPECT_TRUE(Loader::oldSceneSeenInFrame);  // the old scene lived through the frame
    EXPECT_FALSE(inA);
    EXPECT_EQ(mgr->activeSceneName(), "B");
    EXPECT_NE(world.find("InB"), nullptr);
    EXPECT_NE(world.find("Keeper"), nullptr);

    // The failed load returns false and leaves B active with its objects still in the world.
    EXPECT_FALSE(mgr->loadSceneNow("Broken"));
    EXPECT_EQ(mgr->activeSceneName(), "B");
    EXPECT_NE(world.find("InB"), nullptr);
    EXPECT_TRUE(logs.contains("scenes/Broken.json: /X (Probe): ticks"));
    // The unknown name is logged during the call itself; no frame has to pass first.
    mgr->loadScene("Nowhere");
    EXPECT_TRUE(logs.contains("'Nowhere' is not in the build list"));
}

TEST_F(Scenes, BackgroundLoadReportsProgressAndSwitchesWhenReady) {
    mgr->loadSceneNow("A");
    auto op = mgr->loadSceneAsync(1);
    // No frame has run since the request, so the operation cannot have finished and the old scene
    // must still be there.
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(world.find("InA"), nullptr);
    // The parse runs on another thread: give it wall-clock time between frames.
    for (int i = 0; i < 2000 && !op->isDone(); ++i) {
        // Frames have to keep running for the switch to take place. With a sleep of at least 1 ms
        // per round, the loop gives up after 2 seconds or more instead of hanging.
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(mgr->activeSceneName(), "B");
    EXPECT_EQ(world.find("InA"), nullptr);
}

// A scene load builds a "buildIf" instance only when the game's choice matches; an unchosen one
// is an empty stand-in that keeps its name, placement and id. Checking a file builds them all.
TEST_F(Scenes, ChoicesBuildOnlyTheChosenInstance) {
    write("scenes/V.json", R"({"objects": [{"name": "Variants", "children": [
        {"template": "pair", "id": "v0", "name": "V0", "active": false, "position": [2, 0, 0],
         "buildIf": {"level": 0}, "set": {"Probe/ticks": 3}},
        {"template": "pair", "id": "v1", "name": "V1", "active": false, "buildIf": {"level": 1},
         "set": {"Probe/ticks": 4}}]},
        {"name": "Picker", "components": [{"type": "Probe", "label": "picker", "other": "@v0"}]}]})");
    mgr->setBuildList({{"V", "scenes/V.json"}});
    // With level 1, v0 wants 0 and is left out while v1 wants 1 and is built. Where nothing
    // answers for "level", because there is no source or it knows only "mode", both are built.
    struct Case {
        const char* label;
        SceneBuilder::ChoiceSource choices;
        bool built0, built1;
    } cases[] = {
        {"no choices", nullptr, true, true},
        {"level 1", [](std::string_view c) { return c == "level" ? std::optional<int>(1) : std::nullopt; }, false, true},
        {"another choice", [](std::string_view c) { return c == "mode" ? std::optional<int>(1) : std::nullopt; }, true, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Set before the load, because the choices are consulted while the scene is being built.
        mgr->setChoices(c.choices);
        ASSERT_TRUE(mgr->loadSceneNow("V"));
        Object& variants = *world.find("Variants");
        Object& v0 = variants.transform().child(0).object();
        Object& v1 = variants.transform().child(1).object();
        EXPECT_EQ(v0.name(), "V0");
        EXPECT_FALSE(v0.activeSelf());
        EXPECT_EQ(v0.transform().position(), glm::vec3(2, 0, 0));
        EXPECT_EQ(world.find("Picker")->getComponent<Probe>()->other.get(), &v0);
        for (auto [o, built, ticks] : {std::tuple{&v0, c.built0, 3}, std::tuple{&v1, c.built1, 4}}) {
            auto* probe = o->getComponent<Probe>();
            EXPECT_EQ(probe != nullptr, built) << o->name();
            EXPECT_EQ(o->transform().childCount(), built ? 1 : 0) << o->name();
            if (probe) {
                EXPECT_EQ(probe->ticks, ticks);
            }
        }
    }
    EXPECT_TRUE(mgr->check(root / "scenes/V.json").empty());
}

TEST_F(Scenes, TemplatesStayOutOfTheSceneAndSpawnCopies) {
    Object* t = mgr->findTemplate("pair");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(world.find("Pair"), nullptr);
    EXPECT_EQ(mgr->findTemplate("pair"), t);
    // glm's quaternion constructor takes w first, so this is the identity rotation.
    Object& copy = Instantiate(*t, {0, 5, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(world.find("Pair"), &copy);
    // The copy's reference must point at its own child, not at the child of the template it was
    // copied from.
    EXPECT_EQ(copy.getComponent<Probe>()->other.get(), &copy.transform().child(0).object());
    // The copy was never marked to survive, so it goes with the scene change.
    mgr->loadSceneNow("B");
    EXPECT_EQ(world.find("Pair"), nullptr);
    EXPECT_EQ(mgr->findTemplate("pair"), t);  // templates outlive scenes
}

}  // namespace
}  // namespace ir::test
