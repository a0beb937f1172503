// How each field type is read from scene data and re-pointed when a tree is instantiated.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/color.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/load_context.h"
#include "platform/reflect/scene_event.h"

using Json = nlohmann::json;
struct RefRemap;
struct TypeInfo;
struct EnumInfo;
class Transform;
class SceneObject;
class Component;

namespace reflect_detail {
// The templates below reach the registry through these plain functions, defined in registry.cpp,
// so this header needs no more than forward declarations of TypeInfo, EnumInfo and RefRemap.
const TypeInfo* FindRecord(const std::type_info& t);
const EnumInfo* FindEnum(const std::type_info& t);
void ReadRecord(const TypeInfo& info, void* self, const Json& j, LoadContext& ctx);
void RemapRecord(const TypeInfo& info, void* self, const RefRemap& remap);
bool ParseEnum(const EnumInfo& info, const Json& j, int& out);
std::string TypeLabel(const std::type_info& t);
// Gives null for a null `o` without asking the remap, so callers may pass the result of a failed
// cast.
Object* RemapFind(const RefRemap& remap, const Object* o);
void ReadSceneEvent(SceneEvent& e, const Json& j, LoadContext& ctx);
void RemapSceneEvent(SceneEvent& e, const RefRemap& remap);
// Writes `out` only when all `n` numbers are there and fit a float.
bool ReadFloats(const Json& j, LoadContext& ctx, float* out, size_t n, const char* what);
bool FitsFloat(const Json& j);
bool ReadColor(const Json& j, LoadContext& ctx, Color& out);
// These four conversions turn null into null, which lets Codec<Ref<T>>::Remap chain them and test
// the result once.
Transform* TransformOf(SceneObject* o);
SceneObject* AsSceneObject(Object* o);
Object* AsObject(SceneObject* o);
Object* OwnerOfTransform(Transform* t);
}  // namespace reflect_detail

// Casts a resolved target to what a field or parameter wants: a transform, a scene object, any
// Object, or a component (or interface) found on the object. Returns "" or the reason it fails.
template <class T>
std::string BindTarget(const RefTarget& t, T*& out, const Object*& owner) {
    using namespace reflect_detail;
    // Cleared first, so a returned reason always comes with both outputs null.
    out = nullptr;
    owner = nullptr;
    if (!t.object) return "nothing to refer to";
    if constexpr (std::is_same_v<T, Transform>) {
        // A named component plays no part here: "#id:Type" and "#id" give the same transform. A
        // Transform is not handled as an Object itself, so the scene object serves as owner.
        out = TransformOf(t.object);
        owner = AsObject(t.object);
    } else if constexpr (std::is_same_v<T, SceneObject>) {
        out = t.object;
        owner = AsObject(t.object);
    } else if constexpr (std::is_same_v<T, Object>) {
        // For a plain Object the component wins when the text named one; otherwise the reference
        // means the scene object itself.
        out = t.component ? static_cast<Object*>(t.component) : AsObject(t.object);
        owner = out;
    } else {
        // A named component must itself be a T. There is no fallback to another component on the
        // object, so "#id:Type" can fail where "#id" would succeed.
        if (t.component) {
            out = dynamic_cast<T*>(t.component);
            if (!out) return "the component is not a " + TypeLabel(typeid(T));
        } else {
            out = t.object->template GetComponent<T>();
            if (!out) return "the object has no " + TypeLabel(typeid(T));
        }
        // T may be an interface that does not derive from Object, so the owner is found by a cast
        // across the implementing component. That cast needs T to be polymorphic.
        owner = dynamic_cast<const Object*>(out);
    }
    return "";
}

