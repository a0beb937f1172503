// The animation phase.
#include "platform/animation/animator_system.h"

#include "platform/animation/animator.h"

AnimatorSystem& AnimatorSystem::Current() {
    World& w = World::Current();
    if (auto* s = w.GetSystem<AnimatorSystem>()) return *s;
    return w.AddSystem<AnimatorSystem>(&w);
}

void AnimatorSystem::AdvanceAnimators() {
    World& w = world_ ? *world_ : World::Current();
    const float dt = w.clock().deltaTime;
    // An event or hook may disable or destroy another animator of this frame: it leaves the list
    // at once and is skipped.
    // The animators a few places ahead are asked for their memory meanwhile (see WalkList).
    constexpr size_t kObjectAhead = 4, kHookAhead = 2;
    auto live = w.Live<Animator>();
    for (auto it = live.begin(); it != live.end(); ++it) {
        __builtin_prefetch(it.ahead(kObjectAhead));
        if (const Animator* ahead = it.ahead(kHookAhead)) ahead->Prefetch();
        if (Animator* a = *it; a->isActiveAndEnabled()) a->Advance(dt);
    }
}
