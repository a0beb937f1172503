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
    found_.clear();
    w.FindAll(found_);
    // By reference: an event or hook may destroy another animator of this frame.
    live_.assign(found_.begin(), found_.end());
    const float dt = w.clock().deltaTime;
    for (auto& ref : live_)
        if (Animator* a = ref.get(); a && a->isActiveAndEnabled()) a->Advance(dt);
}
