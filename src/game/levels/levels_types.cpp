// Level types for scene data: buildings and their companions, and the military units of the
// battle levels with their shells.
#include "game/levels/levels_types.h"

#include "game/combat/combat_mechanics.h"
#include "game/combat/shader_effect.h"
#include "game/levels/bomb_trigger.h"
#include "game/levels/building.h"
#include "game/levels/building_companions.h"
#include "game/levels/cargo_handlers.h"
#include "game/levels/field_of_view.h"
#include "game/levels/fighter_jet.h"
#include "game/levels/level11_handler.h"
#include "game/levels/level13_handler.h"
#include "game/levels/people_handlers.h"
#include "game/levels/rubble.h"
#include "game/levels/shells.h"
#include "game/levels/tank.h"
#include "game/levels/warship.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_codec.h"
#include "platform/audio/audio_source.h"
#include "platform/reflect/registry.h"
#include "platform/render/particle_system.h"
#include "platform/ui/widgets.h"

namespace {
// The check for both RubbleChunk times. Both ends pass, 0 and 600 alike, and a NaN is refused
// because every comparison with it is false.
bool Seconds(const float& v) {
    return v >= 0 && v <= 600;
}
// The range equals the clamp in RubbleThrower::Throw, so a value accepted here is used as written.
// Change the two together, along with the text beside the field.
bool ChunkCount(const int& v) {
    return v >= 0 && v <= 64;
}
// Serves MaxChunks and ReadyChunks, each judged alone. ReadyChunks 100 beside MaxChunks 48 passes
// here, and RubbleThrower::Start then takes the smaller and readies 48.
bool LiveChunks(const int& v) {
    return v >= 0 && v <= 256;
}
}  // namespace

// Each class is tied to a string, and each member pointer to a string of its own. The strings are
// what scene data goes by, so renaming a C++ member must leave its string as it is, odd spelling
// included.
void RegisterLevelTypes(Registry& r) {
    // No fields: the class declares nothing but Start, so there is nothing to set.
    r.Component<Level13Handler>("Level13Handler");
    r.Component<building>("building")
        .Field("timePeriod", &building::timePeriod)
        .Field("xAxis", &building::xAxis)
        .Field("Health", &building::Health)
        .Field("AudioSources", &building::AudioSources)
        .Field("BuildingFaling", &building::BuildingFaling)
        .Field("BuildingHit", &building::BuildingHit)
        .Field("DustPar", &building::DustPar)
        .Field("Rubble", &building::Rubble)
        .Field("LevelCompleteEvent", &building::LevelCompleteEvent)
        .Field("OnCollapse", &building::OnCollapse)
        .Operation("LevelComplete", &building::LevelComplete);

    // Zero is a usable value for both. With Lifetime 0 a chunk begins to vanish on its first
    // update after the launch; with ShrinkTime 0 the share left is 0 at once, so it despawns on
    // the next update without shrinking.
    r.Component<RubbleChunk>("RubbleChunk")
        .Field("Lifetime", &RubbleChunk::Lifetime, Seconds, "seconds, 0 to 600")
        .Field("ShrinkTime", &RubbleChunk::ShrinkTime, Seconds, "seconds, 0 to 600");
    // The three counts are checked here. Sizes, speeds and height are taken as given, and Throw
    // clamps them: edges to 0.05 to 20, speeds to 0 to 50, height to 1 to 200. ChunksPerCollapse
    // 12 with MaxChunks 48 lets four collapses lie about at once; a fifth throws nothing until
    // chunks have gone back to the pool.
    r.Component<RubbleThrower>("RubbleThrower")
        .Field("Chunk", &RubbleThrower::Chunk)
        .Field("ChunksPerCollapse", &RubbleThrower::ChunksPerCollapse, ChunkCount, "0 to 64")
        .Field("MaxChunks", &RubbleThrower::MaxChunks, LiveChunks, "0 to 256")
        .Field("ReadyChunks", &RubbleThrower::ReadyChunks, LiveChunks, "0 to 256")
        .Field("ChunkSize", &RubbleThrower::ChunkSize)
        .Field("OutwardSpeed", &RubbleThrower::OutwardSpeed)
        .Field("UpwardSpeed", &RubbleThrower::UpwardSpeed)
        .Field("MaxHeight", &RubbleThrower::MaxHeight)
        .Field("PassThrough", &RubbleThrower::PassThrough);
    r.Component<BuildingAttack>("BuildingAttack")
        .Field("m_Animator", &BuildingAttack::m_Animator)
        .Field("m_Combat", &BuildingAttack::m_Combat)
        .Operation("AttackJet", &BuildingAttack::AttackJet)
        .Operation("MainPlayerOff", &BuildingAttack::MainPlayerOff);
    r.Component<HouseLookAt>("HouseLookAt").Field("Target", &HouseLookAt::Target);
    r.Component<CityActivator>("CityActivator").Field("Environment", &CityActivator::Environment);
    r.Component<destroyCam>("destroyCam");
    // Operations and no fields: the component is registered as something to call, not to
    // configure.
    r.Component<MissionRelay>("MissionRelay")
        .Operation("CurrentActivityComplete", &MissionRelay::CurrentActivityComplete)
        .Operation("CompleteLevel", &MissionRelay::CompleteLevel)
        .Operation("NexActivityUnlock", &MissionRelay::NexActivityUnlock)
        .Operation("CurrentActivityFailed", &MissionRelay::CurrentActivityFailed);
    // The groups below hang on this one call. A caller that also runs one of them itself would
    // register the same names twice.
    RegisterMilitaryTypes(r);
    RegisterPeopleHandlerTypes(r);
    RegisterCargoHandlerTypes(r);
    RegisterStruggleTypes(r);
}

