// Scenes as text files: objects with hierarchy, components with field values, references by
// id or path, template instances with overrides. The build list orders the scenes; loading
// replaces the current scene at the end of a frame, at once or after background parsing.
//
// Scene file (JSON):
//   { "objects": [ { "id": "gm", "name": "GameManager", "tag": "Untagged", "active": true,
//                    "layer": 0, "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//                    "components": [ { "type": "GameManager", "enabled": true,
//                                      "levels": "@levels", ... } ],
//                    "children": [ ... ] },
//                  { "template": "car", "id": "car1", "name": "Ford_Mustang",
//                    "position": [..], "set": { "CarController/topSpeed": 180,
//                                               "Body/Wheel1:MeshRenderer/colour": [1,0,0] } } ] }
// An inactive instance may say "buildIf": {"level": 3}: a load builds it only when the game's
// choice has that value (SceneManager::setChoices), else leaves an empty stand-in.
// References: "@id" names an object by its id in the same file; "@id/Child/Leaf" a descendant
// by names; "template:name" a template (content/templates/name.json). Ids are unique per file.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/loop/world.h"
#include "platform/object/reflect.h"
#include "platform/scene/content_root.h"
#include "platform/scene/scene_builder.h"

namespace ir {

struct BuildEntry {
    std::string name;  // "MainMenu"
    std::string file;  // relative to the content root: "scenes/MainMenu.json"
};

// The content root (see content_root.h for the search), unless setContentRoot chose one.
std::filesystem::path contentRoot();
// How contentRoot() was searched, for a message naming the folders tried.
const ContentSearch& contentSearch();
void setContentRoot(std::filesystem::path root);

// Parsed scene data, ready to be built into objects on the main thread.
struct SceneData;

class SceneManager : public Subsystem {
public:
    explicit SceneManager(World& world);
    ~SceneManager() override;

    // The build list from content/build.json: [ {"name": ..., "file": ...}, ... ].
    bool loadBuildList(const std::filesystem::path& file);
    void setBuildList(std::vector<BuildEntry> entries) { m_build = std::move(entries); }
    const std::vector<BuildEntry>& buildList() const { return m_build; }
    int buildIndexOf(std::string_view name) const;

    // Replaces the current scene at the end of the frame (or now, between frames).
    // A broken file is logged and the current scene stays.
    void loadScene(std::string_view name);
    void loadScene(int buildIndex);
    // Parses off the main thread; the switch happens at the end of the frame after it is done.
    std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex);
    // Loads immediately, outside a frame (start-up and tests). False if refused.
    bool loadSceneNow(std::string_view name);

    // Headless runs wait for a background parse at the next frame, so the switch lands on the
    // same frame on every machine and a run replays exactly.
    void setDeterministicLoads(bool on) { m_deterministic = on; }

    const std::string& activeSceneName() const { return m_activeName; }
    int activeSceneIndex() const { return buildIndexOf(m_activeName); }

    // The choices a scene load builds its "buildIf" entries by (scene_builder.h). Checking a
    // file and building from text build every entry.
    void setChoices(SceneBuilder::ChoiceSource choices) { m_choices = std::move(choices); }

    // Templates: loaded on first use from content/templates/<name>.json and kept dormant.
    Object* findTemplate(std::string_view name);

    // Builds a scene from JSON text into the world (adds to what is there). Throws LoadError
    // with file, object path and field. Used by loadScene and by tests.
    std::vector<Object*> buildFromText(std::string_view text, std::string_view fileLabel);
    // Validates a scene file without keeping it: objects are built dormant and destroyed.
    // Returns the list of located errors (empty when the file is good).
    std::vector<std::string> check(const std::filesystem::path& file);

    void beginFrame() override;

private:
    struct Pending;
    const Json* templateSource(std::string_view name);
    std::shared_ptr<SceneData> readScene(const std::string& name, std::string* error) const;
    bool switchTo(const std::string& name, std::shared_ptr<SceneData> data,
                  std::shared_ptr<AsyncOperation> op);
    World& m_world;
    std::vector<BuildEntry> m_build;
    std::string m_activeName;
    std::vector<std::unique_ptr<Pending>> m_pending;
    std::vector<std::pair<std::string, Handle<Object>>> m_templates;
    std::map<std::string, std::unique_ptr<Json>, std::less<>> m_templateSources;
    bool m_deterministic = false;
    SceneBuilder::ChoiceSource m_choices;
};

// The scene manager of a world (nullptr if none registered).
SceneManager* scenes(World& world);

}  // namespace ir
