// The content rules of `ironshift --check`; see the header.
#include "app/content_check.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "platform/input/bindings.h"
#include "platform/log/log.h"
#include "platform/loop/world.h"
#include "platform/object/reflect.h"
#include "platform/scene/scene_builder.h"
#include "platform/render/image.h"
#include "platform/render/mesh.h"
#include "platform/render/render.h"
#include "core/game_manager.h"
#include "core/level_stats.h"
#include "frontend/main_menu.h"
#include "frontend/main_menu_transformation.h"
#include "platform/anim/anim.h"
#include "platform/ui/widgets.h"

namespace ironshift {
using namespace ir;
using frontend::MainMenu;
using frontend::MainMenuTransformation;
namespace fs = std::filesystem;

namespace {

// Gives the place named in an error, the object's path and the component's class, as in "path
// (MeshFilter)".
std::string where(const Object& o, const Component& c) {
    return o.path() + " (" + c.classInfo().name + ")";
}

// Visits the parent before its children and goes through the child list while fn runs, so fn must
// not add, remove or reorder children.
void forEachInTree(Object& root, const std::function<void(Object&)>& fn) {
    fn(root);
    for (Transform* child : root.transform().children()) forEachInTree(child->object(), fn);
}

// The name becomes a path under the templates folder, so a leading slash and ".." anywhere are
// refused: "props/crate" passes, "../crate" and "a..b" do not. The character list also keeps out
// backslashes, colons and spaces.
bool safeTemplateName(std::string_view n) {
    if (n.empty() || n.size() > 128 || n.front() == '/' || n.find("..") != std::string_view::npos) return false;
    // The cast matters because isalnum is undefined for a negative char, which a byte of non-ASCII
    // text can be.
    return std::all_of(n.begin(), n.end(), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == '/' || ch == '.';
    });
}

// Returns false alike for a file that does not open and for text that does not parse. The parser's
// message is dropped, so a caller that needs the reason must get it elsewhere.
bool readJson(const fs::path& file, Json& out) {
    std::ifstream in(file);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    return parseJsonText(ss.str(), out, error);
}

// What the asset loaders say while the check builds and resolves content: a sound file that is
// missing or does not decode, a mesh that is neither a shape nor a readable model. The game
// loads the same files the same way, and plays on with a stand-in or nothing; the check
// refuses them.
class LoaderComplaints {
public:
    // Picks complaints out by how the log text begins, so rewording the loaders' "audio clip " or
    // "mesh '" messages means changing these prefixes too. Info lines are passed over.
    LoaderComplaints()
        : m_sink(addLogSink([this](LogLevel level, std::string_view text) {
              if (level != LogLevel::Info && (text.rfind("audio clip ", 0) == 0 || text.rfind("mesh '", 0) == 0))
                  m_lines.emplace_back(text);
          })) {}
    // The sink holds a pointer to this object, so it must be gone before the object is.
    ~LoaderComplaints() { removeLogSink(m_sink); }
    // A copy would carry the same sink number and remove it a second time, while the sink itself
    // still wrote to the first object.
    LoaderComplaints(const LoaderComplaints&) = delete;
    LoaderComplaints& operator=(const LoaderComplaints&) = delete;
    // The complaints so far, each prefixed with `file`; the list starts again.
    std::vector<std::string> take(const std::string& file) {
        // Emptying the list ties each complaint to the file being read when it came, provided the
        // caller takes them after each file.
        std::vector<std::string> out;
        for (auto& l : m_lines) out.push_back(file + ": " + l);
        m_lines.clear();
        return out;
    }

private:
    // The number addLogSink gave, needed to remove the sink again.
    int m_sink;
    std::vector<std::string> m_lines;
};

// The files the renderer would read for what is built: every mesh a MeshFilter names (each name
// once; a name that resolves to nothing is logged by the library) and every texture it would draw
// with (a renderer's own, a model's, a UI sprite), decoded as the game decodes it. A texture that
// does not decode is an error at the first place that names it.
class DrawnFiles {
public:
    // Returns only texture errors. A mesh that does not resolve is logged instead and reaches the
    // report through LoaderComplaints, so one of those must be listening during the call.
    std::vector<std::string> resolve(Object& root, const std::string& file) {
        std::vector<std::string> out;
        forEachInTree(root, [&](Object& o) {
            auto at = [&](const Component& c, const char* field) { return file + ": " + where(o, c) + ": " + field + ": "; };
            for (auto* f : o.getComponents<MeshFilter>()) {
                // A negative index means the mesh brings no texture of its own, and there is
                // nothing to decode.
                const int texture = m_meshes.meshTexture(m_meshes.find(f->mesh));
                if (texture >= 0) {
                    const std::string& path = m_meshes.texturePath(texture);
                    decode(path, at(*f, "mesh") + "the model '" + f->mesh + "' draws with '" + path + "', which", out);
                }
            }
            // An empty texture name is no error here, nor is an empty sprite below; only names
            // that are given are decoded.
            for (auto* r : o.getComponents<MeshRenderer>())
                if (!r->texture.empty()) decode(r->texture, at(*r, "texture") + "'" + r->texture + "'", out);
            for (auto* i : o.getComponents<Image>())
                if (!i->sprite.empty()) decode(i->sprite, at(*i, "sprite") + "'" + i->sprite + "'", out);
        });
        return out;
    }

private:
    // `what` names the picture where it is used; each picture is decoded and reported once.
    void decode(const std::string& path, const std::string& what, std::vector<std::string>& out) {
        // The path is noted before the decoding, so a picture that fails is not tried or reported
        // again when another object, scene or template names it.
        if (!m_decoded.insert(path).second) return;
        ImageData image;
        std::string error;
        if (!loadContentImage(path, image, error))
            out.push_back(what + " cannot be read: " + error + "; the game would draw it white");
    }

