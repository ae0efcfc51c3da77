// Builds object trees from scene JSON in two passes: first every object and component (so any
// reference can resolve), then the field values. Objects are built dormant; the caller brings
// them to life. Errors are collected with file, object path and field.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/loop/world.h"
#include "platform/object/reflect.h"

namespace ir {

class SceneBuilder : public ReadContext {
public:
    // Loads (or returns) the template named in a "template:name" reference.
    using TemplateLookup = std::function<Object*(std::string_view name)>;
    // Gives the parsed JSON of a template file, for template instances in a scene.
    using TemplateSource = std::function<const Json*(std::string_view name)>;
    // The value the game chose for a named choice ("level"), or none when it has not chosen.
    using ChoiceSource = std::function<std::optional<int>(std::string_view choice)>;

    SceneBuilder(World& world, std::string fileLabel, TemplateLookup templates, TemplateSource sources);

    // Builds the entries of an "objects" array under `parent`; returns the roots it made.
    std::vector<Object*> build(const Json& objects, Transform* parent = nullptr);
    // An inactive template instance with "buildIf": {"choice": value} is built only when the
    // choice has that value; otherwise it stays an empty inactive object with its name, id and
    // placement (what is not played is not built). Without a source everything is built.
    void setChoices(ChoiceSource choices) { m_choices = std::move(choices); }
    const std::vector<std::string>& errors() const { return m_errors; }

    Object* resolveObject(const Json& ref) override;

private:
    struct PendingFields {
        Handle<Component> component;
        const Json* entry;
        std::string where;
        size_t scope;
    };
    struct PendingOverride {
        Handle<Object> root;
        const Json* set;
        size_t scope;
    };
    Object* buildEntry(const Json& e, Transform* parent, int depth);
    Object* buildInstance(const Json& e, Transform* parent, int depth);
    bool chosen(const Json& e, const std::string& where);
    void applyPlacement(Object& o, const Json& e, bool isInstance);
    void addComponents(Object& o, const Json& list);
    void readFields(const PendingFields& p);
    void applyOverrides(const PendingOverride& p);
    void error(const std::string& where, const std::string& what);

    World& m_world;
    std::string m_file;
    TemplateLookup m_templates;
    TemplateSource m_sources;
    ChoiceSource m_choices;
    // Ids are per file: a template instance resolves its own ids in its own table first, then
    // in the tables of the files that instance it (so a level template can name the scene's
    // director). Each scope records its enclosing scope.
    std::vector<std::unordered_map<std::string, Object*>> m_idScopes;
    std::vector<size_t> m_parentScope;
    size_t m_scope = 0;
    std::vector<PendingFields> m_fields;
    std::vector<PendingOverride> m_overrides;
    std::vector<std::string> m_errors;
    // Objects of "buildIf" entries, with the id scope of their entry: entries there may name
    // them, never what is inside them, which a load may leave unbuilt.
    std::unordered_map<const Object*, size_t> m_chosenOnly;
    std::vector<std::string> m_instanceStack;  // guards against a template that contains itself
};

}  // namespace ir
