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
    for (Animator* a : w.Live<Animator>())
        if (a->isActiveAndEnabled()) a->Advance(dt);
}
