// `ironshift --check`: the real content passes; the level rules of the gameplay scene (a level
// root for every index, each with its record, objectives, vehicles and transporter), the menu's
// sizes and showcase triggers, unset references, and files the game cannot load (sounds, models,
// pictures) fail with file, object path and field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <sys/wait.h>

#include "app/content_check.h"
#include "platform/scene/scene_builder.h"
#include "tests/content/content_fixture.h"

namespace ir::test {
namespace {

namespace fs = std::filesystem;

// Runs the executable; returns its exit status, with stdout and stderr in `out`.
int runGame(const std::string& env, const std::string& args, std::string& out) {
    // The assignment in front of the command sets the variable for that one process, so the test's
    // own environment stays as it is. The redirection puts errors and normal output into the one
    // pipe that is read here.
    std::string cmd = env + " " + std::string(IRONSHIFT_EXE) + " " + args + " 2>&1";
    // The deleter closes the pipe if appending to the output throws. On the normal path the
    // pointer is released further down, because the exit status is the return value of pclose and
    // the pipe may be closed only once.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    std::array<char, 512> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p.get())) out.append(buf.data(), n);
    int status = pclose(p.release());
    // A command that did not exit normally gives -1, which cannot be mistaken for an exit code, as
    // those run from 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Json readJson(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return Json::parse(ss.str());
}

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before the caller goes on to start the game on it.
void writeJson(const fs::path& file, const Json& j) { std::ofstream(file) << j.dump(1); }

// Calls fn on every component entry of `type` in a scene's objects, children included.
void forEachComponent(Json& objects, const std::string& type, const std::function<void(Json&)>& fn) {
    // Entries are passed by reference into the caller's JSON, so whatever fn changes is changed in
    // the scene itself. An object without components is still searched for children.
    for (Json& o : objects) {
        if (o.contains("components"))
            for (Json& c : o["components"])
                if (c.value("type", "") == type) fn(c);
        if (o.contains("children")) forEachComponent(o["children"], type, fn);
    }
}

// A copy of the content folder to break things in.
class ContentCopy : public ContentTest {
protected:
    // The copy is made anew for each test. Its name joins the process id and the test's name, so
    // tests running in separate processes do not break each other's files.
    ContentCopy() {
        copy = fs::temp_directory_path() / ("ironshift-content-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A leftover folder has to go first: without an overwrite option, fs::copy fails on files
        // that already exist.
        fs::remove_all(copy);
        fs::copy(contentRoot(), copy, fs::copy_options::recursive);
    }
    ~ContentCopy() override { fs::remove_all(copy); }
    fs::path copy;
};

// The same content goes through the check twice: called directly, where a failure prints the list
// of errors, and through the executable, where the exit status must be 0 and the summary must be
// printed.
TEST_F(ContentTest, RealContentPassesTheCheck) {
    ASSERT_TRUE(loaded);
    auto errors = ironshift::checkGameContent(sm->buildList());
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    std::string out;
    EXPECT_EQ(runGame("IRONSHIFT_CONTENT=" + contentRoot().string(), "--check", out), 0) << out;
    EXPECT_NE(out.find("content check:"), std::string::npos) << out;
}

// Covers two ways for a reference to be unset: rewardTxt is missing from its component altogether,
// while car_cam is present but null. Both are broken before a single run, so the check must carry
// on past the first faulty scene to report the second.
TEST_F(ContentCopy, UnsetReferencesFailWithFileObjectPathAndField) {
    Json menu = readJson(copy / "scenes/MainMenu.json");
    forEachComponent(menu["objects"], "MainMenu", [](Json& c) { c.erase("rewardTxt"); });
    writeJson(copy / "scenes/MainMenu.json", menu);
    Json game = readJson(copy / "scenes/GamePlay.json");
    int directors = 0;
    forEachComponent(game["objects"], "GameManager", [&](Json& c) {
        c["car_cam"] = nullptr;
        ++directors;
    });
    // If no director were found, nothing would have been damaged and the expectations below would
    // fail for a misleading reason.
    ASSERT_EQ(directors, 1);
    writeJson(copy / "scenes/GamePlay.json", game);

    std::string out;
    EXPECT_NE(runGame("IRONSHIFT_CONTENT=" + copy.string(), "--check", out), 0) << out;
    EXPECT_NE(out.find("error: scenes/MainMenu.json: /MainMenu (MainMenu): rewardTxt: not set"), std::string::npos)
        << out;
    // The director's path is left open: any path without spaces is accepted, so moving the object
    // within the scene does not break the test.
    EXPECT_TRUE(std::regex_search(out, std::regex("error: scenes/GamePlay\\.json: /[^ ]+ \\(GameManager\\): car_cam: not set")))
        << out;
}

TEST_F(ContentCopy, AReferenceToNothingIsALoadErrorOfTheCheck) {
    Json menu = readJson(copy / "scenes/MainMenu.json");
    // Entry 3 now has the form of a reference but an id that no button carries. The error must
    // name the field that holds it, not just the scene.
    forEachComponent(menu["objects"], "MainMenu", [](Json& c) { c["levelBtns"][3] = "@noSuchButton"; });
    writeJson(copy / "scenes/MainMenu.json", menu);
    std::string out;
    EXPECT_NE(runGame("IRONSHIFT_CONTENT=" + copy.string(), "--check", out), 0) << out;
    EXPECT_NE(out.find("scenes/MainMenu.json: /MainMenu (MainMenu): levelBtns"), std::string::npos) << out;
}

// Content that cannot play: every file the game would load is loaded by the check with the same
// rules, and the build list and level records keep what the game relies on.
TEST_F(ContentCopy, FilesTheGameCannotLoadAndListsItCannotUseFailTheCheck) {
    const fs::path corpus = fs::path(IRONSHIFT_SOURCE_DIR) / "tests/fuzz/corpus/gltf_model";
    // Returns the damage as a function to be run later, so the model name is captured by value.
    // The bad model takes the place of turret_base.glb, which is why the expected messages name
    // that file and not the one from the corpus.
    auto useModel = [&](const char* model) {
        return [this, corpus, model] {
            fs::copy_file(corpus / model, copy / "models/turret_base.glb", fs::copy_options::overwrite_existing);
        };
    };
    // Reads, edits and writes back the build list, so each case states only its change.
    auto editBuild = [this](const std::function<void(Json&)>& edit) {
        Json build = readJson(copy / "build.json");
        edit(build);
        writeJson(copy / "build.json", build);
    };
    // A damaged picture: the real file with its pixel data cut off halfway.
    auto cutInHalf = [this](const char* picture) {
        return [this, picture] {
            std::ifstream in(copy / picture, std::ios::binary);
            // The whole picture is read into memory before the same path is opened for writing,
            // since that truncates the file. The first half keeps the start of the file intact, so
            // the picture fails on decoding and not on being absent.
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream(copy / picture, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
        };
    };
    // `expected` is a part of the output, not a whole line, so a case pins down the file and the
    // reason without fixing the rest of the wording.
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* expected;
    };
    // Building this table damages nothing: each entry holds a function that the loop below calls
    // once the copy has been restored. The functions refer to the helpers above and so must not
    // outlive this test.
    const Case cases[] = {
        {"a sound that is not a WAV", [this] { std::ofstream(copy / "audio/click.wav") << "RIFF but not really"; },
         "audio clip audio/click.wav:"},
        {"a sound that is missing", [this] { fs::remove(copy / "audio/click.wav"); },
         "audio clip audio/click.wav: file not found"},
        {"a model with a stride of 2^63", useModel("crash-stride-2e63.glb"), "mesh 'models/turret_base.glb'"},
        {"a model with a negative stride", useModel("crash-stride-negative.glb"), "mesh 'models/turret_base.glb'"},
        {"a model whose nodes name the next twice", useModel("hang-nodes-named-twice.glb"),
         "mesh 'models/turret_base.glb'"},
        {"an empty build list", [&] { editBuild([](Json& b) { b = Json::array(); }); }, "the build list is empty"},
        {"a scene name twice", [&] { editBuild([](Json& b) { b[1]["name"] = "Splash"; }); },
         "entry 1: the scene name 'Splash' is already entry 0"},
        {"a level without time", [this] {
             // The walk sets levelTime to 0 wherever it sits in the template, so the case does not
             // depend on how the template is nested. It is a std::function because a lambda cannot
             // call itself by its own name; is_structured lets it descend into both arrays and
             // objects.
             Json level = readJson(copy / "templates/levels/level1.json");
             std::function<void(Json&)> zero = [&](Json& j) {
                 if (j.is_object() && j.contains("levelTime")) j["levelTime"] = 0;
                 if (j.is_structured())
                     for (Json& c : j) zero(c);
             };
             zero(level);
             writeJson(copy / "templates/levels/level1.json", level);
         },
         "levelTime: 0.000000; the countdown runs from it"},
        {"a texture cut off halfway", cutInHalf("textures/grass.png"),
         "(MeshRenderer): texture: 'textures/grass.png' cannot be read: it does not decode"},
        {"a sprite that is missing", [this] { fs::remove(copy / "scenes/menu/star.png"); },
         "(Image): sprite: 'scenes/menu/star.png' cannot be read: no such file"},
        {"a model whose own texture is not a picture", [&] {
             // Builds a chain from material to texture 0, to image 0, to painted.png, which lies
             // beside the model. The picture begins with a real PNG signature but has no image
             // after it, so looking at the extension or the first bytes would not be enough. The
             // menu's mesh filters are then pointed at the model so that a scene draws it.
             Json model = readJson(corpus / "seed-embedded.gltf");
             model["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
             model["textures"] = {{{"source", 0}}};
             model["images"] = {{{"uri", "painted.png"}}};
             writeJson(copy / "models/painted.gltf", model);
             std::ofstream(copy / "models/painted.png") << "\x89PNG\r\n\x1a\n and nothing after";
             Json menu = readJson(copy / "scenes/MainMenu.json");
             forEachComponent(menu["objects"], "MeshFilter", [](Json& c) { c["mesh"] = "models/painted.gltf"; });
             writeJson(copy / "scenes/MainMenu.json", menu);
         },
         "(MeshFilter): mesh: the model 'models/painted.gltf' draws with 'models/painted.png', which cannot be read"},
        {"a template no scene uses, drawn with a missing texture", [this] {
             // No scene refers to this template, so the error can only appear if the check goes
             // through the templates themselves and not just what the scenes reach.
             std::ofstream(copy / "templates/unused.json")
                 << R"({"objects": [{"name": "Unused", "components": [{"type": "MeshRenderer", "texture": "textures/none.png"}]}]})";
         },
         "templates/unused.json: /Unused (MeshRenderer): texture: 'textures/none.png' cannot be read"},
        {"a scene nested 50,000 deep", [this] {
             // The brackets balance and the JSON is well formed, so the file can be refused only
             // for its depth: 50,000 levels against a limit of 256.
             std::ofstream(copy / "scenes/Splash.json") << R"({"objects": [{"name": "X", "tag": )"
                                                       << std::string(50000, '[') << std::string(50000, ']') << "}]}";
         },
         "nested deeper than 256 levels"},
    };
    // This second copy lies beside the first, and the fixture's destructor removes only the first,
    // so the test deletes this one itself at the end. The loop uses no ASSERT, which would return
    // early and skip that.
    const fs::path pristine = copy.string() + "-pristine";
    fs::remove_all(pristine);
    fs::copy(copy, pristine, fs::copy_options::recursive);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from undamaged content. Otherwise the click.wav ruined by the first
        // case would still fail the check in the later ones and hide whether their own damage was
        // noticed.
        fs::remove_all(copy);
        fs::copy(pristine, copy, fs::copy_options::recursive);
        c.damage();
        std::string out;
        // Exactly 2 is required, not just any failure, so a crash on a damaged file does not pass
        // for a reported error.
        EXPECT_EQ(runGame("IRONSHIFT_CONTENT=" + copy.string(), "--check", out), 2) << out;
        // The output is cut to 2000 characters in the failure message only; the search covers all
        // of it.
        EXPECT_NE(out.find(c.expected), std::string::npos) << out.substr(0, 2000);
    }
    fs::remove_all(pristine);
}

// A UI shortcut answers only to a control the binding table feeds: a button's must name a
// virtual button, a slider's an axis or slider binding; a misspelt one would leave the control
// deaf to every key and controller.
TEST_F(ContentCopy, ShortcutsThatNameNoBindingFailTheCheck) {
    const Json pristine = readJson(copy / "scenes/GamePlay.json");
    struct Case {
        const char* type;
        const char* from;
        const char* to;
        const char* expected;
    };
    // Each case takes the component of the given type whose shortcut is `from` and renames it to
    // `to`. The messages differ by type, as a button and a slider are checked against different
    // kinds of binding.
    const Case cases[] = {
        {"Button", "Pause", "Paws", "(Button): shortcut: 'Paws' names no button of input/bindings.json"},
        {"Button", "Pause", "Horizontal", "(Button): shortcut: 'Horizontal' names no button"},
        {"Slider", "ShipThrottle", "Transform", "(Slider): shortcut: 'Transform' names no axis or slider"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        // The scene is parsed once and copied for each case, so a renamed shortcut does not carry
        // over into the next.
        Json game = pristine;
        int renamed = 0;
        forEachComponent(game["objects"], c.type, [&](Json& comp) {
            if (comp.value("shortcut", "") == c.from) {
                comp["shortcut"] = c.to;
                ++renamed;
            }
        });
        // Exactly one control must have been renamed. If the real scene no longer has a control
        // with that shortcut, the test stops here and does not run the check on an unchanged
        // scene.
        ASSERT_EQ(renamed, 1);
        writeJson(copy / "scenes/GamePlay.json", game);
        std::string out;
        EXPECT_EQ(runGame("IRONSHIFT_CONTENT=" + copy.string(), "--check", out), 2) << out;
        EXPECT_TRUE(std::regex_search(out, std::regex("error: scenes/GamePlay\\.json: /[^ ]+ ")) &&
                    out.find(c.expected) != std::string::npos)
            << out;
    }
    // Without its table the game has no keys at all.
    writeJson(copy / "scenes/GamePlay.json", pristine);
    // The undamaged scene has just been written back, so the missing table is the only thing left
    // that can fail.
    fs::remove(copy / "input/bindings.json");
    std::string out;
    EXPECT_EQ(runGame("IRONSHIFT_CONTENT=" + copy.string(), "--check", out), 2) << out;
    EXPECT_NE(out.find("input/bindings.json: does not load"), std::string::npos) << out;
}

// A gameplay scene of twelve minimal levels: each root holds its record, a props object with
// the transporter, one objective marker and one vehicle.
Json levelScene() {
    // Ids are built from the index, so level 3 is L3 and refers to its own marker and vehicle as
    // @L3_o0 and @L3_v0. The bounds reach from -50 to 50 in x and z and from -5 to 100 in y; a
    // vehicle moved to z 80 is therefore outside them.
    Json levels = Json::array();
    for (int i = 0; i < 12; ++i) {
        // Appended rather than "L" + to_string(i): GCC 12 warns falsely (-Wrestrict) on the latter.
        std::string id = "L", name = "Level";
        id += std::to_string(i);
        name += std::to_string(i);
        levels.push_back({{"id", id}, {"name", name}, {"active", false},
                          {"components", {{{"type", "LevelStats"}, {"objectives", {"@" + id + "_o0"}},
                                           {"objVehicles", {"@" + id + "_v0"}}, {"levelTime", 100},
                                           {"boundsMin", {-50, -5, -50}}, {"boundsMax", {50, 100, 50}}}}},
                          {"children", {{{"name", "Props"}, {"children", {{{"name", "Transporter"}}}}},
                                        {{"id", id + "_o0"}, {"name", "Objective0"}},
                                        {{"id", id + "_v0"}, {"name", "Vehicle0"}}}}});
    }
    // The order matters: the helpers below reach the director as object 0 and the level container
    // as object 1.
    return {{"objects", {{{"id", "gm"}, {"name", "Director"},
                          {"components", {{{"type", "GameManager"}, {"levels", "@levels"}}}}},
                         {{"id", "levels"}, {"name", "Levels"}, {"children", levels}}}}};
}

// Both helpers return references into the scene, so assigning through them edits it. The record is
// taken to be component 0 of its level, which no longer holds once a case has erased the level's
// components.
Json& level(Json& scene, int i) { return scene["objects"][1]["children"][size_t(i)]; }
Json& stats(Json& scene, int i) { return level(scene, i)["components"][0]; }

// Runs the rules directly on small scenes built in memory, without starting the executable or
// touching files, so a case can compare complete error messages.
class LevelRules : public ContentTest {
protected:
    // `references` picks which of the two checks runs: unset references, or the level rules.
    std::vector<std::string> check(const Json& scene, bool references = false) {
        SceneBuilder builder(world, "scenes/Test.json", nullptr, nullptr);
        auto roots = builder.build(scene["objects"]);
        // The scene itself must build without complaint. A case is meant to break a rule of the
        // game, and a load error would show that its edit broke something else.
        EXPECT_TRUE(builder.errors().empty()) << ::testing::PrintToString(builder.errors());
        auto errors = references ? ironshift::checkReferences(roots, "scenes/Test.json")
                                 : ironshift::checkLevels(roots, "scenes/Test.json");
        // The world is shared by all cases of a test, so the objects are removed before the next
        // scene is built. The errors are plain text and stay usable afterwards.
        for (Object* r : roots) world.destroyImmediate(*r);
        return errors;
    }
};

TEST_F(LevelRules, EachBrokenRuleIsReportedWhereItIs) {
    struct Case {
        const char* what;
        std::function<void(Json&)> breakIt;
        std::string error;  // empty: the scene is good
    };
    // Each case breaks one rule and gives the full message, including the path of the object at
    // fault. Level indices count from 0: erasing entry 11 leaves eleven roots, 0 to 10, and the
    // missing one is the last.
    const Case cases[] = {
        {"good", [](Json&) {}, ""},
        {"eleven levels", [](Json& s) { s["objects"][1]["children"].erase(11); },
         "scenes/Test.json: /Levels: children: 11 level roots; every level index 0 to 11 needs one"},
        {"no record", [](Json& s) { level(s, 3).erase("components"); },
         "scenes/Test.json: /Levels/Level3: LevelStats: level 3 has no level record"},
        {"no objectives", [](Json& s) { stats(s, 4)["objectives"] = Json::array(); },
         "scenes/Test.json: /Levels/Level4 (LevelStats): objectives: empty; a level needs at least one objective"},
        {"too few vehicles to hand over",
         [](Json& s) {
             // Adding the level's only marker a second time makes two objectives against one
             // vehicle. The count is what matters only when updateVehicle is set, so the flag goes
             // with it.
             stats(s, 5)["updateVehicle"] = true;
             stats(s, 5)["objectives"].push_back("@L5_o0");
         },
         "scenes/Test.json: /Levels/Level5 (LevelStats): objVehicles: 1 entries for 2 objectives; with "
         "updateVehicle every objective needs its vehicle"},
        {"no vehicles", [](Json& s) { stats(s, 6)["objVehicles"] = Json::array(); },
         "scenes/Test.json: /Levels/Level6 (LevelStats): objVehicles: empty; entry 0 is the vehicle the level "
         "starts with"},
        {"empty level root",
         [](Json& s) {
             // Erasing the children also removes the marker and the vehicle that the record refers
             // to. Both lists are pointed at the director, so that the scene still builds and the
             // missing first child is the only error.
             level(s, 7).erase("children");
             stats(s, 7)["objectives"] = {"@gm"};
             stats(s, 7)["objVehicles"] = {"@gm"};
         },
         "scenes/Test.json: /Levels/Level7: children: no first child to hold the transporter"},
        {"no transporter", [](Json& s) { level(s, 8)["children"][0].erase("children"); },
         "scenes/Test.json: /Levels/Level8/Props: children: no transporter (the first child of the level root's "
         "first child)"},
        {"no bounds",
         [](Json& s) {
             // Bounds that are absent and the flat box of the next case, whose lower and upper y
             // are both -5, must give the same message: neither encloses any space.
             stats(s, 9).erase("boundsMin");
             stats(s, 9).erase("boundsMax");
         },
         "scenes/Test.json: /Levels/Level9 (LevelStats): boundsMin/boundsMax: not an open box; leaving the "
         "level's bounds loses the mission, so each level declares them"},
        {"a flat box", [](Json& s) { stats(s, 9)["boundsMax"] = {50, -5, 50}; },
         "scenes/Test.json: /Levels/Level9 (LevelStats): boundsMin/boundsMax: not an open box; leaving the "
         "level's bounds loses the mission, so each level declares them"},
        {"a vehicle outside the bounds", [](Json& s) { level(s, 10)["children"][2]["position"] = {0, 0, 80}; },
         "scenes/Test.json: /Levels/Level10 (LevelStats): boundsMin/boundsMax: /Levels/Level10/Vehicle0 lies "
         "outside the level's bounds"},
        {"no director", [](Json& s) { s["objects"][0].erase("components"); },
         "scenes/Test.json: /: GameManager: the gameplay scene needs exactly one mission director, found 0"},
        {"no level container", [](Json& s) { s["objects"][0]["components"][0].erase("levels"); },
         "scenes/Test.json: /Director (GameManager): levels: not set; the level container is required"},
    };
    for (const Case& c : cases) {
        // A new scene for each case, as the edits change it in place.
        Json scene = levelScene();
        c.breakIt(scene);
        auto errors = check(scene);
        // The comparison is with the whole list, so a case also fails if its one fault sets off
        // further errors or if a good scene reports anything.
        if (c.error.empty()) EXPECT_TRUE(errors.empty()) << c.what << ": " << ::testing::PrintToString(errors);
        else EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.what;
    }
}

TEST_F(LevelRules, ReferencesTheDirectorFillsInItselfMayStayUnset) {
    Json scene = levelScene();
    // Objective 0 stays set and a null is added as entry 1, so the check has to report the single
    // entry by its index and not the whole list.
    stats(scene, 2)["objectives"].push_back(nullptr);
    // Passing true selects the reference check; the level rules do not run here.
    auto errors = check(scene, true);
    auto has = [&](const std::string& e) { return std::find(errors.begin(), errors.end(), e) != errors.end(); };
    EXPECT_TRUE(has("scenes/Test.json: /Levels/Level2 (LevelStats): objectives[1]: not set"));
    // The minimal scene sets only `levels` on its director, so car_cam and the four fields below
    // are all unset. Only car_cam may be reported, which shows that the exceptions are made by
    // field and not for the whole component.
    EXPECT_TRUE(has("scenes/Test.json: /Director (GameManager): car_cam: not set"));
    for (const char* setAtStart : {"activePlayer", "activeLevel", "dummyTruck", "ThrottleInput"})
        EXPECT_FALSE(has(std::string("scenes/Test.json: /Director (GameManager): ") + setAtStart + ": not set"))
            << setAtStart;
    EXPECT_FALSE(has("scenes/Test.json: /Levels/Level0 (LevelStats): objectives[0]: not set"));
}

// The object entry with `id` anywhere in a scene's objects (nullptr if none).
Json* findEntry(Json& objects, const std::string& id) {
    // Searches depth first and returns the first match. The pointer leads into the scene's own
    // JSON, so it is for editing at once: adding or erasing entries in an array around it can make
    // it invalid.
    for (Json& o : objects) {
        if (o.value("id", "") == id) return &o;
        if (o.contains("children"))
            if (Json* found = findEntry(o["children"], id)) return found;
    }
    return nullptr;
}

TEST_F(ContentTest, MenuSizesAndShowcaseTriggersAreChecked) {
    // Works on the real menu, unlike the level rules above, so the paths and counts in the
    // expected messages follow that scene and have to change with it.
    const Json original = readJson(contentRoot() / "scenes/MainMenu.json");
    // Finds the menu's component wherever it sits and returns a reference to it, so the cases can
    // erase entries in place. The scene must contain one, since the pointer is followed without a
    // test.
    auto menu = [](Json& s) -> Json& {
        Json* m = nullptr;
        forEachComponent(s["objects"], "MainMenu", [&](Json& c) { m = &c; });
        return *m;
    };
    auto showcase = [](Json& s) -> Json& {
        Json* m = nullptr;
        forEachComponent(s["objects"], "MainMenuTransformation", [&](Json& c) { m = &c; });
        return *m;
    };
    const std::string at = "scenes/MainMenu.json: /MainMenu (MainMenu): ";
    const std::string showcaseAt = "scenes/MainMenu.json: /RoboTransformations (MainMenuTransformation): ";
    struct Case {
        const char* what;
        std::function<void(Json&)> breakIt;
        std::string error;
    };
    // List entries count from 0 while the buttons are named from 1, so Level12 is reported as
    // levelBtns[11]. In the last case the trigger looked for is the model's own name: after the
    // renaming the check asks for "RobToCar", which its state machine does not have.
    const Case cases[] = {
        {"good", [](Json&) {}, ""},
        {"two screens", [&](Json& s) { menu(s)["mainMenuScreens"].erase(2); },
         at + "mainMenuScreens: 2 entries; the menu needs 3 (main menu, level selection, loading)"},
        {"one sound", [&](Json& s) { menu(s)["_audioClip"].erase(1); },
         at + "_audioClip: 1 entries; the menu needs 2 (click, back)"},
        {"eleven buttons", [&](Json& s) { menu(s)["levelBtns"].erase(11); },
         at + "levelBtns: 11 entries; the menu needs 12 (one per level)"},
        {"a button without stars",
         [&](Json& s) {
             // Taking away the first four children leaves the button with fewer than the three
             // stars it needs, while the button itself and the reference to it stay valid.
             Json& children = (*findEntry(s["objects"], "level12"))["children"];
             children.erase(children.begin(), children.begin() + 4);
         },
         at + "levelBtns[11]: /MenuCanvas/LevelScreen/LevelPages/Page3/Level12 has fewer than 3 star children"},
        {"a delay short", [&](Json& s) { showcase(s)["delayTransform"].erase(3); },
         showcaseAt + "delayTransform: 3 delays for 4 models"},
        {"a model named unlike its trigger", [&](Json& s) { (*findEntry(s["objects"], "modelRobToFord"))["name"] = "RobToCar"; },
         showcaseAt + "robotTransform[0]: /RoboTransformations/RobToCar has no state machine with the trigger \"RobToCar\""},
    };
    for (const Case& c : cases) {
        Json scene = original;
        c.breakIt(scene);
        // The edited scene is built from text under the real scene's path, so no file is changed
        // and the messages still read as they would for the real menu.
        auto roots = sm->buildFromText(scene.dump(), "scenes/MainMenu.json");
        auto errors = ironshift::checkFrontEnd(roots, "scenes/MainMenu.json");
        // The roots are removed before the result is compared, so the next case does not build its
        // menu beside this one.
        for (Object* r : roots) world.destroyImmediate(*r);
        if (c.error.empty()) EXPECT_TRUE(errors.empty()) << c.what << ": " << ::testing::PrintToString(errors);
        else EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.what;
    }
}

}  // namespace
}  // namespace ir::test