    // Kept with the decoded names for the life of the object, so one DrawnFiles used over many
    // scenes looks at shared files once.
    MeshLibrary m_meshes;
    std::set<std::string> m_decoded;
};

// A scene built dormant in a world of its own, with the templates its components name.
class ScratchScene {
public:
    // Leaves loaded() false and no roots when the file does not read, is not an object or has no
    // "objects". The builder gets two callbacks: the first finds a template's built object for a
    // reference, the second hands over a template's JSON for copying.
    explicit ScratchScene(const BuildEntry& entry) {
        m_world = std::make_unique<World>();
        // The scene manager works on the world just made and is owned by it; m_scenes only points
        // at it.
        m_scenes = &m_world->addSubsystem(std::make_unique<SceneManager>(*m_world));
        Json scene;
        if (!readJson(contentRoot() / entry.file, scene) || !scene.is_object() || !scene.contains("objects"))
            return;
        SceneBuilder builder(
            *m_world, entry.file,
            [this](std::string_view name) {
                Object* t = m_scenes->findTemplate(name);
                // Only templates that were found are noted, so templates() holds no null entries.
                if (t) m_templates.emplace(std::string(name), t);
                return t;
            },
            [this](std::string_view name) { return source(name); });
        m_roots = builder.build(scene["objects"]);
        // One builder error makes the whole scene count as not loaded, even if some roots were
        // built. Callers must ask loaded() before they judge the roots.
        m_loaded = builder.errors().empty();
    }
    ~ScratchScene() {
        // The lists of plain pointers are emptied before the world that their objects live in goes
        // away.
        m_roots.clear();
        m_templates.clear();
        m_world.reset();
    }
    // The builder callbacks and the pointers belong to this one world, so the object stays where
    // it was made.
    ScratchScene(const ScratchScene&) = delete;
    ScratchScene& operator=(const ScratchScene&) = delete;

    bool loaded() const { return m_loaded; }
    // These pointers, like those of templates(), are good only while this ScratchScene lives.
    const std::vector<Object*>& roots() const { return m_roots; }
    // Templates named by "template:name" references, by name.
    const std::map<std::string, Object*>& templates() const { return m_templates; }
    // The templates the scene's objects are copies of, by name.
    std::set<std::string> copiedTemplates() const {
        // Works from the cache that source() fills, so a template whose file could not be read is
        // not among the names.
        std::set<std::string> names;
        for (auto& [name, source] : m_sources) names.insert(name);
        return names;
    }

private:
    // Reads a template file on first request and keeps it. The map holds each Json by pointer, so
    // an address given out earlier stays valid as more are added. Failures are not kept: asking
    // again tries the file again.
    const Json* source(std::string_view name) {
        auto it = m_sources.find(std::string(name));
        if (it != m_sources.end()) return it->second.get();
        auto json = std::make_unique<Json>();
        // The name test comes first, so a refused name is never joined into a path.
        if (!safeTemplateName(name) ||
            !readJson(contentRoot() / "templates" / (std::string(name) + ".json"), *json))
            return nullptr;
        return m_sources.emplace(std::string(name), std::move(json)).first->second.get();
    }

