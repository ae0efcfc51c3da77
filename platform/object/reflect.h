// Reflection: each component class declares, in one place, its fields (name, type, default) and
// its methods callable by name. Scene files, template copies, delayed calls, animation events,
// button bindings and messages by name all go through these declarations.
//
//   class LevelStats : public Component {
//       IR_COMPONENT(LevelStats)
//   public:
//       float levelTime = 0;
//       static void reflect(Reflector<LevelStats>& r) { r.field("levelTime", &LevelStats::levelTime); }
//   };
//   // once, in a registration function the executable calls: registerClass<LevelStats>();
#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/object/json_text.h"
#include "platform/object/object.h"
#include "platform/object/value.h"

namespace ir {

using Json = nlohmann::json;

// Thrown by field readers; the scene loader adds file and object path.
class LoadError : public std::runtime_error {
public:
    explicit LoadError(const std::string& what) : std::runtime_error(what) {}
};

// What a field reader needs from the loader: resolving references written in the file.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    // "@id", "@id/Child/Leaf" or null; throws LoadError when it resolves to nothing.
    virtual Object* resolveObject(const Json& ref) = 0;
};

// Maps template objects and components to their copies while spawning.
class RemapTable {
public:
    void add(const Referable* from, Referable* to) { m_map[from] = to; }
    Referable* find(const Referable* from) const {
        auto it = m_map.find(from);
        return it == m_map.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<const Referable*, Referable*> m_map;
};

// Every reference a component holds, for validation and the missing-reference tests.
struct RefSlot {
    std::string field;          // "objectives[2]" or "settings.target"
    std::function<bool()> isSet;
    std::function<void()> clear;
};

// How a reference field may be left in a scene. A class that declares referencesRequired() uses
// its references without checking them, so the content check reports each one a scene leaves
// empty, except those declared MayBeEmpty: filled in by the component itself before its first
// frame, used by only some levels, or never read.
enum class FieldFlag { None, MayBeEmpty };

struct FieldInfo {
    std::string name;
    std::string typeName;
    FieldFlag flag = FieldFlag::None;
    std::function<void(void* obj, const Json&, ReadContext&)> read;
    std::function<void(const void* src, void* dst, const RemapTable&)> copy;
    std::function<void(void* obj, const std::string& prefix, std::vector<RefSlot>&)> refs;
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Value&)> call;
    // The member it calls, so code naming the member finds the declared name
    // (Behaviour::invoke(&Class::Method, delay)): the member pointer's type and a test for it.
    const std::type_info* memberType = nullptr;
    std::function<bool(const void* member)> isMember;
    bool fromHost = false;  // the host layer may call it by message (Reflector::hostMethod)
};

class ClassInfo {
public:
    std::string name;
    bool isBehaviour = false;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    bool referencesRequired = false;  // see FieldFlag
    // Which per-step callbacks (LoopCallback bits) the class overrides; the frame loop visits
    // a behaviour only for those, so a class without an Update costs nothing in that pass.
    uint8_t loopCallbacks = kAllLoopCallbacks;

    const FieldInfo* findField(std::string_view n) const;
    // A name may be declared several times with different argument kinds (GameOver() and
    // GameOver(text)). findMethod gives the first declared; methodFor the one that takes `arg`
    // (same kind, then an int given to a float, then the first); methodTaking(n, kind) an exact one.
    const MethodInfo* findMethod(std::string_view n) const;
    const MethodInfo* methodFor(std::string_view n, const Value& arg) const;
    const MethodInfo* methodTaking(std::string_view n, ArgKind kind) const;
    // The text method `n` that the host layer may call, or null.
    const MethodInfo* hostMethod(std::string_view n) const;
    // Copies every declared field from src to dst, remapping references through `remap`.
    void copyFields(const Component& src, Component& dst, const RemapTable& remap) const;
    std::vector<RefSlot> references(Component& c) const;
    // The references a scene must set: none unless the class declares referencesRequired(),
    // then those of every field not declared MayBeEmpty.
    std::vector<RefSlot> requiredReferences(Component& c) const;
};

// Lookup of registered classes by name (scene files name their components this way).
const ClassInfo* findClass(std::string_view name);
std::vector<const ClassInfo*> allClasses();
void registerClassInfo(ClassInfo* info);

// Field codecs: read from JSON, copy with remapping, list references.
template <class T, class = void>
struct FieldTraits;

template <class T>
struct Record;  // nested record support, see Reflector::field on a struct with reflect()

template <class T>
concept Reflectable = requires(T t) { T::reflect; };

std::string jsonTypeName(const Json& j);

// Converts a method-call argument; false when the kinds do not fit.
template <class T>
bool valueAs(const Value& v, T& out);

template <class T>
class Reflector {
public:
    // `classFlags` is the class's own info; a base class's or a record's declarations get none.
    explicit Reflector(std::vector<FieldInfo>& fields, std::vector<MethodInfo>* methods,
                       ClassInfo* classFlags = nullptr)
        : m_fields(fields), m_methods(methods), m_class(classFlags) {}

