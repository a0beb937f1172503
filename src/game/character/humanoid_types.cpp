// Scene-data names of humanoid behaviour.
#include "game/character/humanoid_types.h"

#include "game/character/humanoid_behavior.h"
#include "game/scripting/action_trigger.h"
#include "game/scripting/animation_event_triggers.h"
#include "platform/animation/animator.h"
#include "platform/ik/full_body_biped_ik.h"
#include "platform/ik/hand_poser.h"
#include "platform/reflect/registry.h"
#include "platform/render/camera.h"

// Ties scene-data names to members of the humanoid components, so that data can fill their fields
// and call their operations. Each name is a string separate from its member pointer, so renaming a
// member in code leaves the data's name unchanged. Spellings such as "EffectPostion" and
// "RightHandPoseTransfrom" are therefore part of the data format, and correcting one here would
// break the match with data that uses it.
void RegisterHumanoidTypes(Registry& r) {
    // ActionPerforming and CurrentTrigger are not bound: SetAction fills them while the game runs.
    r.Component<HumanoidBehavior>("HumanoidBehavior")
        .Field("CharacterName", &HumanoidBehavior::CharacterName)
        .Field("DefaultAction", &HumanoidBehavior::DefaultAction)
        .Field("AnimationTriggers", &HumanoidBehavior::AnimationTriggers)
        .Operation("StopAction", &HumanoidBehavior::StopAction)
        .Operation("SetDefaultState", &HumanoidBehavior::SetDefaultState)
        .Operation("ActionEvents", &HumanoidBehavior::ActionEvents);
    // DefaultPos and DefaultRot stay out because Awake overwrites them.
    r.Component<StateIK>("StateIK")
        .Field("Manual", &StateIK::Manual)
        .Field("IsPlayer", &StateIK::IsPlayer)
        .Field("Body", &StateIK::Body)
        .Field("EffectPostion", &StateIK::EffectPostion)
        .Field("EffectRotation", &StateIK::EffectRotation)
        .Field("RightHand", &StateIK::RightHand)
        .Field("LeftHand", &StateIK::LeftHand)
        .Field("RightHandPoser", &StateIK::RightHandPoser)
        .Field("LeftHandPoser", &StateIK::LeftHandPoser)
        .Field("RightHandPoseTransfrom", &StateIK::RightHandPoseTransfrom)
        .Field("LeftHandPoseTransForm", &StateIK::LeftHandPoseTransForm)
        .Operation("SetIk", &StateIK::SetIk)
        .Operation("Reset", &StateIK::Reset);
    // The look flag and the weight are running state that TickUpdate maintains, so only the
    // settings are bound.
    r.Component<LookAtIKHandler>("LookAtIKHandler")
        .Field("camera", &LookAtIKHandler::camera)
        .Field("viewAngle", &LookAtIKHandler::viewAngle);
    // MakeChild needs its binding because no callback of the class calls it.
    r.Component<MakeBoneChild>("MakeBoneChild")
        .Field("IsPlayer", &MakeBoneChild::IsPlayer)
        .Field("m_Animator", &MakeBoneChild::m_Animator)
        .Field("BoneToFollow", &MakeBoneChild::BoneToFollow)
        .Field("PositionRef", &MakeBoneChild::PositionRef)
        .Operation("MakeChild", &MakeBoneChild::MakeChild);
    r.Component<FollowHead>("FollowHead").Field("ObjectToFollow", &FollowHead::ObjectToFollow);
}