    std::unique_ptr<World> m_world;
    SceneManager* m_scenes = nullptr;
    std::vector<Object*> m_roots;
    std::map<std::string, Object*> m_templates;
    std::map<std::string, std::unique_ptr<Json>> m_sources;
    bool m_loaded = false;
};

// The bounds the avatar must stay in: declared (a box with room on every axis), and holding every
// vehicle and objective of the level, or the mission would be lost where it starts.
template <class Error>
void checkLevelBounds(Object& root, const core::LevelStats& stats, Error& error) {
    // Error places name the level root with its LevelStats, even when the object at fault is a
    // vehicle or objective further down.
    const std::string at = where(root, stats);
    const glm::vec3 &lo = stats.boundsMin, &hi = stats.boundsMax;
    // Stops here because, without an open box, the tests below would add an error for vehicle
    // after vehicle and hide the real cause.
    if (!stats.hasBounds()) {
        error(at, "boundsMin/boundsMax: not an open box; leaving the level's bounds loses the mission, so each "
                  "level declares them");
        return;
    }
    // Unset entries are skipped. Bounds are in the level root's own space, so the world position
    // is converted first; a moved level root then needs no new bounds. A point on the edge passes:
    // with boundsMax.x at 100, x = 100 is inside and 100.5 is reported.
    auto inside = [&](const Handle<Object>& h) {
        if (!h) return;
        const glm::vec3 p = root.transform().inverseTransformPoint(h->transform().position());
        if (glm::any(glm::lessThan(p, lo)) || glm::any(glm::greaterThan(p, hi)))
            error(at, "boundsMin/boundsMax: " + h->path() + " lies outside the level's bounds");
    };
    for (const auto& v : stats.objVehicles) inside(v);
    for (const auto& o : stats.objectives) inside(o);
}

// Adds every finding to out rather than stopping at the first, so one run shows all of a level's
// mistakes. Without a level record the child checks still run.
void checkLevelRoot(Object& root, int index, const std::string& file, std::vector<std::string>& out) {
    auto error = [&](const std::string& at, const std::string& what) { out.push_back(file + ": " + at + ": " + what); };
    auto* stats = root.getComponent<core::LevelStats>();
    if (!stats) {
        error(root.path(), "LevelStats: level " + std::to_string(index) + " has no level record");
    } else {
        const std::string at = where(root, *stats);
        if (stats->objectives.empty()) error(at, "objectives: empty; a level needs at least one objective");
        // Zero is refused together with negative times because the time is also a divisor.
        if (!(stats->levelTime > 0))
            error(at, "levelTime: " + std::to_string(stats->levelTime) +
                          "; the countdown runs from it and the star reward divides by it, so it must be above 0");
        checkLevelBounds(root, *stats, error);
        // The count is compared only when updateVehicle is set: 3 objectives with 2 vehicles are
        // then an error, while without it a single vehicle is enough.
        if (stats->objVehicles.empty())
            error(at, "objVehicles: empty; entry 0 is the vehicle the level starts with");
        else if (stats->updateVehicle && stats->objVehicles.size() < stats->objectives.size())
            error(at, "objVehicles: " + std::to_string(stats->objVehicles.size()) + " entries for " +
                          std::to_string(stats->objectives.size()) +
                          " objectives; with updateVehicle every objective needs its vehicle");
    }
    // The order protects the lookups: child(0) is touched only once the root is known to have a
    // child.
    if (root.transform().childCount() == 0)
        error(root.path(), "children: no first child to hold the transporter");
    else if (root.transform().child(0).childCount() == 0)
        error(root.transform().child(0).object().path(),
              "children: no transporter (the first child of the level root's first child)");
}

// Sizes are checked only where the entries exist; unset entries are the reference check's.
void checkMenu(const MainMenu& menu, const std::string& file, std::vector<std::string>& out) {
    const std::string at = file + ": " + where(menu.object(), menu) + ": ";
    // Counts entries whether set or not, and more than needed is fine.
    auto atLeast = [&](const char* field, size_t have, size_t need, const char* why) {
        if (have < need)
            out.push_back(at + field + ": " + std::to_string(have) + " entries; the menu needs " +
                          std::to_string(need) + " (" + why + ")");
    };
    atLeast("mainMenuScreens", menu.mainMenuScreens.size(), 3, "main menu, level selection, loading");
    atLeast("_audioClip", menu._audioClip.size(), 2, "click, back");
    atLeast("levelBtns", menu.levelBtns.size(), size_t(kCheckedLevels), "one per level");
    // kLastPage is an index, so one page more than its value is needed, and a count equal to it is
    // already too few. An unset levelPages is skipped.
    if (const Object* pages = menu.levelPages.get(); pages && pages->transform().childCount() <= MainMenu::kLastPage)
        out.push_back(at + "levelPages: " + std::to_string(pages->transform().childCount()) +
                      " pages; the arrows turn through " + std::to_string(MainMenu::kLastPage + 1));
    for (size_t i = 0; i < menu.levelBtns.size(); ++i) {
        const Object* b = menu.levelBtns[i].get();
        // An unset button has no path or children to look at.
        if (!b) continue;
        const std::string entry = "levelBtns[" + std::to_string(i) + "]: " + b->path();
        if (!b->getComponent<Button>()) out.push_back(at + entry + " has no Button");
        // Children are only counted; nothing here tests that the three are stars.
        if (b->transform().childCount() < 3) out.push_back(at + entry + " has fewer than 3 star children");
    }
}

void checkShowcase(const MainMenuTransformation& showcase, const std::string& file, std::vector<std::string>& out) {
    const std::string at = file + ": " + where(showcase.object(), showcase) + ": ";
    if (showcase.robotTransform.empty()) out.push_back(at + "robotTransform: empty; the showcase needs a model");
    // Delays beyond the number of models are accepted; only a shortage is reported.
    if (showcase.delayTransform.size() < showcase.robotTransform.size())
        out.push_back(at + "delayTransform: " + std::to_string(showcase.delayTransform.size()) + " delays for " +
                      std::to_string(showcase.robotTransform.size()) + " models");
    for (size_t i = 0; i < showcase.robotTransform.size(); ++i) {
        const Object* model = showcase.robotTransform[i].get();
        if (!model) continue;
        const auto* animator = model->getComponent<Animator>();
        const AnimatorController* c = animator ? animator->controllerAsset() : nullptr;
        // The trigger must carry the model object's own name, so renaming the object in the scene
        // breaks the match. The index is -1 for a missing animator, a missing controller or an
        // unknown name, and one message covers all three.
        const int p = c ? c->findParameter(model->name()) : -1;
        // The index is tested before it is used; a parameter with the right name but another type
        // fails as well.
        if (p < 0 || c->parameters[size_t(p)].type != AnimParamType::Trigger)
            out.push_back(at + "robotTransform[" + std::to_string(i) + "]: " + model->path() +
                          " has no state machine with the trigger \"" + model->name() + "\"");
    }
}

}  // namespace

