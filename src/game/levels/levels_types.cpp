// Level types for scene data: buildings and their companions.
#include "game/levels/levels_types.h"

#include "game/combat/combat_mechanics.h"
#include "game/combat/shader_effect.h"
#include "game/levels/building.h"
#include "game/levels/building_companions.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_codec.h"
#include "platform/audio/audio_source.h"
#include "platform/reflect/registry.h"
#include "platform/render/particle_system.h"

void RegisterLevelTypes(Registry& r) {
    r.Component<building>("building")
        .Field("timePeriod", &building::timePeriod)
        .Field("xAxis", &building::xAxis)
        .Field("Health", &building::Health)
        .Field("AudioSources", &building::AudioSources)
        .Field("BuildingFaling", &building::BuildingFaling)
        .Field("BuildingHit", &building::BuildingHit)
        .Field("DustPar", &building::DustPar)
        .Field("LevelCompleteEvent", &building::LevelCompleteEvent)
        .Field("OnCollapse", &building::OnCollapse)
        .Operation("LevelComplete", &building::LevelComplete);
    r.Component<BuildingAttack>("BuildingAttack")
        .Field("m_Animator", &BuildingAttack::m_Animator)
        .Field("m_Combat", &BuildingAttack::m_Combat)
        .Operation("AttackJet", &BuildingAttack::AttackJet)
        .Operation("MainPlayerOff", &BuildingAttack::MainPlayerOff);
    r.Component<HouseLookAt>("HouseLookAt").Field("Target", &HouseLookAt::Target);
    r.Component<CityActivator>("CityActivator").Field("Environment", &CityActivator::Environment);
    r.Component<destroyCam>("destroyCam");
    r.Component<MissionRelay>("MissionRelay")
        .Operation("CurrentActivityComplete", &MissionRelay::CurrentActivityComplete)
        .Operation("NexActivityUnlock", &MissionRelay::NexActivityUnlock)
        .Operation("CurrentActivityFailed", &MissionRelay::CurrentActivityFailed);
}
