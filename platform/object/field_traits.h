// Field codecs for reflection: how each field type is read from a scene file, copied into a
// spawned copy (with references remapped) and listed as references.
#pragma once
#include <cmath>
#include <limits>

namespace ir {

namespace detail {
// Does not return, so the readers below test the JSON type, call this on a mismatch and go on to
// convert without an else branch.
[[noreturn]] void fieldTypeError(const char* expected, const Json& got);
float readFloat(const Json& j);
glm::vec3 readVec(const Json& j, int n, float fill);
}  // namespace detail

template <>
struct FieldTraits<int> {
    static const char* name() { return "int"; }
    static void read(const Json& j, int& out, ReadContext&) {
        if (!j.is_number_integer()) {
            // A float is accepted only when it has no fraction and its magnitude is below 2^31,
            // which keeps the cast in range: 5.0 reads as 5, while 2.5 and 3e9 end in the type
            // error. Nothing is rounded.
            if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() &&
                std::abs(j.get<double>()) < 2147483648.0) {
                out = int(j.get<double>());
                return;
            }
            detail::fieldTypeError("int", j);
        }
        // Fetched at 64 bits so that a number such as 3000000000 reaches the range check whole;
        // asking for an int directly would narrow it first.
        auto v = j.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            detail::fieldTypeError("int (32-bit)", j);
        out = int(v);
    }
    // A plain value points at nothing, so the remap table goes unused and refs adds no entry. Both
    // still take the common signature, because the array codec calls its element's codec without
    // knowing its type.
    static void copy(const int& s, int& d, const RemapTable&) { d = s; }
    static void refs(int&, const std::string&, std::vector<RefSlot>&) {}
};

template <>
struct FieldTraits<float> {
    static const char* name() { return "float"; }
    static void read(const Json& j, float& out, ReadContext&) { out = detail::readFloat(j); }
    static void copy(const float& s, float& d, const RemapTable&) { d = s; }
    static void refs(float&, const std::string&, std::vector<RefSlot>&) {}
};

template <>
struct FieldTraits<bool> {
    static const char* name() { return "bool"; }
    static void read(const Json& j, bool& out, ReadContext&) {
        // Stricter than valueAs: 0 and 1 are refused here, while an int held in a Value does
        // convert to bool.
        if (!j.is_boolean()) detail::fieldTypeError("bool", j);
        out = j.get<bool>();
    }
    static void copy(const bool& s, bool& d, const RemapTable&) { d = s; }
    static void refs(bool&, const std::string&, std::vector<RefSlot>&) {}
};

template <>
struct FieldTraits<std::string> {
    static const char* name() { return "text"; }
    static void read(const Json& j, std::string& out, ReadContext&) {
        if (!j.is_string()) detail::fieldTypeError("text", j);
        out = j.get<std::string>();
    }
    static void copy(const std::string& s, std::string& d, const RemapTable&) { d = s; }
    static void refs(std::string&, const std::string&, std::vector<RefSlot>&) {}
};

template <>
struct FieldTraits<glm::vec2> {
    static const char* name() { return "vec2"; }
    static void read(const Json& j, glm::vec2& out, ReadContext&) {
        glm::vec3 v = detail::readVec(j, 2, 0);
        out = {v.x, v.y};
    }
    static void copy(const glm::vec2& s, glm::vec2& d, const RemapTable&) { d = s; }
    static void refs(glm::vec2&, const std::string&, std::vector<RefSlot>&) {}
};

template <>
struct FieldTraits<glm::vec3> {
    static const char* name() { return "vec3"; }
    static void read(const Json& j, glm::vec3& out, ReadContext&) { out = detail::readVec(j, 3, 0); }
    static void copy(const glm::vec3& s, glm::vec3& d, const RemapTable&) { d = s; }
    static void refs(glm::vec3&, const std::string&, std::vector<RefSlot>&) {}
};

