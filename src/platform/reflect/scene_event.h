// A SceneEvent: an ordered list of calls, each a target and one of its operations with at most
// one constant argument, configured with the scene data and resolved when the scene loads.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect/value.h"

struct OperationInfo;

class SceneEvent {
  public:
    struct Call {
        Ref<Object> target;  // a SceneObject or a Component
        const OperationInfo* operation = nullptr;
        Value arg;
        std::string text;  // "target call" as written, for messages
    };

    // Calls every entry in order; entries whose target is gone are skipped.
    void Invoke() const;
    bool empty() const { return calls.empty(); }
    size_t size() const { return calls.size(); }

    std::vector<Call> calls;
};