// Read reports a value it can't take through `ctx` and carries on, so one load collects many
// errors. Scalars keep their old value on an error, while records and lists may end up partly
// read. Remap visits the references inside a value after a tree is copied; types that hold none
// have an empty one.
template <class T, class Enable = void>
struct Codec {
    // Enums by name or number; other classes are registered records.
    static void Read(T& v, const Json& j, LoadContext& ctx) {
        if constexpr (std::is_enum_v<T>) {
            const EnumInfo* e = reflect_detail::FindEnum(typeid(T));
            int n = 0;
            if (!e) {
                ctx.Error("enum type is not registered");
            } else if (reflect_detail::ParseEnum(*e, j, n)) {
                // Reached only after ParseEnum matched a registered value, so an unlisted number
                // is not cast into the enum.
                v = static_cast<T>(n);
            } else {
                ctx.Error("'" + j.dump() + "' is not a value of " +
                          reflect_detail::TypeLabel(typeid(T)));
            }
        } else {
            const TypeInfo* info = reflect_detail::FindRecord(typeid(T));
            if (!info)
                return ctx.Error("record type " + reflect_detail::TypeLabel(typeid(T)) +
                                 " is not registered");
            reflect_detail::ReadRecord(*info, &v, j, ctx);
        }
    }
    static void Remap(T& v, const RefRemap& r) {
        // Enums hold no references. An unregistered record is skipped silently here, since Read is
        // where that is reported.
        if constexpr (!std::is_enum_v<T>) {
            if (const TypeInfo* info = reflect_detail::FindRecord(typeid(T)))
                reflect_detail::RemapRecord(*info, &v, r);
        }
    }
};

template <>
struct Codec<bool> {
    static void Read(bool& v, const Json& j, LoadContext& ctx) {
        // The integers 0 and 1 are taken as well, but 1.0 is a float in JSON terms and is refused,
        // as are 2 and "true".
        if (j.is_boolean())
            v = j.get<bool>();
        else if (j.is_number_integer() && (j.get<int64_t>() == 0 || j.get<int64_t>() == 1))
            v = j.get<int64_t>() == 1;
        else
            ctx.Error("expected true or false, got " + j.dump());
    }
    static void Remap(bool&, const RefRemap&) {}
};

template <>
struct Codec<int> {
    // A whole number that fits an int: 4294967296 or 1e20 is an error, never a wrapped value.
    static void Read(int& v, const Json& j, LoadContext& ctx) {
        if (j.is_number_unsigned()) {
            // Unsigned values are compared as uint64_t. Read as int64_t, 18446744073709551615
            // would become -1 and pass the range test below.
            if (j.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX))
                return void(v = static_cast<int>(j.get<uint64_t>()));
        } else if (j.is_number_integer()) {
            const int64_t n = j.get<int64_t>();
            if (n >= INT32_MIN && n <= INT32_MAX) return void(v = static_cast<int>(n));
        } else if (j.is_number_float()) {
            const double d = j.get<double>();
            // The range is tested before the cast, because converting an out-of-range double to
            // int is undefined. The cast back then rejects fractions: 3.0 gives 3 and is kept, 2.5
            // gives 2, which differs, and is an error.
            if (d >= INT32_MIN && d <= INT32_MAX && d == static_cast<double>(static_cast<int>(d)))
                return void(v = static_cast<int>(d));
        }
        ctx.Error("expected an integer, got " + j.dump());
    }
    static void Remap(int&, const RefRemap&) {}
};

template <>
struct Codec<float> {
    static void Read(float& v, const Json& j, LoadContext& ctx) {
        // A number beyond float range, such as 1e39, is reported instead of turning into infinity.
        if (reflect_detail::FitsFloat(j))
            v = j.get<float>();
        else
            ctx.Error("expected a number, got " + j.dump());
    }
    static void Remap(float&, const RefRemap&) {}
};

template <>
struct Codec<std::string> {
    static void Read(std::string& v, const Json& j, LoadContext& ctx) {
        if (j.is_string())
            v = j.get<std::string>();
        else
            ctx.Error("expected a string, got " + j.dump());
    }
    static void Remap(std::string&, const RefRemap&) {}
};

