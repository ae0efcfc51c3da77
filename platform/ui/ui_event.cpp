// Scene-bound widget events: reading the calls, remapping them into template copies, running them.
#include "platform/ui/ui_event.h"

#include "platform/log/log.h"
#include "platform/loop/world.h"

namespace ir {

namespace {

// Loads, copies and runs the method calls that scenes bind to widget events. Reading resolves the
// target, component and method through findCallTarget, so a wrong name stops the load. Only the
// handle and the names are kept, so invoke() looks the method up again each time and logs and
// skips a call that no longer resolves. Scene calls run before the listeners added by code, and
// the widget's value fills in for a missing argument only where the method's kind accepts it.
bool kindTakes(ArgKind kind, const Value& v) {
    switch (kind) {
        case ArgKind::Float: return std::holds_alternative<float>(v) || std::holds_alternative<int>(v);
        case ArgKind::Int: return std::holds_alternative<int>(v);
        case ArgKind::Bool: return std::holds_alternative<bool>(v);
        case ArgKind::Text: return std::holds_alternative<std::string>(v);
        case ArgKind::Object: return std::holds_alternative<Handle<Object>>(v);
        case ArgKind::None: return false;
    }
    return false;
}

}  // namespace

// With a component name only the first component of exactly that class is tried; without one, the
// first component that declares the method wins. Both out parameters may be null, and whyNot is
// written only on failure.
Component* findCallTarget(Object& target, const std::string& component, const std::string& method,
                          const MethodInfo** methodOut, std::string* whyNot) {
    bool classFound = false;
    for (const auto& c : target.components()) {
        if (!component.empty() && c->className() != component) continue;
        classFound = true;
        if (const MethodInfo* m = c->classInfo().findMethod(method)) {
            if (methodOut) *methodOut = m;
            return c.get();
        }
        // The named component lacks the method, and a second one of the same class is not
        // considered.
        if (!component.empty()) break;
    }
    if (whyNot) {
        if (!component.empty() && !classFound)
            *whyNot = "object " + target.path() + " has no " + component;
        else if (!component.empty())
            *whyNot = component + " declares no method '" + method + "'";
        else
            *whyNot = "no component of " + target.path() + " declares a method '" + method + "'";
    }
    return nullptr;
}

void UiEvent::invoke(const Value& widgetValue) const {
    for (const UiCall& call : calls) {
        Object* o = call.target.get();
        if (!o) {
            logWarning("UI event: the target of '" + call.method + "' is gone");
            continue;
        }
        const MethodInfo* m = nullptr;
        std::string why;
        Component* c = findCallTarget(*o, call.component, call.method, &m, &why);
        if (!c) {
            logWarning("UI event: " + why);
            continue;
        }
        // Methods may share a name, so a fixed argument selects the declaration again by the
        // argument itself.
        if (call.hasArg) m = c->classInfo().methodFor(call.method, call.arg);
        // A fixed argument wins over the widget's value. Without one, a slider's 0.5 reaches a
        // Float method, while a Text method gets a default Value.
        Value arg = call.hasArg ? call.arg : (kindTakes(m->arg, widgetValue) ? widgetValue : Value{});
        c->world().guarded(*c, call.method.c_str(), [&] { m->call(*c, arg); });
    }
    // Listeners may add listeners; iterate over a copy.
    auto listeners = m_listeners;
    for (const auto& fn : listeners) {
        // Each listener has its own try, so one that throws a std::exception does not stop those
        // after it.
        try {
            fn(widgetValue);
        } catch (const std::exception& e) {
            logError(std::string("UI event listener failed: ") + e.what());
        }
    }
}

void FieldTraits<UiCall>::read(const Json& j, UiCall& out, ReadContext& ctx) {
    if (!j.is_object()) detail::fieldTypeError("method call {target, method, arg}", j);
    // Unknown keys are refused so that a misspelt "arg" fails the load and is not silently
    // ignored.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "method" &&
            it.key() != "arg")
            throw LoadError("unknown key '" + it.key() + "' in a method call");
    if (!j.contains("target")) throw LoadError("method call without 'target'");
    if (!j.contains("method") || !j["method"].is_string())
        throw LoadError("method call without a 'method' name");
    // Starts from an empty call, so a component name or hasArg left in `out` cannot leak into this
    // one.
    out = UiCall{};
    out.method = j["method"].get<std::string>();
    if (j.contains("component")) {
        if (!j["component"].is_string()) detail::fieldTypeError("text", j["component"]);
        out.component = j["component"].get<std::string>();
    }
    Object* target = nullptr;
    try {
        target = ctx.resolveObject(j["target"]);
    } catch (const LoadError& e) {
        throw LoadError(std::string("target: ") + e.what());
    }
    if (!target) throw LoadError("method call '" + out.method + "' has no target");
    out.target = target;
    // The lookup is repeated on each invoke; here it proves that the names fit and supplies the
    // argument's kind.
    const MethodInfo* m = nullptr;
    std::string why;
    Component* comp = findCallTarget(*target, out.component, out.method, &m, &why);
    if (!comp) throw LoadError(why);
    // A null arg is the same as none: hasArg stays false and the widget's value may be passed.
    if (j.contains("arg") && !j["arg"].is_null()) {
        // Of several declarations under one name, the call with an argument uses one that takes one.
        for (const MethodInfo& overload : comp->classInfo().methods)
            if (overload.name == out.method && overload.arg != ArgKind::None) {
                m = &overload;
                break;
            }
        // Reached with kind None only if no declaration of that name takes an argument.
        if (m->arg == ArgKind::None)
            throw LoadError("method '" + out.method + "' takes no argument");
        try {
            // The method's declared kind, not the look of the JSON, decides how the argument is
            // read.
            out.arg = readValue(j["arg"], m->arg, ctx);
        } catch (const LoadError& e) {
            throw LoadError(std::string("arg: ") + e.what());
        }
        out.hasArg = true;
    }
}

// Used when an object tree is copied: the target goes through the remap table, so a call can
// follow its target into the copy. hasArg must travel with arg, or invoke() would ignore the fixed
// argument.
void FieldTraits<UiCall>::copy(const UiCall& s, UiCall& d, const RemapTable& remap) {
    d.component = s.component;
    d.method = s.method;
    d.hasArg = s.hasArg;
    FieldTraits<Handle<Object>>::copy(s.target, d.target, remap);
    // An object passed as the argument needs the same remapping as the target; the other kinds are
    // plain values.
    if (auto* h = std::get_if<Handle<Object>>(&s.arg)) {
        Handle<Object> copied;
        FieldTraits<Handle<Object>>::copy(*h, copied, remap);
        d.arg = copied;
    } else {
        d.arg = s.arg;
    }
}

// Lists the handles a call holds, the target and an object argument if there is one, under paths
// such as "x.target" and "x.arg".
void FieldTraits<UiCall>::refs(UiCall& c, const std::string& path, std::vector<RefSlot>& out) {
    FieldTraits<Handle<Object>>::refs(c.target, path + ".target", out);
    if (auto* h = std::get_if<Handle<Object>>(&c.arg))
        FieldTraits<Handle<Object>>::refs(*h, path + ".arg", out);
}

}  // namespace ir