// Looks for the components rather than a scene name, so it can run on any scene: one with neither
// the menu nor the showcase yields no errors.
std::vector<std::string> checkFrontEnd(const std::vector<Object*>& roots, const std::string& file) {
    std::vector<std::string> out;
    for (Object* r : roots)
        forEachInTree(*r, [&](Object& o) {
            for (auto* m : o.getComponents<MainMenu>()) checkMenu(*m, file, out);
            for (auto* t : o.getComponents<MainMenuTransformation>()) checkShowcase(*t, file, out);
        });
    return out;
}

std::vector<std::string> checkLevels(const std::vector<Object*>& roots, const std::string& file) {
    std::vector<std::string> out;
    // Directors are gathered from all roots before any is judged, since both none and more than
    // one are errors.
    std::vector<core::GameManager*> directors;
    for (Object* r : roots)
        forEachInTree(*r, [&](Object& o) {
            for (auto* gm : o.getComponents<core::GameManager>()) directors.push_back(gm);
        });
    if (directors.size() != 1) {
        out.push_back(file + ": /: GameManager: the gameplay scene needs exactly one mission director, found " +
                      std::to_string(directors.size()));
        // With no single director there is no telling which level container to check, so the level
        // rules are not tried.
        return out;
    }
    core::GameManager& gm = *directors[0];
    Object* levels = gm.levels.get();
    if (!levels) {
        out.push_back(file + ": " + where(gm.object(), gm) + ": levels: not set; the level container is required");
        return out;
    }
    const int count = levels->transform().childCount();
    // Too few levels is reported, but those present are still checked below. Roots past
    // kCheckedLevels are neither counted as an error nor looked into.
    if (count < kCheckedLevels)
        out.push_back(file + ": " + levels->path() + ": children: " + std::to_string(count) +
                      " level roots; every level index 0 to " + std::to_string(kCheckedLevels - 1) +
                      " needs one");
    for (int i = 0; i < std::min(count, kCheckedLevels); ++i)
        checkLevelRoot(levels->transform().child(i).object(), i, file, out);
    return out;
}