// Quaternions are written as Euler angles in degrees.
template <>
struct FieldTraits<glm::quat> {
    static const char* name() { return "rotation (Euler degrees)"; }
    static void read(const Json& j, glm::quat& out, ReadContext&) {
        out = quatFromEuler(detail::readVec(j, 3, 0));
    }
    static void copy(const glm::quat& s, glm::quat& d, const RemapTable&) { d = s; }
    static void refs(glm::quat&, const std::string&, std::vector<RefSlot>&) {}
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
    static const char* name() { return "colour"; }
    static void read(const Json& j, Color& out, ReadContext&);
    static void copy(const Color& s, Color& d, const RemapTable&) { d = s; }
    static void refs(Color&, const std::string&, std::vector<RefSlot>&) {}
};

// Enums go through the int codec and so share its rules for whole floats and range. The number is
// not compared with the enumerators, so code that switches on such a field can meet a value that
// has no name.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const char* name() { return "enum (int)"; }
    static void read(const Json& j, E& out, ReadContext& ctx) {
        int v = 0;
        FieldTraits<int>::read(j, v, ctx);
        out = E(v);
    }
    static void copy(const E& s, E& d, const RemapTable&) { d = s; }
    static void refs(E&, const std::string&, std::vector<RefSlot>&) {}
};

// References: "@id" or "@id/Child/Path" in the file; null or absent leaves the handle empty.
template <class T>
struct FieldTraits<Handle<T>> {
    static const char* name() {
        if constexpr (std::is_same_v<T, Object>) return "object reference";
        else return "component reference";
    }
    static void read(const Json& j, Handle<T>& out, ReadContext& ctx) {
        if (j.is_null()) {
            out.reset();
            return;
        }
        Object* o = ctx.resolveObject(j);
        if constexpr (std::is_same_v<T, Object>) {
            // A null result simply makes an empty handle here; the component branch below treats
            // the same null as an error.
            out = o;
        } else {
            // The JSON names an object and T picks the component on it, so one "@id" can fill
            // handles of different component types. A null object and an object without a T both
            // end in the LoadError, with "?" in place of the path for the former.
            T* c = o ? o->getComponent<T>() : nullptr;
            if (!c)
                throw LoadError("object " + (o ? o->path() : std::string("?")) + " has no " +
                                std::string(T::kClassName));
            out = c;
        }
    }
    // Keeps references inside a copied group internal. If A refers to B and both were copied, the
    // table maps B to its copy and the new A refers to that; a reference to something outside the
    // group finds no entry and stays on the same target.
    static void copy(const Handle<T>& s, Handle<T>& d, const RemapTable& remap) {
        T* target = s.get();
        if (target)
            if (Referable* mapped = remap.find(target)) {
                // The cast is unchecked: it relies on the table pairing a target with a copy of
                // the same class.
                d = static_cast<T*>(mapped);
                return;
            }
        // Also reached when the source is empty. Slot and generation are copied as they are, so a
        // handle whose target was destroyed still answers true to isSet in the copy.
        d = s;
    }
    static void refs(Handle<T>& h, const std::string& path, std::vector<RefSlot>& out) {
        // Both callbacks hold the handle by reference. The entry is valid only while the field
        // stays where it is, so resizing a vector that contains it, or destroying its owner,
        // leaves the entry dangling.
        out.push_back({path, [&h] { return bool(h); }, [&h] { h.reset(); }});
    }
};

