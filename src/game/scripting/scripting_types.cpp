// Scene-data names of the scripting components.
#include "game/scripting/scripting_types.h"

#include "game/character/humanoid_behavior.h"
#include "game/scripting/action_trigger.h"
#include "game/scripting/animation_event_triggers.h"
#include "game/scripting/animation_sounds.h"
#include "game/scripting/button_events.h"
#include "game/scripting/dialogue.h"
#include "game/scripting/event_triggers.h"
#include "game/scripting/lerp_value.h"
#include "game/scripting/steps_manager.h"
#include "game/scripting/trigger_events.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/camera/virtual_camera.h"
#include "platform/ik/full_body_biped_ik.h"
#include "platform/ik/look_at_ik.h"
#include "platform/reflect/registry.h"
#include "platform/ui/tween_animation.h"
#include "platform/ui/ui.h"

namespace {
// Tells the reflection registry which names scene data uses for the scripting components and
// records, and which members stand behind them. One function makes a chain of calls per type:
// fields by member pointer, a few with a range check and its wording, then the operations offered
// by name. The two small predicates are those checks. Two further registration functions are
// called at the end, so a single call covers the whole group.
bool NotNegative(const float& v) {
    return v >= 0;
}
// Both ends are shut out: 60 passes, while 0 and 180 fail. A perspective view cannot use either,
// since the tangent of half the angle would be 0 or unbounded. NaN fails too.
bool Lens(const float& v) {
    return v > 0 && v < 180;
}
}  // namespace

