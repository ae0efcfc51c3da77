// Two-pass scene building: objects and components first, then fields and overrides.
#include "platform/scene/scene_builder.h"

#include <algorithm>
#include <cstdint>

namespace ir {
namespace {
// The check is depth > 64, so an entry at depth 64 is still built and one at 65 is refused.
// Building a template's root adds one level as well, so a chain of nested instances uses up depth
// even though each root takes the place of its instance.
constexpr int kMaxDepth = 64;

// Each key that buildEntry, buildInstance, chosen or applyPlacement reads must be listed here. A
// key missing from the list would still take effect, but each entry using it would be reported as
// having an unknown key.
const std::vector<std::string_view> kObjectKeys = {"id", "name", "tag", "active", "layer",
                                                   "position", "rotation", "scale", "components",
                                                   "children", "template", "set", "buildIf"};

std::string describe(const Json& j) { return jsonPreview(j, 60); }

std::string objectLabel(const Object& o) { return o.path(); }
}  // namespace

SceneBuilder::SceneBuilder(World& world, std::string fileLabel, TemplateLookup templates,
                           TemplateSource sources)
    : m_world(world), m_file(std::move(fileLabel)), m_templates(std::move(templates)),
      m_sources(std::move(sources)) {
    // Scope 0 is the table of the file being built. SIZE_MAX as its parent ends the outward walk
    // in resolveObject. The two vectors grow together, so one index is valid in both.
    m_idScopes.emplace_back();
    m_parentScope.push_back(SIZE_MAX);
}

// Errors are collected rather than thrown, so one load reports many faults and carries on with
// what it can build. A caller has to look at errors(), since a returned root does not mean that
// its whole tree loaded.
void SceneBuilder::error(const std::string& where, const std::string& what) {
    m_errors.push_back(m_file + ": " + where + ": " + what);
}

// The queues filled by the first pass hold pointers into `objects` and into the JSON given by the
// template source, so those documents must stay alive and unchanged until this returns. Ids and
// errors are kept afterwards: a second build on the same builder can refer to ids of the first,
// and reusing one of them at file level is an error.
std::vector<Object*> SceneBuilder::build(const Json& objects, Transform* parent) {
    std::vector<Object*> roots;
    if (!objects.is_array()) {
        error("objects", "expected an array of objects, got " + jsonTypeName(objects));
        return roots;
    }
    for (auto& e : objects)
        if (Object* o = buildEntry(e, parent, 0)) roots.push_back(o);
    // Second pass: every object exists now, so references resolve in any order.
    for (auto& p : m_fields) readFields(p);
    // Overrides run after every plain field has been read, so a "set" value replaces the one that
    // the template's component entry gave.
    for (auto& p : m_overrides) applyOverrides(p);
    m_fields.clear();
    m_overrides.clear();
    return roots;
}

// Builds one entry and, through its children, everything below it. It returns null when no object
// was made; the caller then goes on with the next sibling, so one bad entry doesn't stop the rest.
// Component fields are only queued here, because they may refer to objects that come later.
Object* SceneBuilder::buildEntry(const Json& e, Transform* parent, int depth) {
    // The entry has no object yet, so messages name its place by the parent: an entry under /Room
    // is reported as "/Room/?".
    std::string where = parent ? parent->object().path() + "/?" : "/?";
    if (!e.is_object()) {
        error(where, "expected an object entry, got " + describe(e));
        return nullptr;
    }
    if (depth > kMaxDepth) {
        error(where, "objects nested deeper than " + std::to_string(kMaxDepth));
        return nullptr;
    }
    // An unknown key is reported but doesn't stop the entry from being built.
    for (auto it = e.begin(); it != e.end(); ++it)
        if (std::find(kObjectKeys.begin(), kObjectKeys.end(), it.key()) == kObjectKeys.end())
            error(where, "unknown key '" + it.key() + "'");
    if (e.contains("buildIf")) {
        Object* o = nullptr;
        if (chosen(e, where)) {
            o = buildInstance(e, parent, depth);
        } else {
            // Not chosen: an empty stand-in, so references to it and child indices stay as they are.
            const Json& n = e.contains("name") ? e["name"] : e["template"];
            o = &m_world.createDormantObject(n.is_string() ? n.get<std::string>() : "Object", parent);
            applyPlacement(*o, e, true);
        }
        // Recorded whether or not the instance was built. That way resolveObject refuses a path
        // into it under every choice, and a bad reference shows up at once instead of only in the
        // runs that leave the instance out.
        if (o) m_chosenOnly.emplace(o, m_scope);
        return o;
    }
    if (e.contains("template")) return buildInstance(e, parent, depth);

    // A missing name gives "Object". A name that isn't text is reported and the object is still
    // built under that default, so its children and components are not lost.
    std::string name = "Object";
    if (e.contains("name")) {
        if (e["name"].is_string()) name = e["name"].get<std::string>();
        else error(where, "name: expected text, got " + describe(e["name"]));
    }
    Object& o = m_world.createDormantObject(name, parent);
    applyPlacement(o, e, false);
    if (e.contains("components")) addComponents(o, e["components"]);
    if (e.contains("set")) error(objectLabel(o), "'set' is only for template instances");
    if (e.contains("children")) {
        if (!e["children"].is_array())
            error(objectLabel(o), "children: expected an array, got " + describe(e["children"]));
        else
            for (auto& c : e["children"]) buildEntry(c, &o.transform(), depth + 1);
    }
    return &o;
}

// Whether an entry with "buildIf" is built; false (after an error) when the entry is not an
// inactive template instance with a {"choice": integer} condition.
bool SceneBuilder::chosen(const Json& e, const std::string& where) {
    const Json& cond = e["buildIf"];
    // The size test comes before begin() is read, as an empty object has no first pair. One pair
    // is the whole condition: {"level": 3} has the choice name as its key and the wanted value as
    // its value.
    if (!cond.is_object() || cond.size() != 1 || !cond.begin().value().is_number_integer()) {
        error(where, "buildIf: expected {\"choice\": integer}, got " + describe(cond));
        return false;
    }
    if (!e.contains("template") || !e.contains("active") || e["active"] != false) {
        error(where, "buildIf: only on a template instance with \"active\": false");
        return false;
    }
    std::optional<int> value = m_choices ? m_choices(cond.begin().key()) : std::nullopt;
    // No source, or a source without an answer, counts as chosen. With {"level": 3}, an answer of
    // 3 or none builds the instance, while an answer of 2 leaves the empty object.
    return !value || *value == cond.begin().value().get<int>();
}

// Builds the template's root entry as if it stood here, then lays the instance entry's own
// placement, components, overrides and children over it. Steps before the scope is restored belong
// to the template's ids, and steps after it to the ids of the file holding the instance.
Object* SceneBuilder::buildInstance(const Json& e, Transform* parent, int depth) {
    std::string where = parent ? parent->object().path() + "/?" : "/?";
    if (!e["template"].is_string()) {
        error(where, "template: expected a template name, got " + describe(e["template"]));
        return nullptr;
    }
    std::string name = e["template"].get<std::string>();
    // The stack holds the templates being expanded right now, so this also catches loops through
    // others: if A holds B and B holds A, the second A is refused before it recurses.
    if (std::count(m_instanceStack.begin(), m_instanceStack.end(), name)) {
        error(where, "template '" + name + "' contains itself");
        return nullptr;
    }
    const Json* source = m_sources ? m_sources(name) : nullptr;
    if (!source) {
        error(where, "template '" + name + "' not found");
        return nullptr;
    }
    const Json* rootEntry = nullptr;
    if (source->contains("objects") && (*source)["objects"].is_array() && (*source)["objects"].size() == 1)
        rootEntry = &(*source)["objects"][0];
    if (!rootEntry) {
        error(where, "template '" + name + "' must hold exactly one root object");
        return nullptr;
    }
    // The template's own ids live in a scope of their own.
    size_t outer = m_scope;
    // Scopes are added and not removed, because the second pass still looks up ids in them by
    // index. For a first instance that holds another, the outer one gets scope 1 with parent 0 and
    // the inner one scope 2 with parent 1. Two instances of one template get separate tables, so
    // their equal ids don't clash.
    m_idScopes.emplace_back();
    m_parentScope.push_back(outer);
    m_scope = m_idScopes.size() - 1;
    m_instanceStack.push_back(name);
    Object* o = buildEntry(*rootEntry, parent, depth + 1);
    // Popped before the instance's own children are built. Those come from the instancing file, so
    // an instance of a template may have another instance of the same template as a child entry.
    m_instanceStack.pop_back();
    m_scope = outer;
    if (!o) return nullptr;
    // The root already has the placement from its template, and only the keys present in the
    // instance entry replace it. An "id" here goes into the outer scope, so the root can be known
    // by one id inside the template and by another outside.
    applyPlacement(*o, e, true);
    if (e.contains("components")) addComponents(*o, e["components"]);
    // Overrides of instances nested in the template were queued during buildEntry above, so they
    // run before this one. When both set the same field, the outer instance wins. Its references
    // resolve in the outer scope.
    if (e.contains("set")) m_overrides.push_back({o, &e["set"], m_scope});
    if (e.contains("children") && e["children"].is_array())
        for (auto& c : e["children"]) buildEntry(c, &o->transform(), depth + 1);
    return o;
}

// Applies the placement keys that are present and leaves the others as they were, which lets an
// instance change only part of what its template set. Each key is caught separately, so a bad
// "layer" doesn't keep "position" or "id" from being applied.
void SceneBuilder::applyPlacement(Object& o, const Json& e, bool isInstance) {
    std::string where = objectLabel(o);
    auto field = [&](const char* key, auto&& apply) {
        if (!e.contains(key)) return;
        try {
            apply(e[key]);
        } catch (const LoadError& err) {
            error(where, std::string(key) + ": " + err.what());
        } catch (const std::exception& err) {
            error(where, std::string(key) + ": " + err.what());
        }
    };
    field("name", [&](const Json& j) {
        // For a plain entry the name was already checked and given to the object at creation, so
        // only instances are renamed here.
        if (isInstance && j.is_string()) o.setName(j.get<std::string>());
    });
    field("tag", [&](const Json& j) {
        if (!j.is_string()) detail::fieldTypeError("text", j);
        o.setTag(j.get<std::string>());
    });
    field("active", [&](const Json& j) {
        if (!j.is_boolean()) detail::fieldTypeError("bool", j);
        o.setActive(j.get<bool>());
    });
    field("layer", [&](const Json& j) {
        int layer = 0;
        FieldTraits<int>::read(j, layer, *this);
        if (layer < 0 || layer > 31) throw LoadError("layer must be 0..31");
        o.setLayer(layer);
    });
    field("position", [&](const Json& j) { o.transform().setLocalPosition(detail::readVec(j, 3, 0)); });
    field("rotation", [&](const Json& j) {
        o.transform().setLocalRotation(quatFromEuler(detail::readVec(j, 3, 0)));
    });
    field("scale", [&](const Json& j) { o.transform().setLocalScale(detail::readVec(j, 3, 1)); });
    field("id", [&](const Json& j) {
        if (!j.is_string() || j.get_ref<const std::string&>().empty()) detail::fieldTypeError("id text", j);
        auto& ids = m_idScopes[m_scope];
        const std::string& id = j.get_ref<const std::string&>();
        // emplace doesn't overwrite, so on a repeated id the first object keeps it and references
        // go on resolving to that one.
        if (!ids.emplace(id, &o).second) throw LoadError("id '" + id + "' is used twice");
    });
}

// Adds the components at once and leaves their values to readFields. An entry with a missing or
// unknown type is reported and skipped, and the rest of the list is still added.
void SceneBuilder::addComponents(Object& o, const Json& list) {
    std::string where = objectLabel(o);
    if (!list.is_array()) {
        error(where, "components: expected an array, got " + describe(list));
        return;
    }
    for (auto& c : list) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            error(where, "component entry needs a \"type\": " + describe(c));
            continue;
        }
        const std::string& type = c["type"].get_ref<const std::string&>();
        const ClassInfo* cls = findClass(type);
        if (!cls) {
            error(where, "unknown component '" + type + "'");
            continue;
        }
        Component& comp = o.addComponent(*cls);
        // Keeps a pointer to the entry, not a copy, along with the current scope. Template
        // components are thus read against the template's ids, and components added by an instance
        // against those of the outer file.
        m_fields.push_back({&comp, &c, where + " (" + type + ")", m_scope});
    }
}

