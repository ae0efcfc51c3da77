// The scene manager: build list, loading now / at the end of the frame / in the background,
// templates, validation.
#include "platform/scene/scene.h"

#include <cstdlib>
#include <fstream>
#include <future>
#include <set>
#include <sstream>

#include "platform/loop/background.h"
#include "platform/log/events.h"
#include "platform/log/log.h"
#include "platform/log/read_file.h"
#include "platform/scene/content_root.h"
#include "platform/scene/scene_builder.h"

namespace ir {
namespace fs = std::filesystem;

// What readScene hands to switchTo, possibly from a background thread. A non-empty `error` means
// `json` must not be used.
struct SceneData {
    std::string name;
    std::string file;
    Json json;
    std::string error;
};

// A background load that has not been queued for the end of a frame yet. `op` is the object the
// caller of loadSceneAsync also holds, so finishing it is how the caller learns of the end.
struct SceneManager::Pending {
    std::string name;
    std::future<std::shared_ptr<SceneData>> data;
    std::shared_ptr<AsyncOperation> op;
};

namespace {
fs::path& rootOverride() {
    static fs::path p;
    return p;
}

bool readText(const fs::path& file, std::string& out, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = file.string() + ": not found";
        return false;
    }
    if (!readFile(file, out)) {
        error = file.string() + ": cannot be read";
        return false;
    }
    return true;
}

// The parser's own message lands in `error` first and is then wrapped with the label, so the
// reader sees which file it belongs to.
bool parseJson(std::string_view text, const std::string& label, Json& out, std::string& error) {
    if (parseJsonText(text, out, error)) return true;
    error = label + ": not valid JSON: " + error;
    return false;
}

// Template names come from content files; they may only name files under templates/.
bool safeTemplateName(std::string_view n) {
    if (n.empty() || n.size() > 128 || n.front() == '/') return false;
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/' || c == '.'))
            return false;
    // Single dots are allowed, so "cars/v1.2" passes, while "../x" and also "a..b" are refused.
    return n.find("..") == std::string_view::npos;
}
}  // namespace

const ContentSearch& contentSearch() {
    // The search runs once, on the first call; a later change of the environment variable has no
    // effect.
    static const ContentSearch found =
        findContentRoot(std::getenv("IRONSHIFT_CONTENT"), executableDir(), IR_INSTALLED_CONTENT_DIR);
    return found;
}

fs::path contentRoot() {
    if (!rootOverride().empty()) return rootOverride();
    const ContentSearch& s = contentSearch();
    // With nothing found, the first candidate: loads fail there and the caller reports the search.
    return s.root.empty() && !s.tried.empty() ? s.tried.front() : s.root;
}

// An empty path removes the override and brings the search result back. Templates already read
// stay cached by name, so they do not follow a change of root.
void setContentRoot(fs::path root) { rootOverride() = std::move(root); }

SceneManager* scenes(World& world) { return world.subsystem<SceneManager>(); }

SceneManager::SceneManager(World& world) : m_world(world) {}
// Background reads capture `this` and use the build list through readScene, so the manager has to
// outlive them. Entries whose result was already taken have no valid future and are skipped.
SceneManager::~SceneManager() {
    for (auto& p : m_pending)
        if (p->data.valid()) p->data.wait();
}

// Entries collect in a local list that replaces m_build only after the last one has passed, so a
// bad file leaves the former build list untouched.
bool SceneManager::loadBuildList(const fs::path& file) {
    std::string text, error;
    Json j;
    if (!readText(file, text, error) || !parseJson(text, file.string(), j, error)) {
        logError("build list: " + error);
        return false;
    }
    std::vector<BuildEntry> entries;
    if (!j.is_array()) {
        logError("build list: " + file.string() + ": expected an array of {name, file}");
        return false;
    }
    for (auto& e : j) {
        if (!e.is_object() || !e.contains("name") || !e.contains("file") || !e["name"].is_string() ||
            !e["file"].is_string()) {
            logError("build list: " + file.string() + ": bad entry " + jsonPreview(e, 60));
            return false;
        }
        entries.push_back({e["name"].get<std::string>(), e["file"].get<std::string>()});
    }
    m_build = std::move(entries);
    return true;
}

// With duplicate names the first entry wins; -1 means the name is unknown.
int SceneManager::buildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < m_build.size(); ++i)
        if (m_build[i].name == name) return int(i);
    return -1;
}

// Runs on the calling thread or, for loadSceneAsync, in the background. It therefore builds no
// objects and logs nothing itself: failures travel in the returned data, which is never null, and
// switchTo reports them.
std::shared_ptr<SceneData> SceneManager::readScene(const std::string& name, std::string* error) const {
    int index = buildIndexOf(name);
    auto data = std::make_shared<SceneData>();
    data->name = name;
    if (index < 0) {
        data->error = "scene '" + name + "' is not in the build list";
    } else {
        data->file = m_build[size_t(index)].file;
        std::string text;
        fs::path path = contentRoot() / data->file;
        if (readText(path, text, data->error)) parseJson(text, data->file, data->json, data->error);
    }
    if (error) *error = data->error;
    return data;
}