void RegisterMilitaryTypes(Registry& r) {
    // Shared by the fields with a lower limit alone. It captures nothing and accepts 0; fields
    // that need an upper limit too, such as viewAngle and BankAngle, bring their own check.
    auto atLeastZero = [](float v) { return v >= 0; };
    // An angle of 360 is accepted as the full circle and 0 as the other end. The two masks carry
    // no check.
    r.Component<FieldOfView>("FieldOfView")
        .Field("viewRadius", &FieldOfView::viewRadius, atLeastZero, "a radius of 0 or more metres")
        .Field(
            "viewAngle", &FieldOfView::viewAngle, [](float v) { return v >= 0 && v <= 360; },
            "an angle from 0 to 360 degrees")
        .Field("targetMask", &FieldOfView::targetMask)
        .Field("obstacleMask", &FieldOfView::obstacleMask)
        .Operation("FindVisibleTargets", &FieldOfView::FindVisibleTargets);
    // "FireBall" and "AudioSource" are field names of the tank here. The FireBall component has
    // its own entry below, and the two strings do not clash because a field belongs to its
    // component.
    r.Component<tank>("tank")
        .Field("A", &tank::A)
        .Field("B", &tank::B)
        .Field("SpawnPoint", &tank::SpawnPoint)
        .Field("FireBall", &tank::FireBall)
        .Field("FireballSpeed", &tank::FireballSpeed)
        .Field("Dustparticles", &tank::Dustparticles)
        .Field("TanksFire", &tank::TanksFire)
        .Field("AudioSource", &tank::AudioSource)
        .Operation("TankShoot", &tank::TankShoot);
    r.Component<tankHit>("tankHit")
        .Field("head", &tankHit::head)
        .Field("TankBase", &tankHit::TankBase)
        .Field("blastParticles", &tankHit::blastParticles)
        .Field("FirePArticles", &tankHit::FirePArticles)
        .Field("LevelComplete1", &tankHit::LevelComplete1);
    // PlayerDamge is left out on purpose of its kind: it is static, one health pool for all
    // shells, so it is no part of a single shell's data.
    r.Component<TankBullet>("TankBullet")
        .Field("explosionParticles", &TankBullet::explosionParticles);
    // Either object may be left unset, since FireBall tests each one before switching it.
    r.Component<FireBall>("FireBall")
        .Field("explosion", &FireBall::explosion)
        .Field("fire", &FireBall::fire);
    // The string is "LevelComple1" here but "LevelComplete1" on tankHit, so one cannot be copied
    // to the other.
    r.Component<fighterJet>("fighterJet")
        .Field("DestroyParticles", &fighterJet::DestroyParticles)
        .Field("DestroyParticles1", &fighterJet::DestroyParticles1)
        .Field("NextObject", &fighterJet::NextObject)
        .Field("LevelComple1", &fighterJet::LevelComple1);
    // The waypoint check looks at the number of points and not at where they are: an empty list or
    // two points are refused, three pass. A Speed or StartDistance of 0 is accepted.
    r.Component<FlightPath>("FlightPath")
        .Field(
            "Waypoints", &FlightPath::Waypoints,
            [](const std::vector<vec3>& w) { return w.size() >= 3; }, "at least 3 waypoints")
        .Field("Speed", &FlightPath::Speed, atLeastZero, "a speed of 0 or more metres per second")
        .Field("StartDistance", &FlightPath::StartDistance, atLeastZero,
               "a distance of 0 or more metres")
        .Field(
            "BankAngle", &FlightPath::BankAngle, [](float v) { return v >= 0 && v <= 80; },
            "an angle from 0 to 80 degrees");
    r.Component<WarShip>("WarShip")
        .Field("spawnPoint", &WarShip::spawnPoint)
        .Field("fireObject", &WarShip::fireObject)
        .Field("ShootForce", &WarShip::ShootForce)
        .Field("DustParticles", &WarShip::DustParticles)
        .Field("AudioScource", &WarShip::AudioScource)
        .Field("ShootSound", &WarShip::ShootSound)
        .Field("fireparticle", &WarShip::fireparticle);
    r.Component<shiphit>("shiphit")
        .Field("warshipScript", &shiphit::warshipScript)
        .Field("BrokenShip", &shiphit::BrokenShip)
        .Field("Timeline", &shiphit::Timeline);
    // Range is the one checked field, and 0 is allowed.
    r.Component<BombTrigger>("BombTrigger")
        .Field("Bomb", &BombTrigger::Bomb)
        .Field("Range", &BombTrigger::Range, atLeastZero, "a range of 0 or more metres")
        .Field("CanBlastImage", &BombTrigger::CanBlastImage)
        .Field("CannotBlastImage", &BombTrigger::CannotBlastImage)
        .Field("BlastButton", &BombTrigger::BlastButton)
        .Field("InRangeEvents", &BombTrigger::InRangeEvents)
        .Field("OutRangeEvents", &BombTrigger::OutRangeEvents)
        .Operation("Blast", &BombTrigger::Blast);
}