// References are resolved through resolveObject, which starts at m_scope, so the scope of the
// queued entry is put back while its fields are read and returned to 0 afterwards.
void SceneBuilder::readFields(const PendingFields& p) {
    Component* comp = p.component.get();
    if (!comp) return;
    m_scope = p.scope;
    const ClassInfo& cls = comp->classInfo();
    for (auto it = p.entry->begin(); it != p.entry->end(); ++it) {
        const std::string& key = it.key();
        if (key == "type") continue;
        // "enabled" is handled before the field lookup because it goes through the behaviour's
        // setter rather than a FieldInfo. Components that are not behaviours are refused.
        if (key == "enabled") {
            auto* b = dynamic_cast<Behaviour*>(comp);
            if (!it.value().is_boolean() || !b) error(p.where, "enabled: expected bool on a behaviour");
            else b->setEnabled(it.value().get<bool>());
            continue;
        }
        const FieldInfo* f = cls.findField(key);
        if (!f) {
            error(p.where, "unknown field '" + key + "'");
            continue;
        }
        try {
            f->read(comp, it.value(), *this);
        } catch (const std::exception& e) {
            error(p.where, key + ": " + e.what());
        }
    }
    m_scope = 0;
}

void SceneBuilder::applyOverrides(const PendingOverride& p) {
    Object* root = p.root.get();
    if (!root) return;
    std::string where = objectLabel(*root);
    if (!p.set->is_object()) {
        error(where, "set: expected an object of \"Component/field\": value");
        return;
    }
    m_scope = p.scope;
    for (auto it = p.set->begin(); it != p.set->end(); ++it) {
        // "[Child/Path:]Component/field"
        std::string key = it.key();
        // "Arm/Hand:Light/range" splits at the colon into the child path "Arm/Hand" and
        // "Light/range", then at the first slash into component "Light" and field "range". The
        // colon has to be cut off first, because the child path may hold slashes of its own.
        // Without a colon the target is the instance's root.
        Object* target = root;
        size_t colon = key.find(':');
        if (colon != std::string::npos) {
            Transform* t = root->transform().find(key.substr(0, colon));
            if (!t) {
                error(where, "set " + key + ": no child '" + key.substr(0, colon) + "'");
                continue;
            }
            target = &t->object();
            key = key.substr(colon + 1);
        }
        size_t slash = key.find('/');
        if (slash == std::string::npos) {
            error(where, "set " + it.key() + ": expected \"Component/field\"");
            continue;
        }
        std::string type = key.substr(0, slash), fieldName = key.substr(slash + 1);
        // The first component of that class is taken, so later ones of the same class on the same
        // object can't be reached by an override.
        Component* comp = nullptr;
        for (auto& c : target->components())
            if (c->className() == type) {
                comp = c.get();
                break;
            }
        const FieldInfo* f = comp ? comp->classInfo().findField(fieldName) : nullptr;
        if (!comp || (!f && fieldName != "enabled")) {
            error(where, "set " + it.key() + ": " + (comp ? "unknown field" : "no component " + type));
            continue;
        }
        try {
            if (!f) {
                auto* b = dynamic_cast<Behaviour*>(comp);
                if (!b || !it.value().is_boolean()) throw LoadError("enabled: expected bool on a behaviour");
                b->setEnabled(it.value().get<bool>());
            } else {
                f->read(comp, it.value(), *this);
            }
        } catch (const std::exception& e) {
            error(where, "set " + it.key() + ": " + e.what());
        }
    }
    m_scope = 0;
}

