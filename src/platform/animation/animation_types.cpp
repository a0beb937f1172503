// Animation types for scene data: fields and the operations animation events and scene events use.
#include "platform/animation/animation_types.h"

#include "platform/animation/animator.h"
#include "platform/animation/animator_codec.h"
#include "platform/reflect/registry.h"

void RegisterAnimationTypes(Registry& r) {
    r.Component<Animator>("Animator")
        .Field("speed", &Animator::speed)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Field("controller", &Animator::controller)
        .Operation("Play", static_cast<void (Animator::*)(std::string)>(&Animator::Play))
        .Operation("SetTrigger", &Animator::SetTrigger)
        .Operation("ResetTrigger", &Animator::ResetTrigger);
}
