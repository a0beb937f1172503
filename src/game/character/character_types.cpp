// Character types for scene data: locomotion, the ground-check asset, input, abilities, the
// stand-alone mover and the math helpers' component.
#include "game/character/character_types.h"

#include "game/character/as_methods.h"
#include "game/character/character_ability.h"
#include "game/character/character_controller.h"
#include "game/character/controller.h"
#include "game/character/controller_input_manager.h"
#include "game/character/grounder.h"
#include "game/character/humanoid_types.h"
#include "game/character/min_max.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input_types.h"
#include "platform/reflect/registry.h"

// Describes the character types to a registry by pairing text names with pointers to members and
// methods. Input types go in first and humanoid types last; between them come plain records, then
// components. The names are separate strings, so renaming a C++ member does not change the name
// that data sees.
void RegisterCharacterTypes(Registry& r) {
    // The HUD's stick and buttons are what the player's input reads.
    RegisterInputTypes(r);
    // The controller's m_RunMovementSpeed is a field of this type.
    r.Record<MinMax>("MinMax").Field("min", &MinMax::min).Field("max", &MinMax::max);
    // Characters reach these settings through m_Grounder; with none assigned, the controller's
    // Move returns at once.
    r.Record<Grounder>("Grounder")
        .Field("HandleRotation", &Grounder::HandleRotation)
        .Field("PositionSpeed", &Grounder::PositionSpeed)
        .Field("RotationSpeed", &Grounder::RotationSpeed)
        .Field("GroundCheckOffset", &Grounder::GroundCheckOffset)
        .Field("Debuging", &Grounder::Debuging);
    // No fields: the three references are protected and come from Init, not from data.
    r.Record<CharacterAbility>("CharacterAbility");
    r.Record<Swiming>("Swiming");

    using CC = CharacterController;
    // Only settings are listed. Run-time state such as m_IsGrounded or m_TurnAmount is left out
    // because Move works it out again, and the private references are looked up in Start. JumpCH
    // is an operation so that the "JumpUp" animation event can reach it.
    r.Component<CC>("CharacterController")
        .Field("m_Character", &CC::m_Character)
        .Field("UseRootMotion", &CC::UseRootMotion)
        .Field("m_WalkMovementSpeed", &CC::m_WalkMovementSpeed)
        .Field("m_RunMovementSpeed", &CC::m_RunMovementSpeed)
        .Field("m_MovingTurnSpeed", &CC::m_MovingTurnSpeed)
        .Field("m_StationaryTurnSpeed", &CC::m_StationaryTurnSpeed)
        .Field("m_JumpPower", &CC::m_JumpPower)
        .Field("m_AirMovementSpeed", &CC::m_AirMovementSpeed)
        .Field("m_RunDampThreshold", &CC::m_RunDampThreshold)
        .Field("m_MoveSpeedMultiplier", &CC::m_MoveSpeedMultiplier)
        .Field("m_AnimSpeedMultiplier", &CC::m_AnimSpeedMultiplier)
        .Field("m_LeanAngle", &CC::m_LeanAngle)
        .Field("ForwardMask", &CC::ForwardMask)
        .Field("ForwarCastHeight", &CC::ForwarCastHeight)
        .Field("ForwarCastDistance", &CC::ForwarCastDistance)
        .Field("m_Grounder", &CC::m_Grounder)
        .Field("m_GravityMultiplier", &CC::m_GravityMultiplier)
        .Field("m_GroundCheckDistance", &CC::m_GroundCheckDistance)
        .Field("m_GroundCheckDistanceOffset", &CC::m_GroundCheckDistanceOffset)
        .Field("GroundMask", &CC::GroundMask)
        .Operation("JumpCH", &CC::JumpCH);

    using CIM = ControllerInputManager;
    // Init fills in the camera, character and combat references, so they are not fields. Run here
    // is the audio source, not the m_Run toggle.
    r.Component<CIM>("ControllerInputManager")
        .Field("CanControl", &CIM::CanControl)
        .Field("Idle", &CIM::Idle)
        .Field("Run", &CIM::Run)
        .Field("WaterParticles", &CIM::WaterParticles)
        .Operation("Init", &CIM::Init);

    // The body and camera are found in Start, and the velocity is renewed each Update.
    r.Component<Controller>("Controller").Field("moveSpeed", &Controller::moveSpeed);
    r.Component<Align>("Align")
        .Operation("AlignTransform", &Align::AlignTransform)
        .Operation("UnParent", &Align::UnParent);
    RegisterHumanoidTypes(r);
}
