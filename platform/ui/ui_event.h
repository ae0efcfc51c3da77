// Widget events bound in scene files: a list of calls of a component method by its declared
// name, with an optional fixed argument. In a scene file:
//
//   "onClick": [ { "target": "@menu", "component": "MainMenu", "method": "OpenSelectedLevel",
//                  "arg": 3 },
//                { "target": "@screens", "method": "PlaySound" } ]
//
// "component" is optional (the first component of the target that declares the method).
// The argument is read for the method's declared kind when the scene loads, so a wrong kind or
// an unknown method is a located load error. A call without "arg" to a method that takes the
// widget's own value (a slider's float, a toggle's bool) receives that value.
// Code can also add listeners at run time.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/object/reflect.h"

namespace ir {

struct UiCall {
    Handle<Object> target;
    std::string component;  // class name; empty: first component declaring the method
    std::string method;
    Value arg;
    bool hasArg = false;
};

class UiEvent {
public:
    std::vector<UiCall> calls;  // from the scene

    void addListener(std::function<void(const Value&)> fn) { m_listeners.push_back(std::move(fn)); }
    void addListener(std::function<void()> fn) {
        m_listeners.push_back([f = std::move(fn)](const Value&) { f(); });
    }
    void removeAllListeners() { m_listeners.clear(); }
    size_t listenerCount() const { return m_listeners.size(); }

    // Runs every scene call, then every listener. A call whose target is gone, or that throws,
    // is logged and skipped; the rest still run.
    void invoke(const Value& widgetValue = {}) const;

private:
    std::vector<std::function<void(const Value&)>> m_listeners;
};

// Finds the component of `target` that a call names (nullptr, with a reason, when none).
Component* findCallTarget(Object& target, const std::string& component, const std::string& method,
                          const MethodInfo** methodOut, std::string* whyNot);

template <>
struct FieldTraits<UiCall> {
    static const char* name() { return "method call"; }
    static void read(const Json& j, UiCall& out, ReadContext& ctx);
    static void copy(const UiCall& s, UiCall& d, const RemapTable& remap);
    static void refs(UiCall& c, const std::string& path, std::vector<RefSlot>& out);
};

template <>
struct FieldTraits<UiEvent> {
    static const char* name() { return "event (list of method calls)"; }
    static void read(const Json& j, UiEvent& out, ReadContext& ctx) {
        FieldTraits<std::vector<UiCall>>::read(j, out.calls, ctx);
    }
    // Run-time listeners belong to the original and are not copied.
    static void copy(const UiEvent& s, UiEvent& d, const RemapTable& remap) {
        FieldTraits<std::vector<UiCall>>::copy(s.calls, d.calls, remap);
    }
    static void refs(UiEvent& e, const std::string& path, std::vector<RefSlot>& out) {
        FieldTraits<std::vector<UiCall>>::refs(e.calls, path, out);
    }
};

}  // namespace ir