// An unknown name is refused at once. Inside a frame even the file read waits for the end of the
// frame, and the name is copied because the view may no longer be valid by then.
void SceneManager::loadScene(std::string_view name) {
    if (buildIndexOf(name) < 0) {
        logError("loadScene: scene '" + std::string(name) + "' is not in the build list");
        return;
    }
    std::string n(name);
    if (!m_world.inFrame()) {
        loadSceneNow(n);
        return;
    }
    m_world.atEndOfFrame([this, n] { switchTo(n, readScene(n, nullptr), nullptr); });
}

void SceneManager::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(m_build.size())) {
        logError("loadScene: build index " + std::to_string(buildIndex) + " out of range (" +
                 std::to_string(m_build.size()) + " scenes)");
        return;
    }
    loadScene(m_build[size_t(buildIndex)].name);
}

// Does not check for a running frame: the current scene is replaced before this returns, so
// callers must be outside one.
bool SceneManager::loadSceneNow(std::string_view name) {
    std::string n(name);
    return switchTo(n, readScene(n, nullptr), nullptr);
}

// Always returns an operation, already finished when the name is unknown, so a waiting caller is
// not left hanging. A finished operation does not mean success; switchTo also finishes it when it
// refuses a scene.
std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    if (buildIndexOf(name) < 0) {
        logError("loadSceneAsync: scene '" + std::string(name) + "' is not in the build list");
        op->finish();
        return op;
    }
    auto pending = std::make_unique<Pending>();
    pending->name = std::string(name);
    pending->op = op;
    std::string n(name);
    pending->data = runInBackground([this, n, op] {
        auto data = readScene(n, nullptr);
        // Reading and parsing count as nine tenths; the rest is the switch on the main thread,
        // which ends with finish().
        op->setProgress(0.9f);
        return data;
    });
    m_pending.push_back(std::move(pending));
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(m_build.size())) {
        logError("loadSceneAsync: build index " + std::to_string(buildIndex) + " out of range");
        auto op = std::make_shared<AsyncOperation>();
        op->finish();
        return op;
    }
    return loadSceneAsync(m_build[size_t(buildIndex)].name);
}

void SceneManager::beginFrame() {
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        Pending& p = **it;
        // Blocks this frame until the parse is done, so the time the disk takes cannot decide on
        // which frame the switch happens.
        if (m_deterministic) p.data.wait();
        if (p.data.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        // get() empties the future, so it is called once and the entry is erased below. The
        // operation and name are copied out first because erasing destroys `p`.
        auto data = p.data.get();
        auto op = p.op;
        std::string name = p.name;
        m_world.atEndOfFrame([this, name, data, op] { switchTo(name, data, op); });
        it = m_pending.erase(it);
    }
}

// Builds the new scene beside the old one and gives up the old one only when there are no errors
// at all. One error anywhere destroys the new roots and keeps the current scene. Both refusals and
// success finish `op`.
bool SceneManager::switchTo(const std::string& name, std::shared_ptr<SceneData> data,
                            std::shared_ptr<AsyncOperation> op) {
    if (!data->error.empty()) {
        logError("cannot load scene '" + name + "': " + data->error + "; the current scene stays");
        if (op) op->finish();
        return false;
    }
    const Json* objects = data->json.is_object() && data->json.contains("objects")
                              ? &data->json["objects"]
                              : nullptr;
    std::vector<Object*> roots;
    std::vector<std::string> errors;
    if (!objects) {
        errors.push_back(data->file + ": expected {\"objects\": [...]}");
    } else {
        SceneBuilder builder(
            m_world, data->file, [this](std::string_view t) { return findTemplate(t); },
            [this](std::string_view t) { return templateSource(t); });
        // Only this path hands the choices to the builder, so "buildIf" entries depend on them
        // here alone.
        builder.setChoices(m_choices);
        roots = builder.build(*objects);
        errors = builder.errors();
    }
    if (!errors.empty()) {
        for (Object* r : roots) m_world.destroyImmediate(*r);
        for (auto& e : errors) logError(e);
        logError("cannot load scene '" + name + "': " + std::to_string(errors.size()) +
                 " error(s); the current scene stays");
        if (op) op->finish();
        return false;
    }
    // The new roots are already in the world, so they are passed along to survive the clearing.
    // They come to life only afterwards, and m_activeName is set before that, so code run by
    // bringToLife already sees the new scene's name.
    m_world.clearScene(true, roots);
    m_activeName = name;
    for (Object* r : roots) m_world.bringToLife(*r);
    m_world.notifySceneChanged();
    emitEvent("scene", name);
    if (op) op->finish();
    return true;
}

