// The factories of state hook types by name.
#include "platform/animation/state_hook.h"

#include <unordered_map>

namespace {
// The map is a function-local static, built on first use, so a registration made during another
// file's static initialisation still finds it ready.
std::unordered_map<std::string, state_hooks::Factory>& factories() {
    static std::unordered_map<std::string, state_hooks::Factory> f;
    return f;
}
}  // namespace

namespace state_hooks {

// Assigning through operator[] makes a second registration under the same name replace the first.
void Add(std::string name, Factory factory) {
    factories()[std::move(name)] = std::move(factory);
}

std::unique_ptr<StateHook> Create(std::string_view name, const Json& fields, LoadContext& ctx) {
    auto it = factories().find(std::string(name));
    if (it == factories().end()) {
        LoadContext::Scope s(ctx, "type");
        ctx.Error("'" + std::string(name) + "' is not a registered state hook");
        return nullptr;
    }
    return it->second(fields, ctx);
}

}  // namespace state_hooks
