// Weapons and enemies types for scene data.
#include "game/weapons/weapons_types.h"

#include "game/character/character_controller.h"
#include "game/combat/combat_mechanics.h"
#include "game/weapons/ai_chase_range.h"
#include "game/weapons/ai_controller.h"
#include "platform/animation/animator.h"
#include "platform/core/transform.h"
#include "platform/nav/nav.h"
#include "platform/reflect/registry.h"

void RegisterWeaponTypes(Registry& r) {
    r.Component<AIController>("AIController")
        .Field("target", &AIController::target)
        .Field(
            "StoppingDistance", &AIController::StoppingDistance,
            [](float v) { return v >= 0 && v <= 1000; }, "a distance of 0 to 1000 metres")
        .Field("Combat", &AIController::Combat)
        .Field("Debug", &AIController::Debug)
        .Field(
            "WaitTime", &AIController::WaitTime, [](float v) { return v >= 0 && v <= 3600; },
            "0 to 3600 seconds")
        .Field("m_TimlineController", &AIController::m_TimlineController)
        .Operation("SetTarget", &AIController::SetTarget)
        .Operation("SetTargetPlayer", &AIController::SetTargetPlayer)
        .Operation("TargetisPlayer", &AIController::TargetisPlayer)
        .Operation("StopAgent", &AIController::StopAgent)
        .Operation("SetTimelineDestination", &AIController::SetTimelineDestination);

    r.Component<AIChaseRange>("AIChaseRange")
        .Field("Home", &AIChaseRange::Home)
        .Field(
            "Range", &AIChaseRange::Range, [](float v) { return v > 0 && v <= 10000; },
            "a range above 0 and at most 10000 metres");
}
