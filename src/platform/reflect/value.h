// The constant argument of a scene-event call or a by-name operation call.
#pragma once

#include <string>
#include <variant>

#include "platform/core/object.h"

class SceneObject;
class Component;

// An object reference given as an argument: a scene object ("#id") or a component ("#id:Type").
struct ObjectArg {
    Ref<Object> target;
    SceneObject* object() const;   // the object itself, or the component's object
    Component* component() const;  // the component, when one was named
};

using Value = std::variant<std::monostate, bool, int, float, std::string, ObjectArg>;

enum class ArgKind { None, Bool, Int, Float, String, Enum, Object };
const char* ArgKindName(ArgKind k);