// Knows no component by name: each class lists its own required slots through classInfo(), so a
// new component is covered once its class reports them.
std::vector<std::string> checkReferences(const std::vector<Object*>& roots, const std::string& file) {
    std::vector<std::string> out;
    for (Object* r : roots)
        forEachInTree(*r, [&](Object& o) {
            for (auto& c : o.components())
                for (const RefSlot& slot : c->classInfo().requiredReferences(*c))
                    if (!slot.isSet()) out.push_back(file + ": " + where(o, *c) + ": " + slot.field + ": not set");
        });
    return out;
}

// A Button's shortcut must be a button of the bindings and a Slider's an axis, so a name of the
// wrong kind is reported too. An empty shortcut means none is wanted.
std::vector<std::string> checkShortcuts(const std::vector<Object*>& roots, const std::string& file,
                                        const InputBindings& bindings) {
    std::vector<std::string> out;
    // The kind is passed in because it differs between the two widgets while the rest of the
    // message is shared.
    auto flag = [&](const Object& o, const Component& c, const std::string& name, const char* kind) {
        out.push_back(file + ": " + where(o, c) + ": shortcut: '" + name + "' names no " + kind + " of " +
                      std::string(kBindingsFile) + "; no key or controller reaches it");
    };
    for (Object* r : roots)
        forEachInTree(*r, [&](Object& o) {
            for (auto* b : o.getComponents<Button>())
                if (!b->shortcut.empty() && !bindings.hasButton(b->shortcut)) flag(o, *b, b->shortcut, "button");
            for (auto* s : o.getComponents<Slider>())
                if (!s->shortcut.empty() && !bindings.hasAxis(s->shortcut)) flag(o, *s, s->shortcut, "axis or slider");
        });
    return out;
}

std::vector<std::string> checkBuildList(const std::vector<BuildEntry>& build) {
    std::vector<std::string> out;
    if (build.empty()) out.push_back("build.json: the build list is empty; the game has no scene to start");
    // Maps a scene name to the first entry that has it. emplace leaves an existing name alone, so
    // if entries 0, 3 and 5 share a name, both 3 and 5 are reported against entry 0.
    std::map<std::string, size_t> first;
    for (size_t i = 0; i < build.size(); ++i)
        if (auto [it, fresh] = first.emplace(build[i].name, i); !fresh)
            out.push_back("build.json: entry " + std::to_string(i) + ": the scene name '" + build[i].name +
                          "' is already entry " + std::to_string(it->second) +
                          "; loading by name would never reach this one");
    return out;
}

// Works in two passes: the scene manager checks each scene and template file by itself, then
// checkGameContent builds them and applies the game's own rules. An error found by both passes
// appears twice.
std::vector<std::string> checkContentFolder(SceneManager& scenes) {
    std::vector<std::string> out;
    auto add = [&](std::vector<std::string> errors) { out.insert(out.end(), errors.begin(), errors.end()); };
    // Loaders cache what they read, so their complaints are heard while the files are first read.
    LoaderComplaints complaints;
    for (auto& entry : scenes.buildList()) {
        add(scenes.check(contentRoot() / entry.file));
        add(complaints.take(entry.file));
    }
    // With an error code, a missing templates folder makes is_directory return false instead of
    // throwing.
    std::error_code ec;
    const fs::path templates = contentRoot() / "templates";
    if (fs::is_directory(templates, ec))
        for (auto& f : fs::recursive_directory_iterator(templates, ec))
            if (f.path().extension() == ".json") {
                add(scenes.check(f.path()));
                // Reported relative to the content root with forward slashes, as in
                // "templates/props/crate.json", the same form checkGameContent uses.
                add(complaints.take(f.path().lexically_relative(contentRoot()).generic_string()));
            }
    // The collector above still listens during this pass, but nothing takes from it again, so the
    // complaints that checkGameContent reports are not doubled.
    add(checkGameContent(scenes.buildList()));
    return out;
}

