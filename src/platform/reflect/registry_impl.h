// Template half of registry.h: builders that turn member pointers into fields and operations.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "platform/reflect/codecs.h"

namespace reflect_detail {

template <class A>
constexpr ArgKind KindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string>)
        return ArgKind::String;
    else if constexpr (std::is_enum_v<D>)
        return ArgKind::Enum;
    else if constexpr (std::is_pointer_v<D>)
        return ArgKind::Object;
    else
        static_assert(sizeof(D) == 0,
                      "operations take bool, int, float, string, an enum or an object pointer");
}

// A text argument as the call site holds it; an argument of another kind reads as "".
inline const std::string& TextArg(const Value& v) {
    static const std::string kNone;
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : kNone;
}

template <class A>
std::remove_cvref_t<A> ConvertArg(const Value& v) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) {
        return std::holds_alternative<bool>(v) ? std::get<bool>(v) : false;
    } else if constexpr (std::is_same_v<D, int>) {
        return std::holds_alternative<int>(v) ? std::get<int>(v) : 0;
    } else if constexpr (std::is_same_v<D, float>) {
        if (std::holds_alternative<float>(v)) return std::get<float>(v);
        return std::holds_alternative<int>(v) ? static_cast<float>(std::get<int>(v)) : 0.0f;
    } else if constexpr (std::is_same_v<D, std::string>) {
        return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
    } else if constexpr (std::is_enum_v<D>) {
        return static_cast<D>(std::holds_alternative<int>(v) ? std::get<int>(v) : 0);
    } else {
        using P = std::remove_pointer_t<D>;
        if (!std::holds_alternative<ObjectArg>(v)) return nullptr;
        const ObjectArg& o = std::get<ObjectArg>(v);
        if (!o.target) return nullptr;
        RefTarget t{o.object(), o.component()};
        P* out = nullptr;
        const Object* owner = nullptr;
        BindTarget<std::remove_cv_t<P>>(t, out, owner);
        return out;
    }
}

template <class T>
T* SelfCast(Object* self) {
    if constexpr (std::is_same_v<T, Transform>) {
        return TransformOf(AsSceneObject(self));
    } else {
        return dynamic_cast<T*>(self);
    }
}

// The `self` of a field reader: a component's fields get the Component subobject (what the
// loader and Instantiate hold), a record's get the record itself. Casting through Component keeps
// types whose Component base is not their first base (an interface listed first) correct.
template <class T>
T* FieldSelf(void* self) {
    if constexpr (std::is_base_of_v<::Component, T>)
        return static_cast<T*>(static_cast<::Component*>(self));
    else
        return static_cast<T*>(self);
}

}  // namespace reflect_detail

template <class T>
class Registry::Builder {
  public:
    explicit Builder(TypeInfo& info) : info_(info) {}

