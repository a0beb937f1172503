// The type registry: factories, fields and operations by name, so scene data can create
// components, set their settings and bind their operations. Each subsystem registers its types
// in one explicit function; nothing registers itself from a static initialiser.
//
//   r.Component<building>("building")
//       .Field("Health", &building::Health)
//       .Operation("LevelComplete", &building::LevelComplete);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/component.h"
#include "platform/reflect/value.h"

using Json = nlohmann::json;

class LoadContext;
class SceneObject;
class Transform;

// Old object -> its copy, used to point references inside an instantiated tree at the copy.
struct RefRemap {
    std::unordered_map<const Object*, Object*> map;
    Object* Find(const Object* o) const {
        auto it = map.find(o);
        return it == map.end() ? nullptr : it->second;
    }
};

struct FieldInfo {
    std::string name;
    std::function<void(void* self, const Json& value, LoadContext& ctx)> read;
    std::function<void(void* self, const RefRemap& remap)> remap;  // empty for plain values
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    bool Parse(const Json& j, int& out) const;  // a name or a number of a listed value
};

struct OperationInfo {
    std::string name;
    std::string typeName;  // the type that declares it
    ArgKind arg = ArgKind::None;
    const EnumInfo* enumInfo = nullptr;
    // For object arguments: whether a given target fits the parameter (a transform, a scene
    // object or a component of the parameter's type).
    std::function<bool(const ObjectArg&)> acceptsObject;
    std::string objectTypeName;
    std::function<void(Object* self, const Value& arg)> invoke;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::type_index cppType = typeid(void);
    bool isComponent = false;
    uint32_t callbackMask = callbacks::kAll;
    std::function<std::unique_ptr<::Component>()> create;
    std::function<std::unique_ptr<::Component>(const ::Component&)> clone;
    std::function<Component*()> instance;  // the class-wide instance, for types that have one
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* FindField(std::string_view field) const;
    void FindOperations(std::string_view op, std::vector<const OperationInfo*>& out) const;
    bool IsA(const TypeInfo* other) const;
};

class Registry {
  public:
    static Registry& Global();

    template <class T>
    class Builder;

    // A component type; `Base` is its registered base (fields and operations are inherited).
    template <class T, class Base = ::Component>
    Builder<T> Component(std::string name);
    // A plain record used as a field value (HitData, ActivityData, MinMax...).
    template <class T>
    Builder<T> Record(std::string name);
    // A non-component engine type with operations (SceneObject, Transform).
    template <class T>
    Builder<T> Engine(std::string name);
    template <class E>
    EnumInfo& Enum(std::string name, std::vector<std::pair<std::string, int>> values);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    template <class T>
    const TypeInfo* Find() const {
        return Find(std::type_index(typeid(T)));
    }
    const EnumInfo* FindEnum(std::type_index type) const;
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

  private:
    TypeInfo& Add(std::string name, std::type_index type);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::vector<std::unique_ptr<EnumInfo>> enums_;
    std::unordered_map<std::type_index, EnumInfo*> enumsByType_;
};

// Registers the engine's own types (SceneObject, Transform, Component); idempotent.
void RegisterEngineTypes(Registry& r);

// Calls `op` with `arg` on `target` (an Object: scene object or component) by name, choosing the
// overload by the argument's type. False when there is no such operation.
bool CallOperation(Object& target, std::string_view op, const Value& arg = {});
// Calls `op` on the class-wide instance of the registered type `typeName`. False (and nothing
// happens) when the type is not registered, has no instance right now or lacks the operation:
// calls into parts of the game that are not there yet are skipped this way.
bool CallInstance(std::string_view typeName, std::string_view op, const Value& arg = {});
// Picks the overload of `candidates` that takes `arg`; nullptr when none does.
const OperationInfo* ChooseOverload(const std::vector<const OperationInfo*>& candidates,
                                    const Value& arg);

#include "platform/reflect/registry_impl.h"