// Builds each scene once and runs all rules on that build, then covers templates no scene led to.
// Findings are gathered to the end, and a scene that does not load does not stop the others.
std::vector<std::string> checkGameContent(const std::vector<BuildEntry>& build) {
    std::vector<std::string> out = checkBuildList(build);
    auto add = [&](std::vector<std::string> errors) { out.insert(out.end(), errors.begin(), errors.end()); };
    // Both sets hold template names without folder or extension. The first is for templates
    // checked as objects of their own, the second for those seen as copies inside a scene; the
    // last loop skips either kind.
    std::set<std::string> templatesChecked, copied;
    InputBindings bindings;
    if (!bindings.load(contentRoot() / kBindingsFile))
        out.push_back(std::string(kBindingsFile) + ": does not load; the game would have no keys or controller");
    // Must exist before the first scene is built, because building already makes loaders speak.
    LoaderComplaints complaints;
    // One for all scenes and templates, so a shared picture is decoded once and reported at the
    // first place that names it.
    DrawnFiles files;
    for (const BuildEntry& entry : build) {
        // Lives for one turn of the loop, and its roots and templates with it; only names are
        // carried over to the next scene.
        ScratchScene scene(entry);
        copied.merge(scene.copiedTemplates());
        if (!scene.loaded()) {
            // The result is dropped on purpose: left in the list, these complaints would be put
            // down to the next file.
            complaints.take(entry.file);
            continue;  // SceneManager::check reports why
        }
        // Comes before the take below, since resolving meshes logs complaints that belong to this
        // file.
        for (Object* r : scene.roots()) add(files.resolve(*r, entry.file));
        add(complaints.take(entry.file));
        // Only this scene is held to the level rules; any scene without a mission director would
        // fail them.
        if (entry.name == "GamePlay") add(checkLevels(scene.roots(), entry.file));
        add(checkFrontEnd(scene.roots(), entry.file));
        add(checkReferences(scene.roots(), entry.file));
        add(checkShortcuts(scene.roots(), entry.file, bindings));
        // A template named by several scenes is checked with the first that loads, as the insert
        // succeeds once per name.
        for (auto& [name, root] : scene.templates())
            if (templatesChecked.insert(name).second) {
                const std::string file = "templates/" + name + ".json";
                add(files.resolve(*root, file));
                add(complaints.take(file));
                // The template's root is passed as a list of one, so the scene rules serve
                // templates unchanged.
                add(checkReferences({root}, file));
                add(checkShortcuts({root}, file, bindings));
            }
    }
    // A template that no scene copies or names may still be spawned by name: what it draws is
    // read the same way.
    std::error_code ec;
    const fs::path templates = contentRoot() / "templates";
    if (fs::is_directory(templates, ec))
        for (auto& f : fs::recursive_directory_iterator(templates, ec)) {
            if (f.path().extension() != ".json") continue;
            // Gives the name as scenes write it: "templates/props/crate.json" becomes
            // "props/crate", which can be compared with the two sets.
            const std::string name = f.path().lexically_relative(templates).replace_extension().generic_string();
            if (templatesChecked.count(name) || copied.count(name)) continue;
            const std::string file = "templates/" + name + ".json";
            // The template file is built as if it were a scene of its own, so it too must have an
            // "objects" list to load.
            ScratchScene scene(BuildEntry{name, file});
            if (scene.loaded())
                for (Object* r : scene.roots()) add(files.resolve(*r, file));
            // Taken whether or not the template loaded, so nothing is carried over to the next
            // one.
            add(complaints.take(file));
        }
    return out;
}

}  // namespace ironshift