    template <class F, class C>
    Builder& Field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the field belongs to another type");
        FieldInfo f;
        f.name = std::move(name);
        f.read = [member](void* self, const Json& j, LoadContext& ctx) {
            Codec<F>::Read(reflect_detail::FieldSelf<T>(self)->*member, j, ctx);
        };
        f.remap = [member](void* self, const RefRemap& r) {
            Codec<F>::Remap(reflect_detail::FieldSelf<T>(self)->*member, r);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A field whose value must also pass `ok`; `expected` says what it must be ("a number from
    // 0 to 1"). A value that fails is a located error, "expected <expected>, got <value>", and the
    // field keeps what it had: a value out of range is a slip in the data, caught where it was
    // written rather than misbehaving later.
    template <class F, class C, class Ok>
    Builder& Field(std::string name, F C::*member, Ok ok, std::string expected) {
        static_assert(std::is_base_of_v<C, T>, "the field belongs to another type");
        FieldInfo f;
        f.name = std::move(name);
        f.read = [member, ok, expected](void* self, const Json& j, LoadContext& ctx) {
            T* t = reflect_detail::FieldSelf<T>(self);
            F v = t->*member;
            const size_t before = ctx.errors.size();
            Codec<F>::Read(v, j, ctx);
            if (ctx.errors.size() != before) return;
            if (!ok(v)) return ctx.Error("expected " + expected + ", got " + j.dump());
            t->*member = v;
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A list field that must hold at least `least` entries; `what` names them ("pick-up
    // triggers, one per car"). A shorter list is a located error, "expected at least <least>
    // <what>, got <n>". Read in place, not through a copy: references in the list bind after the
    // read, into the list that stays.
    template <class E, class C>
    Builder& ListField(std::string name, std::vector<E> C::*member, size_t least,
                       std::string what) {
        static_assert(std::is_base_of_v<C, T>, "the field belongs to another type");
        FieldInfo f;
        f.name = std::move(name);
        f.read = [member, least, what](void* self, const Json& j, LoadContext& ctx) {
            std::vector<E>& list = reflect_detail::FieldSelf<T>(self)->*member;
            const size_t before = ctx.errors.size();
            Codec<std::vector<E>>::Read(list, j, ctx);
            if (ctx.errors.size() == before && list.size() < least)
                ctx.Error("expected at least " + std::to_string(least) + " " + what + ", got " +
                          std::to_string(list.size()));
        };
        f.remap = [member](void* self, const RefRemap& r) {
            Codec<std::vector<E>>::Remap(reflect_detail::FieldSelf<T>(self)->*member, r);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A field written through a setter (a property of the component).
    template <class V>
    Builder& Property(std::string name, void (T::*setter)(V)) {
        FieldInfo f;
        f.name = std::move(name);
        f.read = [setter](void* self, const Json& j, LoadContext& ctx) {
            std::remove_cvref_t<V> v{};
            Codec<std::remove_cvref_t<V>>::Read(v, j, ctx);
            (reflect_detail::FieldSelf<T>(self)->*setter)(v);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class R, class C, class... A>
    Builder& Operation(std::string name, R (C::*fn)(A...)) {
        return AddOperation<R, C, A...>(std::move(name),
                                        [fn](C* self, A... a) { (self->*fn)(a...); });
    }
    template <class R, class C, class... A>
    Builder& Operation(std::string name, R (C::*fn)(A...) const) {
        return AddOperation<R, C, A...>(std::move(name),
                                        [fn](C* self, A... a) { (self->*fn)(a...); });
    }

    // The class-wide instance getter, so by-name calls can reach the singleton.
    Builder& Instance(::Component* (*getter)()) {
        info_.instance = getter;
        return *this;
    }

    TypeInfo& info() { return info_; }

  private:
    template <class R, class C, class... A, class Call>
    Builder& AddOperation(std::string name, Call call) {
        static_assert(sizeof...(A) <= 1, "operations take no argument or one constant");
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>,
                      "the operation belongs to another type");
        OperationInfo op;
        op.name = std::move(name);
        op.typeName = info_.name;
        if constexpr (sizeof...(A) == 1) {
            using Arg = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
            op.arg = reflect_detail::KindOf<Arg>();
            if constexpr (std::is_enum_v<Arg>) op.enumInfo = reflect_detail::FindEnum(typeid(Arg));
            if constexpr (std::is_pointer_v<Arg>) {
                using P = std::remove_cv_t<std::remove_pointer_t<Arg>>;
                op.objectTypeName = reflect_detail::TypeLabel(typeid(P));
                op.acceptsObject = [](const ObjectArg& o) {
                    RefTarget t{o.object(), o.component()};
                    P* out = nullptr;
                    const Object* owner = nullptr;
                    return BindTarget<P>(t, out, owner).empty();
                };
            }
            op.invoke = [call](Object* self, const Value& v) {
                if (T* s = reflect_detail::SelfCast<T>(self)) {
                    if constexpr (std::is_same_v<Arg, std::string>)
                        call(s, reflect_detail::TextArg(v));  // copied only if taken by value
                    else
                        call(s, reflect_detail::ConvertArg<Arg>(v));
                }
            };
        } else {
            op.arg = ArgKind::None;
            op.invoke = [call](Object* self, const Value&) {
                if (T* s = reflect_detail::SelfCast<T>(self)) call(s);
            };
        }
        info_.operations.push_back(std::move(op));
        return *this;
    }

    TypeInfo& info_;
};

template <class T, class Base>
Registry::Builder<T> Registry::Component(std::string name) {
    static_assert(std::is_base_of_v<::Component, T>, "a component type derives from Component");
    TypeInfo& info = Add(std::move(name), typeid(T));
    info.isComponent = true;
    info.base = std::is_same_v<T, ::Component> ? nullptr : Find(typeid(Base));
    info.callbackMask = CallbackMaskOf<T>();
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.create = [] { return std::unique_ptr<::Component>(new T()); };
        if constexpr (std::is_copy_constructible_v<T>) {
            info.clone = [](const ::Component& c) {
                return std::unique_ptr<::Component>(new T(static_cast<const T&>(c)));
            };
        } else {
            info.clone = [](const ::Component&) { return std::unique_ptr<::Component>(new T()); };
        }
    }
    return Builder<T>(info);
}

template <class T>
Registry::Builder<T> Registry::Record(std::string name) {
    TypeInfo& info = Add(std::move(name), typeid(T));
    return Builder<T>(info);
}

template <class T>
Registry::Builder<T> Registry::Engine(std::string name) {
    TypeInfo& info = Add(std::move(name), typeid(T));
    return Builder<T>(info);
}

template <class E>
EnumInfo& Registry::Enum(std::string name, std::vector<std::pair<std::string, int>> values) {
    auto it = enumsByType_.find(typeid(E));
    if (it != enumsByType_.end()) return *it->second;
    auto e = std::make_unique<EnumInfo>();
    e->name = std::move(name);
    e->values = std::move(values);
    EnumInfo& ref = *e;
    enumsByType_[typeid(E)] = e.get();
    enums_.push_back(std::move(e));
    return ref;
}
