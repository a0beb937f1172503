// State hooks: small behaviours attached to animator states in the controller asset
// ({"hooks": [{"type": "AttackHook", "openAt": 0.3}]}) that hear when their state is entered,
// updated each frame, moved (root motion) and left. Every animator gets its own instances.
//
// A hook type is a registered record with a factory:
//   RegisterStateHook<AttackHook>(r, "AttackHook").Field("openAt", &AttackHook::openAt);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/reflect/registry.h"

class Animator;

struct AnimatorStateInfo {
    std::string_view name;
    float normalizedTime = 0;  // counts passes: 1.5 is halfway through the second loop
    float length = 1;          // seconds of one pass
    int layer = 0;
};

class StateHook {
  public:
    virtual ~StateHook() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void OnStateMove(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
};

namespace state_hooks {
using Factory = std::function<std::unique_ptr<StateHook>(const Json& fields, LoadContext& ctx)>;
void Add(std::string name, Factory factory);
// A hook of the registered type `name` with `fields` read into it; null (and an error in `ctx`)
// for an unknown type. Field errors are reported and the hook is still made.
std::unique_ptr<StateHook> Create(std::string_view name, const Json& fields, LoadContext& ctx);
}  // namespace state_hooks

template <class T>
Registry::Builder<T> RegisterStateHook(Registry& r, std::string name) {
    static_assert(std::is_base_of_v<StateHook, T>, "a state hook derives from StateHook");
    Registry::Builder<T> builder = r.Record<T>(name);
    const TypeInfo* info = &builder.info();
    state_hooks::Add(std::move(name), [info](const Json& fields, LoadContext& ctx) {
        auto hook = std::make_unique<T>();
        reflect_detail::ReadRecord(*info, hook.get(), fields, ctx);
        return std::unique_ptr<StateHook>(std::move(hook));
    });
    return builder;
}