    template <class F>
    Reflector& field(std::string name, F T::*member, FieldFlag flag = FieldFlag::None) {
        FieldInfo f;
        f.name = name;
        f.typeName = FieldTraits<F>::name();
        f.flag = flag;
        f.read = [member](void* obj, const Json& j, ReadContext& ctx) {
            FieldTraits<F>::read(j, static_cast<T*>(obj)->*member, ctx);
        };
        f.copy = [member](const void* src, void* dst, const RemapTable& remap) {
            FieldTraits<F>::copy(static_cast<const T*>(src)->*member, static_cast<T*>(dst)->*member,
                                 remap);
        };
        f.refs = [member, name](void* obj, const std::string& prefix, std::vector<RefSlot>& out) {
            FieldTraits<F>::refs(static_cast<T*>(obj)->*member, prefix + name, out);
        };
        replaceOrAdd(std::move(f));
        return *this;
    }

    // This class uses its references unchecked (see FieldFlag); its subclasses say so themselves.
    Reflector& referencesRequired() {
        if (m_class) m_class->referencesRequired = true;
        return *this;
    }

    // Includes the fields and methods a base class declares.
    template <class B>
    Reflector& base() {
        Reflector<B> r(m_fields, m_methods);
        B::reflect(r);
        return *this;
    }

    // C is the class that declares the member (T or a base), as &T::Method names it.
    template <class C>
    Reflector& method(std::string name, void (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        addMethod(std::move(name), ArgKind::None,
                  [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); });
        return remember(fn);
    }
    template <class C, class A>
    Reflector& method(std::string name, void (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        using Arg = std::remove_cvref_t<A>;
        addMethod(std::move(name), kindOf<Arg>(), [fn](Component& c, const Value& v) {
            Arg a{};
            if (!valueAs(v, a)) throw std::invalid_argument("wrong argument type");
            (static_cast<T&>(c).*fn)(a);
        });
        return remember(fn);
    }

    // A text method that the host layer may also call by message. Host messages reach no other
    // method: the host names the object and the method, and is not trusted with the rest.
    Reflector& hostMethod(std::string name, void (T::*fn)(const std::string&)) {
        method(name, fn);
        if (m_methods)
            for (auto& m : *m_methods)
                if (m.name == name && m.arg == ArgKind::Text) m.fromHost = true;
        return *this;
    }

private:
    template <class A>
    static constexpr ArgKind kindOf() {
        if constexpr (std::is_same_v<A, int>) return ArgKind::Int;
        else if constexpr (std::is_same_v<A, float>) return ArgKind::Float;
        else if constexpr (std::is_same_v<A, bool>) return ArgKind::Bool;
        else if constexpr (std::is_same_v<A, std::string>) return ArgKind::Text;
        else if constexpr (std::is_same_v<A, Handle<Object>>) return ArgKind::Object;
        else static_assert(sizeof(A) == 0, "methods by name take int, float, bool, text or object");
    }
    void addMethod(std::string name, ArgKind kind, std::function<void(Component&, const Value&)> call) {
        if (!m_methods) return;
        for (auto& m : *m_methods)
            if (m.name == name && m.arg == kind) {
                m.call = std::move(call);
                m_last = &m;
                return;
            }
        MethodInfo m;
        m.name = std::move(name);
        m.arg = kind;
        m.call = std::move(call);
        m_methods->push_back(std::move(m));
        m_last = &m_methods->back();
    }
    template <class M>
    Reflector& remember(M fn) {
        if (!m_last) return *this;
        m_last->memberType = &typeid(M);
        m_last->isMember = [fn](const void* member) { return *static_cast<const M*>(member) == fn; };
        m_last = nullptr;
        return *this;
    }
    void replaceOrAdd(FieldInfo f) {
        for (auto& e : m_fields)
            if (e.name == f.name) {
                e = std::move(f);
                return;
            }
        m_fields.push_back(std::move(f));
    }
    std::vector<FieldInfo>& m_fields;
    std::vector<MethodInfo>* m_methods;
    MethodInfo* m_last = nullptr;  // the entry addMethod just wrote
    ClassInfo* m_class;
};

// The class info of T, built on first use and registered by name.
template <class T>
const ClassInfo& classInfoOf() {
    static ClassInfo* info = [] {
        auto* ci = new ClassInfo;
        ci->name = std::string(T::kClassName);
        ci->isBehaviour = std::is_base_of_v<Behaviour, T>;
        if constexpr (std::is_base_of_v<Behaviour, T>) ci->loopCallbacks = T::overriddenLoopCallbacks();
        ci->create = [] { return std::unique_ptr<Component>(new T()); };
        Reflector<T> r(ci->fields, &ci->methods, ci);
        T::reflect(r);
        registerClassInfo(ci);
        return ci;
    }();
    return *info;
}

template <class T>
void registerClass() {
    (void)classInfoOf<T>();
}

// Inside a component class: its name and class info. A class with nothing to declare may leave
// out reflect() only if a base class has one.
#define IR_COMPONENT(ClassName)                                                         \
public:                                                                                 \
    static constexpr std::string_view kClassName = #ClassName;                          \
    static const ::ir::ClassInfo& staticClass() { return ::ir::classInfoOf<ClassName>(); } \
    const ::ir::ClassInfo& classInfo() const override { return staticClass(); }         \
    /* Inside the class, so private overrides count too. */                             \
    template <class Self = ClassName>                                                   \
    static uint8_t overriddenLoopCallbacks() {                                          \
        if constexpr (std::is_base_of_v<::ir::Behaviour, Self>)                         \
            return IR_LOOP_OVERRIDES(Self);                                             \
        else                                                                            \
            return 0;                                                                   \
    }                                                                                   \
                                                                                        \
private:

}  // namespace ir

#include "platform/object/field_traits.h"
