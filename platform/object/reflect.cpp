// The class registry and the field codecs that are not templates.
#include "platform/object/reflect.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/log/log.h"

namespace ir {
namespace {
// Holds the process-wide table from class name to ClassInfo and turns JSON values into typed
// fields and call arguments. Registration, lookup and listing share one mutex, which guards the
// map and not the infos it points to. classInfoOf() fills an info in before registering it, so a
// class found here already has its fields and methods. The readers report bad input by throwing
// LoadError through fieldTypeError(), so they return only converted values.
struct Registry {
    std::mutex mutex;
    std::map<std::string, ClassInfo*, std::less<>> byName;
};
// Built on the first call, so classes can register during static initialisation whatever order the
// source files start in.
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

void registerClassInfo(ClassInfo* info) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // emplace leaves an existing entry alone. Registering the same info twice is silent; a second
    // info under a taken name is logged and stays out of lookups, though its own class still
    // reaches it through staticClass().
    auto [it, inserted] = r.byName.emplace(info->name, info);
    if (!inserted && it->second != info)
        logError("two component classes are named '" + info->name + "'; the first one stays");
}

const ClassInfo* findClass(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> allClasses() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<const ClassInfo*> out;
    for (auto& [n, c] : r.byName) out.push_back(c);
    return out;
}

const FieldInfo* ClassInfo::findField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* ClassInfo::findMethod(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

// Only the text overload counts, so an Int method of the same name neither matches nor hides it.
const MethodInfo* ClassInfo::hostMethod(std::string_view n) const {
    const MethodInfo* m = methodTaking(n, ArgKind::Text);
    return m && m->fromHost ? m : nullptr;
}

const MethodInfo* ClassInfo::methodTaking(std::string_view n, ArgKind kind) const {
    for (auto& m : methods)
        if (m.name == n && m.arg == kind) return &m;
    return nullptr;
}

const MethodInfo* ClassInfo::methodFor(std::string_view n, const Value& arg) const {
    // Indexed by Value::index(), so the order here must follow the variant's alternatives: an int
    // is alternative 1 and selects ArgKind::Int.
    static constexpr ArgKind kinds[] = {ArgKind::None, ArgKind::Int, ArgKind::Float,
                                        ArgKind::Bool, ArgKind::Text, ArgKind::Object};
    if (const MethodInfo* m = methodTaking(n, kinds[arg.index()])) return m;
    if (std::holds_alternative<int>(arg))
        if (const MethodInfo* m = methodTaking(n, ArgKind::Float)) return m;
    // This last resort can return a method of another kind. One without an argument ignores the
    // value; one with an argument throws from its call if valueAs() refuses it.
    return findMethod(n);
}

// Both components must be of the class this info describes, because the codecs cast the untyped
// pointers straight to it.
void ClassInfo::copyFields(const Component& src, Component& dst, const RemapTable& remap) const {
    for (auto& f : fields) f.copy(&src, &dst, remap);
}

std::vector<RefSlot> ClassInfo::references(Component& c) const {
    std::vector<RefSlot> out;
    for (auto& f : fields) f.refs(&c, "", out);
    return out;
}

std::vector<RefSlot> ClassInfo::requiredReferences(Component& c) const {
    std::vector<RefSlot> out;
    if (!referencesRequired) return out;
    for (auto& f : fields)
        if (f.flag != FieldFlag::MayBeEmpty) f.refs(&c, "", out);
    return out;
}

const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "none";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::Bool: return "bool";
        case ArgKind::Text: return "text";
        case ArgKind::Object: return "object";
    }
    return "none";
}

std::string jsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "int";
        case Json::value_t::number_float: return "float";
        case Json::value_t::string: return "text";
        case Json::value_t::array: return "array";
        case Json::value_t::object: return "object";
        default: return "value";
    }
}

namespace detail {

void fieldTypeError(const char* expected, const Json& got) {
    const std::string shown = jsonPreview(got, 40);
    throw LoadError(std::string("expected ") + expected + ", got " + jsonTypeName(got) + " " + shown);
}

float readFloat(const Json& j) {
    if (!j.is_number()) fieldTypeError("float", j);
    double v = j.get<double>();
    // Checked as a double before narrowing: 1e39 is finite there but beyond the largest float,
    // about 3.4e38.
    if (!std::isfinite(v) || std::abs(v) > double(std::numeric_limits<float>::max()))
        fieldTypeError("finite float", j);
    return float(v);
}

glm::vec3 readVec(const Json& j, int n, float fill) {
    if (!j.is_array() || j.size() != size_t(n))
        fieldTypeError(n == 2 ? "[x, y]" : "[x, y, z]", j);
    // With n = 2 the third component keeps the fill, so [1, 2] with fill 0 gives (1, 2, 0).
    glm::vec3 v(fill);
    for (int i = 0; i < n; ++i) v[i] = readFloat(j[size_t(i)]);
    return v;
}

}  // namespace detail

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void FieldTraits<Color>::read(const Json& j, Color& out, ReadContext&) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float c[4] = {1, 1, 1, 1};
            bool ok = true;
            // Takes two digits per channel after the '#'. For #ff8000, i runs 0, 2, 4 and gives
            // 255/255, 128/255 and 0; the fourth channel keeps its 1 unless nine characters are
            // given.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
                if (hi < 0 || lo < 0) ok = false;
                else c[i / 2] = float(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {c[0], c[1], c[2], c[3]};
                return;
            }
        }
        detail::fieldTypeError("colour \"#rrggbb\" or \"#rrggbbaa\"", j);
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        detail::fieldTypeError("colour [r, g, b] or [r, g, b, a]", j);
    // Array channels are not limited to 0..1. They are stored one by one, so a bad later entry
    // throws with the earlier ones already written.
    out.r = detail::readFloat(j[0]);
    out.g = detail::readFloat(j[1]);
    out.b = detail::readFloat(j[2]);
    out.a = j.size() == 4 ? detail::readFloat(j[3]) : 1.0f;
}

Value readValue(const Json& j, ArgKind kind, ReadContext& ctx) {
    switch (kind) {
        case ArgKind::None: return {};
        case ArgKind::Int: {
            int v = 0;
            FieldTraits<int>::read(j, v, ctx);
            return v;
        }
        case ArgKind::Float: return detail::readFloat(j);
        case ArgKind::Bool: {
            bool v = false;
            FieldTraits<bool>::read(j, v, ctx);
            return v;
        }
        case ArgKind::Text: {
            std::string v;
            FieldTraits<std::string>::read(j, v, ctx);
            return v;
        }
        case ArgKind::Object: {
            // null means no object and gives an empty handle without asking the resolver.
            if (j.is_null()) return Handle<Object>{};
            return Handle<Object>(ctx.resolveObject(j));
        }
    }
    return {};
}

}  // namespace ir