// Returns a pointer owned by m_templateSources, which stays put as the map grows. Failures are not
// cached, so a missing or broken file is read and logged again at the next request.
const Json* SceneManager::templateSource(std::string_view name) {
    auto it = m_templateSources.find(name);
    if (it != m_templateSources.end()) return it->second.get();
    if (!safeTemplateName(name)) {
        logError("template name '" + std::string(name) + "' is not allowed");
        return nullptr;
    }
    std::string file = "templates/" + std::string(name) + ".json", text, error;
    auto json = std::make_unique<Json>();
    if (!readText(contentRoot() / file, text, error) || !parseJson(text, file, *json, error)) {
        logError("template: " + error);
        return nullptr;
    }
    const Json* out = json.get();
    m_templateSources.emplace(std::string(name), std::move(json));
    return out;
}

Object* SceneManager::findTemplate(std::string_view name) {
    // An entry whose handle no longer yields an object is passed over, and the template is built
    // anew from its cached JSON and appended.
    for (auto& [n, h] : m_templates)
        if (n == name && h) return h.get();
    // Holds the names being built on this thread. If template A contains B and B contains A, the
    // inner request for A gets nullptr instead of recursing without end.
    static thread_local std::set<std::string, std::less<>> loading;
    if (loading.count(name)) return nullptr;  // a template referring to itself while it loads
    const Json* src = templateSource(name);
    if (!src) return nullptr;
    std::string file = "templates/" + std::string(name) + ".json";
    // Callers receive a single object to copy from, so zero or several roots are refused before
    // the name enters `loading`.
    if (!src->is_object() || !src->contains("objects") || !(*src)["objects"].is_array() ||
        (*src)["objects"].size() != 1) {
        logError(file + ": a template holds exactly one root object in \"objects\"");
        return nullptr;
    }
    loading.insert(std::string(name));
    SceneBuilder builder(
        m_world, file, [this](std::string_view t) { return findTemplate(t); },
        [this](std::string_view t) { return templateSource(t); });
    auto roots = builder.build((*src)["objects"]);
    loading.erase(loading.find(name));
    if (!builder.errors().empty() || roots.size() != 1) {
        for (Object* r : roots) m_world.destroyImmediate(*r);
        for (auto& e : builder.errors()) logError(e);
        return nullptr;
    }
    // The object becomes a template before it is recorded, so later lookups find only finished
    // ones.
    m_world.makeTemplate(*roots[0]);
    m_templates.emplace_back(std::string(name), roots[0]);
    return roots[0];
}

// Leaves the current scene and its name alone and reports by exception. All builder errors are
// joined into one message, a line each, and the partly built roots are destroyed before the throw.
std::vector<Object*> SceneManager::buildFromText(std::string_view text, std::string_view fileLabel) {
    Json j;
    std::string error;
    if (!parseJson(text, std::string(fileLabel), j, error)) throw LoadError(error);
    if (!j.is_object() || !j.contains("objects"))
        throw LoadError(std::string(fileLabel) + ": expected {\"objects\": [...]}");
    SceneBuilder builder(
        m_world, std::string(fileLabel), [this](std::string_view t) { return findTemplate(t); },
        [this](std::string_view t) { return templateSource(t); });
    auto roots = builder.build(j["objects"]);
    if (!builder.errors().empty()) {
        for (Object* r : roots) m_world.destroyImmediate(*r);
        std::string all;
        for (auto& e : builder.errors()) all += (all.empty() ? "" : "\n") + e;
        throw LoadError(all);
    }
    for (Object* r : roots) m_world.bringToLife(*r);
    return roots;
}

// Templates the file refers to are loaded through findTemplate and stay in the world afterwards;
// only the file's own roots are destroyed.
std::vector<std::string> SceneManager::check(const fs::path& file) {
    std::string text, error;
    Json j;
    std::string label = file.lexically_relative(contentRoot()).string();
    // A file under the content root is labelled by its relative path, such as
    // scenes/MainMenu.json. One outside gives a path starting with "..", or an empty one when no
    // relative path exists, and is labelled in full.
    if (label.empty() || label.rfind("..", 0) == 0) label = file.string();
    if (!readText(file, text, error) || !parseJson(text, label, j, error)) return {error};
    if (!j.is_object() || !j.contains("objects")) return {label + ": expected {\"objects\": [...]}"};
    SceneBuilder builder(
        m_world, label, [this](std::string_view t) { return findTemplate(t); },
        [this](std::string_view t) { return templateSource(t); });
    auto roots = builder.build(j["objects"]);
    for (Object* r : roots) m_world.destroyImmediate(*r);
    return builder.errors();
}

}  // namespace ir
