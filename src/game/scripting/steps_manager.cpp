// Footsteps of giant characters: the shared cool-down, the two downward looks, the effects.
#include "game/scripting/steps_manager.h"

#include "platform/audio/audio_codec.h"
#include "platform/audio/audio_source.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "platform/render/particle_system.h"
#include "platform/sequence/sequence.h"

namespace {

const AudioClipRef& PickClip(const std::vector<AudioClipRef>& clips) {
    return clips[static_cast<size_t>(Random::Global().Range(0, static_cast<int>(clips.size())))];
}

// The turn that takes direction `from` onto `to` (both of length 1) by the shortest way.
quat FromTo(vec3 from, vec3 to) {
    const float d = glm::dot(from, to);
    if (d < -0.9999f) {
        // Opposite: half a turn about any axis square to `from`.
        vec3 axis = glm::cross(math::kRight, from);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(math::kUp, from);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    return glm::normalize(quat(1 + d, glm::cross(from, to)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// StepsManager

TimedSequence StepsManager::WaitForStep(float seconds) {
    waitrack = true;
    co_await Wait(seconds);
    waitrack = false;
}

void StepsManager::EnableSteps(bool value) {
    active = value;
}

void StepsManager::Place(Ref<ParticleSystem>& effect, bool scaled) {
    ParticleSystem* ps = effect.get();
    if (!ps) return;
    if (ps->gameObject().activeInHierarchy()) {
        // Already in place (a copy of a character that had started copies its effects too).
        ps->ReserveParticles(ps->maxParticles);
        return;
    }
    SceneObject* copy = world().Instantiate(ps->gameObject(), &transform());
    if (!copy) return;
    copy->SetActive(true);
    if (scaled) copy->transform().SetLocalScale(Scale);
    effect = Ref<ParticleSystem>(copy->GetComponent<ParticleSystem>());
    if (ParticleSystem* placed = effect.get()) placed->ReserveParticles(placed->maxParticles);
}

void StepsManager::PlaceEffects() {
    if (placed_) return;
    placed_ = true;
    Place(Tracks, true);
    Place(Dust, true);
    Place(WaterSplash, false);
}

void StepsManager::Start() {
    // A copy of a character that had started comes with its effects in place: they get their
    // room for particles all the same.
    placed_ = false;
    PlaceEffects();
    // A manager has one cool-down at a time: its frame is made now, not at the first step.
    TimedSequence::ReserveFrameLike(WaitForStep(0));
}

void StepsManager::Play(StepTrigger& foot, const std::vector<AudioClipRef>& sounds) {
    AudioSource* source = foot.StepAudio.get();
    if (!source || sounds.empty()) return;
    // The foot's one source: a step still sounding is cut off by the next.
    source->clip = PickClip(sounds);
    source->Play();
}

void StepsManager::EnterStep(StepTrigger& foot, float wait) {
    if (waitrack) return;
    waitforNextStep = wait;
    waitrack = true;
    StartSequence(WaitForStep(wait));
    PlaceEffects();  // a step before the start
    if (!active || foot.hastrack) return;

    const vec3 f = foot.transform().position();
    const vec3 down = -transform().up();
    RaycastHit hit;
    if (Physics::Raycast(f, down, hit, kStepReach, GroundLayer)) {
        const vec3 at(f.x, hit.point.y + trackOffset, f.z);
        const quat turn =
            FromTo(-foot.transform().forward(), hit.normal) * foot.transform().rotation();
        if (ParticleSystem* tracks = Tracks.get()) {
            EmitParams print;
            print.position = at;
            print.rotation3D = math::ToEuler(turn);
            tracks->Emit(print, 1);
        }
        if (ParticleSystem* dust = Dust.get()) {
            // The puff rises along the ground's normal: the cone's axis is the effect's up.
            dust->transform().SetPositionAndRotation(at, turn * math::Euler(vec3(-90, 0, 0)));
            dust->Emit(DustParticles);
        }
        Play(foot, clips);
        StepEvent.Invoke();
        return;
    }
    if (!Physics::Raycast(f, down, hit, kStepReach, WaterMask)) return;
    if (ParticleSystem* splash = WaterSplash.get()) {
        splash->transform().SetPosition(vec3(f.x, hit.point.y + trackOffset, f.z));
        splash->Emit(DustParticles);
    }
    Play(foot, WaterClips);
}

// ---------------------------------------------------------------------------------------------
// StepTrigger

void StepTrigger::Awake() {
    _StepsManager = Ref<StepsManager>(GetComponentInParent<StepsManager>());
    AudioSource* source = GetComponent<AudioSource>();
    if (!source) {
        source = gameObject().AddComponent<AudioSource>();
        source->playOnAwake = false;
    }
    StepAudio = Ref<AudioSource>(source);
    source->spatialBlend = static_cast<float>(m_SoundType);
    StepsManager* m = _StepsManager.get();
    if (!m) return;
    source->volume = m->StepsVolume;
    // The character's own body never makes a step: the foot's volume does not pair with it at all,
    // which spares the physics an overlap per foot that is there at every step.
    if (Collider* volume = GetComponent<Collider>(); volume) {
        std::vector<Collider*> body;
        m->gameObject().GetComponentsInChildren(body, /*includeInactive=*/true);
        for (Collider* c : body)
            if (c != volume) PhysicsWorld::IgnoreCollision(*volume, *c);
    }
}

// Colliders that joined the character after the foot was set up still pair with it.
bool StepTrigger::IsOwnBody(const Collider& other) const {
    const StepsManager* m = _StepsManager.get();
    return m && other.transform().IsChildOf(&m->transform());
}

void StepTrigger::OnTriggerEnter(Collider& other) {
    if (IsOwnBody(other)) return;
    if (StepsManager* m = _StepsManager.get()) m->EnterStep(*this, Wait);
    hastrack = true;
}

void StepTrigger::OnTriggerExit(Collider& other) {
    if (IsOwnBody(other)) return;
    hastrack = false;
}

// ---------------------------------------------------------------------------------------------

namespace {
bool Volume(const float& v) {
    return v >= 0 && v <= 1;
}
bool Seconds(const float& v) {
    return v >= 0 && v <= 60;
}
bool Particles(const int& v) {
    return v >= 0 && v <= 1000;
}
bool Offset(const float& v) {
    return v >= 0 && v <= 1;
}
}  // namespace

void RegisterStepTypes(Registry& r) {
    r.Component<StepsManager>("StepsManager")
        .Field("Tracks", &StepsManager::Tracks)
        .Field("Dust", &StepsManager::Dust)
        .Field("WaterSplash", &StepsManager::WaterSplash)
        .Field("StepsVolume", &StepsManager::StepsVolume, Volume, "a volume from 0 to 1")
        .Field("waitforNextStep", &StepsManager::waitforNextStep, Seconds, "seconds from 0 to 60")
        .Field("DustParticles", &StepsManager::DustParticles, Particles, "a count from 0 to 1000")
        .Field("GroundLayer", &StepsManager::GroundLayer)
        .Field("WaterMask", &StepsManager::WaterMask)
        .Field("Scale", &StepsManager::Scale)
        .Field("clips", &StepsManager::clips)
        .Field("WaterClips", &StepsManager::WaterClips)
        .Field("trackOffset", &StepsManager::trackOffset, Offset, "metres from 0 to 1")
        .Field("waitrack", &StepsManager::waitrack)
        .Field("StepEvent", &StepsManager::StepEvent)
        .Field("active", &StepsManager::active)
        .Operation("EnableSteps", &StepsManager::EnableSteps);
    r.Enum<SoundType>("SoundType", {{"TwoDimensionSound", 0}, {"ThreeDimensionSound", 1}});
    r.Component<StepTrigger>("StepTrigger")
        .Field("m_SoundType", &StepTrigger::m_SoundType)
        .Field("_StepsManager", &StepTrigger::_StepsManager)
        .Field("StepAudio", &StepTrigger::StepAudio)
        .Field("Wait", &StepTrigger::Wait, Seconds, "seconds from 0 to 60")
        .Field("hastrack", &StepTrigger::hastrack);
}