// The quoted names are the contract with scene data, and the member pointers are the link to the
// code. Renaming a member leaves the data working as long as its string stays; changing a string
// cuts off data saved under it. Odd spellings such as FiledOfview and OnClickInvokeButtton
// therefore have to stay in the strings.
void RegisterScriptingTypes(Registry& r) {
    // Shared wording for EnableDelay and Duration, which both use NotNegative. The text and the
    // check are passed separately, so a new limit means changing both. The pointer refers to a
    // literal, which lives as long as the program, so it stays valid after this function returns.
    const char* seconds = "seconds, 0 or more";

    // The last name is plural, OnDeactivateEvents, unlike the other three, and data has to match
    // it exactly.
    r.Component<EventTriggers>("EventTriggers")
        .Field("OnCreateEvent", &EventTriggers::OnCreateEvent)
        .Field("OnActivateEvent", &EventTriggers::OnActivateEvent)
        .Field("OnFirstFrameEvent", &EventTriggers::OnFirstFrameEvent)
        .Field("OnDeactivateEvents", &EventTriggers::OnDeactivateEvents);
    // A delay of 0 is accepted and -0.5 is not. NaN is refused as well, because no ordering
    // comparison with it holds. There is no upper limit.
    r.Component<EventTriggersDelay>("EventTriggersDelay")
        .Field("EnableDelay", &EventTriggersDelay::EnableDelay, NotNegative, seconds)
        .Field("OnActivateEvent", &EventTriggersDelay::OnActivateEvent);
    r.Component<DelayTriggerEvent>("DelayTriggerEvent")
        .Field("Events", &DelayTriggerEvent::Events)
        .Field("TimerText", &DelayTriggerEvent::TimerText)
        .Field("IgnoreTimeScale", &DelayTriggerEvent::IgnoreTimeScale)
        .Operation("TriggerEvent", &DelayTriggerEvent::TriggerEvent);
    // Registered by name alone: no field or operation of it is exposed here.
    r.Component<TimedDestroy>("TimedDestroy");

    r.Component<ConditionalTriggerEvents>("ConditionalTriggerEvents")
        .Field("OnTriggerEvent", &ConditionalTriggerEvents::OnTriggerEvent)
        .Operation("OnEvent", &ConditionalTriggerEvents::OnEvent);
    // The two Add operations each fill a single slot, the same one the matching conditional field
    // sets, so calling one replaces what the scene data put there.
    r.Component<TriggerEvents>("TriggerEvents")
        .Field("TriggerTags", &TriggerEvents::TriggerTags)
        .Field("OnVolumeEnterEvent", &TriggerEvents::OnVolumeEnterEvent)
        .Field("OnVolumeExitEvent", &TriggerEvents::OnVolumeExitEvent)
        .Field("OnEnterConditionalEvents", &TriggerEvents::OnEnterConditionalEvents)
        .Field("OnExitConditionalEvents", &TriggerEvents::OnExitConditionalEvents)
        .Operation("AddOnEnterConditionalEvent", &TriggerEvents::AddOnEnterConditionalEvent)
        .Operation("AddOnExitConditionalEvent", &TriggerEvents::AddOnExitConditionalEvent)
        .Operation("RemoveOnEnterConditionalEvent", &TriggerEvents::RemoveOnEnterConditionalEvent)
        .Operation("RemoveOnExitConditionalEvent", &TriggerEvents::RemoveOnExitConditionalEvent);
    r.Component<MakeChildEvent>("MakeChildEvent")
        .Field("TriggerTags", &MakeChildEvent::TriggerTags)
        .Field("OnVolumeEnterEvent", &MakeChildEvent::OnVolumeEnterEvent)
        .Field("OnVolumeExitEvent", &MakeChildEvent::OnVolumeExitEvent);
    // Looker can name several objects, and each is turned when a matching collider enters. On exit
    // only the event fires.
    r.Component<LookAtTrigger>("LookAtTrigger")
        .Field("TriggerTags", &LookAtTrigger::TriggerTags)
        .Field("Looker", &LookAtTrigger::Looker)
        .Field("OnVolumeEnterEvent", &LookAtTrigger::OnVolumeEnterEvent)
        .Field("OnVolumeExitEvent", &LookAtTrigger::OnVolumeExitEvent);

    // TriggerEvents looks for this component on its own object when a matching collider leaves,
    // and hides the object of Button. With Button empty, nothing is hidden.
    r.Component<ButtonEventsAssign>("ButtonEventsAssign")
        .Field("Button", &ButtonEventsAssign::Button)
        .Field("OnButtonClick", &ButtonEventsAssign::OnButtonClick)
        .Field("ConditionalEvents", &ButtonEventsAssign::ConditionalEvents)
        .Operation("AssignEvents", &ButtonEventsAssign::AssignEvents)
        .Operation("CancelEvents", &ButtonEventsAssign::CancelEvents)
        .Operation("AddConditionalEvent", &ButtonEventsAssign::AddConditionalEvent)
        .Operation("RemoveConditionalEvent", &ButtonEventsAssign::RemoveConditionalEvent);
    r.Component<ButtonInvoker>("ButtonInvoker")
        .Field("Button", &ButtonInvoker::Button)
        .Operation("OnClickInvokeButtton", &ButtonInvoker::OnClickInvokeButtton);

    r.Record<AnimationEvents>("AnimationEvents")
        .Field("EventCallBack", &AnimationEvents::EventCallBack)
        .Field("OnEventCallBack", &AnimationEvents::OnEventCallBack);
    r.Component<AnimationEventTriggers>("AnimationEventTriggers")
        .Field("AnimationCallBacks", &AnimationEventTriggers::AnimationCallBacks)
        .Operation("EventTrigger", &AnimationEventTriggers::EventTrigger)
        .Operation("CameraShake", &AnimationEventTriggers::CameraShake);

    // LerpSpeed uses the same check as the durations but has its own wording, because it is a rate
    // and not a time. The AnimationEvents field is a member of ActionTrigger, distinct from the
    // record type registered under that name above.
    r.Component<ActionTrigger>("ActionTrigger")
        .Field("IsPlayer", &ActionTrigger::IsPlayer)
        .Field("ActionToPerform", &ActionTrigger::ActionToPerform)
        .Field("Behavior", &ActionTrigger::Behavior)
        .Field("AnimationEvents", &ActionTrigger::AnimationEvents)
        .Field("TeleportPosition", &ActionTrigger::TeleportPosition)
        .Field("Lerp", &ActionTrigger::Lerp)
        .Field("LerpSpeed", &ActionTrigger::LerpSpeed, NotNegative, "a rate of 0 or more")
        .Field("Ik", &ActionTrigger::Ik)
        .Field("OnActionStart", &ActionTrigger::OnActionStart)
        .Field("OnActionStop", &ActionTrigger::OnActionStop)
        .Operation("SetAction", &ActionTrigger::SetAction)
        .Operation("StopAction", &ActionTrigger::StopAction)
        .Operation("AddUpdate", &ActionTrigger::AddUpdate)
        .Operation("RemoveUpdate", &ActionTrigger::RemoveUpdate)
        .Operation("TickUpdate", &ActionTrigger::TickUpdate);

    r.Record<Dialogue>("Dialogue")
        .Field("sentences", &Dialogue::sentences)
        .Field("Actions", &Dialogue::Actions)
        .Field("TriggerEvents", &Dialogue::TriggerEvents);
    // FiledOfview is the one field of this record with a check, and its text gives the unit.
    // BlendModeStart and BlendModeEnd exist on DialogueManager too; they are separate members, so
    // setting one pair does not set the other.
    r.Record<Dialogues>("Dialogues")
        .Field("Human", &Dialogues::Human)
        .Field("CharacterImage", &Dialogues::CharacterImage)
        .Field("AtEndDefaultState", &Dialogues::AtEndDefaultState)
        .Field("dialogue", &Dialogues::dialogue)
        .Field("DialogueEndEvent", &Dialogues::DialogueEndEvent)
        .Field("Focus", &Dialogues::Focus)
        .Field("FiledOfview", &Dialogues::FiledOfview, Lens, "degrees between 0 and 180")
        .Field("BlendModeStart", &Dialogues::BlendModeStart)
        .Field("BlendModeEnd", &Dialogues::BlendModeEnd);
    r.Component<DialogueTrigger>("DialogueTrigger")
        .Field("isPlayer", &DialogueTrigger::isPlayer)
        .Field("dialogues", &DialogueTrigger::dialogues)
        .Operation("TriggerDialogue", &DialogueTrigger::TriggerDialogue);
    // Instance is given a function, not an object, so registration does not need a manager to
    // exist yet. No other type in this function is registered that way.
    r.Component<DialogueManager>("DialogueManager")
        .Field("InitFromGameManager", &DialogueManager::InitFromGameManager)
        .Field("nameText", &DialogueManager::nameText)
        .Field("dialogueText", &DialogueManager::dialogueText)
        .Field("m_CharacterImage", &DialogueManager::m_CharacterImage)
        .Field("DialogueBox", &DialogueManager::DialogueBox)
        .Field("BlendModeStart", &DialogueManager::BlendModeStart)
        .Field("BlendModeEnd", &DialogueManager::BlendModeEnd)
        .Operation("Init", &DialogueManager::Init)
        .Operation("DisplayNextSentence", &DialogueManager::DisplayNextSentence)
        .Operation("EndDialogue", &DialogueManager::EndDialogue)
        .Operation("Dialoging", &DialogueManager::Dialoging)
        .Instance(&DialogueManager::InstanceComponent);

    // Lerp and Unlerp each have an overload per IK type, and a plain member pointer to them would
    // be ambiguous, so the casts choose by parameter type. Both overloads go in under one name,
    // which means the name alone does not tell them apart.
    r.Component<LerpValue>("LerpValue")
        .Field("IK", &LerpValue::IK)
        .Field("Duration", &LerpValue::Duration, NotNegative, seconds)
        .Operation("Lerp", static_cast<void (LerpValue::*)(LookAtIK*)>(&LerpValue::Lerp))
        .Operation("Lerp", static_cast<void (LerpValue::*)(FullBodyBipedIK*)>(&LerpValue::Lerp))
        .Operation("Unlerp", static_cast<void (LerpValue::*)(LookAtIK*)>(&LerpValue::Unlerp))
        .Operation("Unlerp",
                   static_cast<void (LerpValue::*)(FullBodyBipedIK*)>(&LerpValue::Unlerp));
    r.Component<TransformPositionLerp>("TransformPositionLerp")
        .Field("IsPlayer", &TransformPositionLerp::IsPlayer)
        .Field("MakeChild", &TransformPositionLerp::MakeChild)
        .Field("MakeChildOfBone", &TransformPositionLerp::MakeChildOfBone)
        .Field("m_Animator", &TransformPositionLerp::m_Animator)
        .Field("BoneToFollow", &TransformPositionLerp::BoneToFollow)
        .Field("PositionOffset", &TransformPositionLerp::PositionOffset)
        .Field("RotationOffset", &TransformPositionLerp::RotationOffset)
        .Operation("StartLerp", &TransformPositionLerp::StartLerp)
        .Operation("AddUpdate", &TransformPositionLerp::AddUpdate)
        .Operation("RemoveUpdate", &TransformPositionLerp::RemoveUpdate)
        .Operation("TickUpdate", &TransformPositionLerp::TickUpdate);
    RegisterCueTypes(r);
    // Adds StepsManager, StepTrigger and the SoundType enum. Their limits are set there and differ
    // from the ones here: a step cool-down stops at 60 seconds, while the durations above are
    // open-ended. Calling it separately as well would register those types twice.
    RegisterStepTypes(r);
}