// Turns "template:name", "@id" or "@id/Child/Path" into an object, and throws LoadError for
// anything else or for a target that isn't found. The result depends on m_scope, so during the
// second pass the same "@id" may give different objects for different entries.
Object* SceneBuilder::resolveObject(const Json& ref) {
    if (!ref.is_string()) throw LoadError("expected a reference \"@id\", got " + describe(ref));
    const std::string& s = ref.get_ref<const std::string&>();
    if (s.rfind("template:", 0) == 0) {
        Object* t = m_templates ? m_templates(std::string_view(s).substr(9)) : nullptr;
        if (!t) throw LoadError("template '" + s.substr(9) + "' not found");
        return t;
    }
    if (s.empty() || s[0] != '@') throw LoadError("expected a reference \"@id\", got \"" + s + "\"");
    size_t slash = s.find('/');
    // For "@door/Hinge/Pin" the slash is at 5, so the id is the 4 characters "door" and
    // "Hinge/Pin" is left as the path. Without a slash the id is everything after the "@".
    std::string id = s.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    Object* o = nullptr;
    size_t found = SIZE_MAX;
    // Goes from the current scope outwards and stops at the first match, so a template's own id
    // hides an equal one in the file around it. Outer files can't see ids inside a template.
    for (size_t scope = m_scope; scope != SIZE_MAX && !o; scope = m_parentScope[scope]) {
        auto it = m_idScopes[scope].find(id);
        if (it != m_idScopes[scope].end()) {
            o = it->second;
            found = scope;
        }
    }
    if (!o) throw LoadError("reference " + s + ": no object has id '" + id + "'");
    auto chosenOnly = m_chosenOnly.find(o);
    // Refused only when the id was found in the scope where the "buildIf" entry stands. Entries
    // inside the template that reach the same root by an id of its own scope may still use paths,
    // as they exist only when it is built.
    if (slash != std::string::npos && chosenOnly != m_chosenOnly.end() && chosenOnly->second == found)
        throw LoadError("reference " + s + ": '" + id + "' is built only by choice (buildIf); name it, not its insides");
    if (slash != std::string::npos) {
        Transform* t = o->transform().find(std::string_view(s).substr(slash + 1));
        if (!t) throw LoadError("reference " + s + ": " + o->path() + " has no such descendant");
        o = &t->object();
    }
    return o;
}

}  // namespace ir