template <>
struct Codec<vec2> {
    static void Read(vec2& v, const Json& j, LoadContext& ctx) {
        // &v.x is used as the start of an array of floats, here and for vec3, vec4 and quat's
        // angles, so the components must stay adjacent and in this order.
        reflect_detail::ReadFloats(j, ctx, &v.x, 2, "[x, y]");
    }
    static void Remap(vec2&, const RefRemap&) {}
};
template <>
struct Codec<vec3> {
    static void Read(vec3& v, const Json& j, LoadContext& ctx) {
        reflect_detail::ReadFloats(j, ctx, &v.x, 3, "[x, y, z]");
    }
    static void Remap(vec3&, const RefRemap&) {}
};
template <>
struct Codec<vec4> {
    static void Read(vec4& v, const Json& j, LoadContext& ctx) {
        reflect_detail::ReadFloats(j, ctx, &v.x, 4, "[x, y, z, w]");
    }
    static void Remap(vec4&, const RefRemap&) {}
};
// Rotations are written as Euler degrees [x, y, z].
template <>
struct Codec<quat> {
    static void Read(quat& v, const Json& j, LoadContext& ctx) {
        // The angles go to a temporary, so a malformed value leaves the rotation as it was.
        vec3 e{0};
        if (reflect_detail::ReadFloats(j, ctx, &e.x, 3, "Euler degrees [x, y, z]"))
            v = math::Euler(e);
    }
    static void Remap(quat&, const RefRemap&) {}
};
template <>
struct Codec<Color> {
    static void Read(Color& v, const Json& j, LoadContext& ctx) {
        reflect_detail::ReadColor(j, ctx, v);
    }
    static void Remap(Color&, const RefRemap&) {}
};

// The longest list a field takes from scene data; shipped lists hold a few dozen entries, and
// every entry is usually walked each frame.
inline constexpr size_t kMaxSceneListEntries = 1024;

template <class T>
struct Codec<std::vector<T>> {
    static void Read(std::vector<T>& v, const Json& j, LoadContext& ctx) {
        // Both checks come before clear(), so a value that is not a list, or a list that is too
        // long, keeps the old contents.
        if (!j.is_array()) return ctx.Error("expected a list, got " + j.dump());
        if (j.size() > kMaxSceneListEntries)
            return ctx.Error("a list of " + std::to_string(j.size()) + " entries; at most " +
                             std::to_string(kMaxSceneListEntries) + " are taken");
        v.clear();
        // Sized once, before the elements are read: Codec<Ref<T>>::Read keeps the address of its
        // element until references resolve, and growing the list later would move the elements.
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            // Adds the index to the pointer, so an error in the third entry of "/Targets" is
            // reported at "/Targets/2". The other entries are still read.
            LoadContext::Scope s(ctx, i);
            Codec<T>::Read(v[i], j[i], ctx);
        }
    }
    static void Remap(std::vector<T>& v, const RefRemap& r) {
        for (auto& e : v) Codec<T>::Remap(e, r);
    }
};

template <class T>
struct Codec<Ref<T>> {
    // null clears the reference; a bad one is an error that leaves it as it was.
    static void Read(Ref<T>& v, const Json& j, LoadContext& ctx) {
        // Null takes effect at once, while a string leaves the old reference in place until
        // resolution succeeds.
        if (j.is_null()) return v.reset();
        if (!j.is_string()) return ctx.Error("expected a reference like \"#id\", got " + j.dump());
        // The address is captured, not the value, so the field must not move or be destroyed
        // before the context runs the callback.
        Ref<T>* field = &v;
        ctx.ResolveLater(j.get<std::string>(), [field](const RefTarget& t) {
            T* p = nullptr;
            const Object* owner = nullptr;
            std::string why = BindTarget<T>(t, p, owner);
            if (!why.empty()) return why;
            *field = Ref<T>(p, owner);
            return std::string();
        });
    }
    static void Remap(Ref<T>& v, const RefRemap& r) {
        T* p = v.get();
        if (!p) return;
        if constexpr (std::is_same_v<T, Transform>) {
            // A Transform is looked up by the scene object that owns it, and the reference is then
            // rebuilt from that object's counterpart.
            Object* n = reflect_detail::RemapFind(r, reflect_detail::OwnerOfTransform(p));
            if (auto* so = reflect_detail::AsSceneObject(n))
                v = Ref<T>(reflect_detail::TransformOf(so), n);
        } else {
            Object* n = reflect_detail::RemapFind(r, dynamic_cast<const Object*>(p));
            // With no counterpart in the remap the reference stays as it is, still pointing at the
            // original target.
            if (!n) return;
            if (T* np = dynamic_cast<T*>(n)) v = Ref<T>(np, n);
        }
    }
};

template <>
struct Codec<SceneEvent> {
    static void Read(SceneEvent& v, const Json& j, LoadContext& ctx) {
        reflect_detail::ReadSceneEvent(v, j, ctx);
    }
    static void Remap(SceneEvent& v, const RefRemap& r) { reflect_detail::RemapSceneEvent(v, r); }
};