// X cannot be bool: std::vector<bool> hands out proxies, and the bool codec needs a real bool
// reference.
template <class X>
struct FieldTraits<std::vector<X>> {
    static const char* name() {
        // Static because the returned pointer must outlive the call. Names nest: a vector of int
        // vectors gives "array of array of int".
        static std::string n = std::string("array of ") + FieldTraits<X>::name();
        return n.c_str();
    }
    static void read(const Json& j, std::vector<X>& out, ReadContext& ctx) {
        if (!j.is_array()) detail::fieldTypeError("array", j);
        // Clearing before the resize makes each element start from its default. Without it, a
        // record whose JSON omits a field would keep that field from the old element at the same
        // index.
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                FieldTraits<X>::read(j[i], out[i], ctx);
            } catch (const LoadError& e) {
                // Each level puts its own place in front as the error travels outwards, so a bad x
                // in the third element of a field "points" reads "points: [2]: x: ...".
                throw LoadError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
    static void copy(const std::vector<X>& s, std::vector<X>& d, const RemapTable& remap) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldTraits<X>::copy(s[i], d[i], remap);
    }
    static void refs(std::vector<X>& v, const std::string& path, std::vector<RefSlot>& out) {
        for (size_t i = 0; i < v.size(); ++i)
            FieldTraits<X>::refs(v[i], path + "[" + std::to_string(i) + "]", out);
    }
};

// Nested records: a plain struct with `static void reflect(Reflector<R>&)`.
template <class R>
struct FieldTraits<R, std::enable_if_t<Reflectable<R> && !std::is_base_of_v<Component, R>>> {
    // The field list is built by R::reflect on first use and then shared by read, copy and refs
    // for this type.
    static const std::vector<FieldInfo>& fields() {
        static std::vector<FieldInfo> f = [] {
            std::vector<FieldInfo> v;
            Reflector<R> r(v, nullptr);
            R::reflect(r);
            return v;
        }();
        return f;
    }
    static const char* name() { return "record"; }
    static void read(const Json& j, R& out, ReadContext& ctx) {
        if (!j.is_object()) detail::fieldTypeError("record (object)", j);
        // Driven by the keys present in the JSON: a field that is not mentioned keeps the value it
        // had in `out`, and an unknown key is an error. Keys read before a failing one have
        // already been stored.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const FieldInfo* f = nullptr;
            for (auto& fi : fields())
                if (fi.name == it.key()) f = &fi;
            if (!f) throw LoadError("unknown field '" + it.key() + "'");
            try {
                f->read(&out, it.value(), ctx);
            } catch (const LoadError& e) {
                throw LoadError(it.key() + ": " + e.what());
            }
        }
    }
    // Covers reflected fields only; a member that reflect leaves out keeps what `d` had.
    static void copy(const R& s, R& d, const RemapTable& remap) {
        for (auto& f : fields()) f.copy(&s, &d, remap);
    }
    static void refs(R& r, const std::string& path, std::vector<RefSlot>& out) {
        for (auto& f : fields()) f.refs(&r, path + ".", out);
    }
};

// Converts a Value to a C++ type, returning false with `out` untouched when the held alternative
// does not fit. Only a few conversions are made: int 3 gives float 3.0 or bool true, but a float
// never becomes an int.
template <class T>
bool valueAs(const Value& v, T& out) {
    if constexpr (std::is_same_v<T, float>) {
        if (auto* f = std::get_if<float>(&v)) return out = *f, true;
        if (auto* i = std::get_if<int>(&v)) return out = float(*i), true;
        return false;
    } else if constexpr (std::is_same_v<T, int>) {
        if (auto* i = std::get_if<int>(&v)) return out = *i, true;
        return false;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (auto* b = std::get_if<bool>(&v)) return out = *b, true;
        if (auto* i = std::get_if<int>(&v)) return out = *i != 0, true;
        return false;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto* s = std::get_if<std::string>(&v)) return out = *s, true;
        // An unset Value counts as empty text, and likewise as an empty handle below; for numbers
        // and bools it is a mismatch.
        if (std::holds_alternative<std::monostate>(v)) return out = {}, true;
        return false;
    } else if constexpr (std::is_same_v<T, Handle<Object>>) {
        if (auto* h = std::get_if<Handle<Object>>(&v)) return out = *h, true;
        if (std::holds_alternative<std::monostate>(v)) return out = {}, true;
        return false;
    } else {
        // Other types, such as component handles and vectors, compile but get false.
        return false;
    }
}

// A method-call argument written in a scene file (button bindings, animation events).
Value readValue(const Json& j, ArgKind kind, ReadContext& ctx);

}  // namespace ir
