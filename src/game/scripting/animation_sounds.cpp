// Animation-event cues and the small set-dressing components of animated characters.
#include "game/scripting/animation_sounds.h"

#include "platform/animation/animator.h"
#include "platform/audio/audio_codec.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/reflect/registry.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_codec.h"
#include "platform/render/renderer.h"

namespace {

// Layer 0 of every build list is "Default": grounded effects look for the ground there only.
constexpr int kDefaultLayerMask = 1 << 0;

// One entry of a list that is not empty, uniformly at random.
template <class T>
const T& PickOne(const std::vector<T>& list) {
    // The upper bound is left out of the draw: three entries give index 0, 1 or 2. An empty list
    // has no valid index, so callers test for that first.
    return list[static_cast<size_t>(Random::Global().Range(0, static_cast<int>(list.size())))];
}

}  // namespace

// Plays the cue's effect and then places it. Without a ParticlePosition the effect plays where it
// already is, and StayGrounded has no effect because the ground ray needs that position to start
// from.
void AnimationSoundClip::ParticlePlay() const {
    ParticleSystem* ps = ParticleToPlay.get();
    if (!ps) return;
    ps->Play();
    Transform& t = ps->transform();
    const Transform* at = ParticlePosition.get();
    if (at) t.SetPosition(at->position());
    // Detached after it is placed, so the effect no longer follows the character; an effect that
    // is already at the root is left alone.
    if (Indipendant && t.parent()) t.SetParent(nullptr, true);
    if (!StayGrounded || !at) return;
    RaycastHit hit;
    // The ray goes straight down from the mark without a length limit and passes through triggers.
    // When it hits nothing, the effect keeps the mark's position set above. The offset is turned
    // by the mark's rotation, so it is given in the mark's own directions.
    if (Physics::Raycast(at->position(), -math::kUp, hit, std::numeric_limits<float>::infinity(),
                         kDefaultLayerMask, QueryTriggerInteraction::Ignore))
        t.SetPosition(hit.point + at->rotation() * GroundedOffset);
}

void AnimationEventSound::Start() {
    // Replaces whatever the field held with the source on this object; with none there, Play stays
    // silent while particles and events still run.
    audio = Ref<AudioSource>(GetComponent<AudioSource>());
    // The cues' effects have room for a run of particles before the first event plays one.
    for (const AnimationSoundClip& cue : Sounds)
        if (ParticleSystem* ps = cue.ParticleToPlay.get())
            ps->ReserveParticles(ps->ParticlesOfARun());
}

// Does nothing for an empty clip or a missing source, so PlaySound can pass a cue's clips on
// unchecked.
void AnimationEventSound::Play(const AudioClipRef& clip) {
    if (AudioSource* source = audio.get(); source && clip) source->PlayOneShot(clip);
}

// Runs every cue with a matching name, not just the first: two cues named "step" both sound, in
// list order. A name without a cue is ignored.
void AnimationEventSound::PlaySound(const std::string& str) {
    for (const AnimationSoundClip& cue : Sounds) {
        if (cue.SoundName != str) continue;
        Play(cue.Sound);
        if (!cue.Sounds.empty()) Play(PickOne(cue.Sounds));
        // The draw runs from 0.1 to 1.0, so passing 0.5 happens in about 0.5 / 0.9, or 56 percent,
        // of the calls.
        if (!cue.RandomSounds.empty() && Random::Global().Range(0.1f, 1.0f) > 0.5f)
            Play(PickOne(cue.RandomSounds));
        for (const AudioClipRef& clip : cue.SoundsAllAtOnce) Play(clip);
        cue.ParticlePlay();
        cue.AnyEvent.Invoke();
    }
}

void AnimationEventSoundMultiple::Start() {
    Recivier = Ref<AnimationEventSound>(GetComponentInChildren<AnimationEventSound>());
}

void AnimationEventSoundMultiple::PlaySound(const std::string& str) {
    // Looked up again when empty, which covers an event that comes before Start or a receiver that
    // has since gone. If there is still none, the event is dropped.
    if (!Recivier)
        Recivier = Ref<AnimationEventSound>(GetComponentInChildren<AnimationEventSound>());
    if (AnimationEventSound* r = Recivier.get()) r->PlaySound(str);
}

void BrakkaSoundPlay::Start() {
    if (AudioSource* source = AudioScr.get(); source && BrakkaRoar) source->PlayOneShot(BrakkaRoar);
}

void poses::Start() {
    // A pose from 1 to 12 set beforehand is kept; anything else, such as 0, asks for a random one.
    if (pose <= 0 || pose > 12) pose = Random::Global().Range(1, 12);
    if (Animator* a = GetComponent<Animator>()) a->SetInteger("pose", pose);
}

void RagDoll::Start() {
    // Drawn anew at each start, overwriting a stored value, so several ragdolls starting together
    // do not all freeze at once.
    time = Random::Global().Range(1.0f, 4.0f);
}

void RagDoll::Update() {
    if (counter > time) return;  // done: the animator stays off
    counter += Time::deltaTime();
    // Tested again after the addition, so the animator is switched off once, on the frame that
    // crosses the limit. With time 2.0 and frames of 0.5 s from a counter of 0, the fourth frame
    // only reaches 2.0 and the fifth switches it off.
    if (counter > time)
        if (Animator* a = GetComponent<Animator>()) a->SetEnabled(false);
}

// Leaves a still copy of the body's enabled mesh parts under a new object at this one's place,
// then removes this component. The source body is not changed; without one, the new object stays
// empty.
void SkinMeshToMesh::Convert() {
    SceneObject* body = skinmesh.get();
    World& w = world();
    SceneObject& statue = w.CreateObject("SkinMeshToMesh");
    statue.transform().SetPositionAndRotation(transform().position(), transform().rotation());
    if (body) {
        std::vector<MeshRenderer*> parts;
        body->GetComponentsInChildren<MeshRenderer>(parts);
        for (MeshRenderer* part : parts) {
            if (!part->enabled()) continue;
            // Each part where it stands this frame: the pose is baked into the copies' places.
            SceneObject& piece =
                w.CreateObject(part->gameObject().name, nullptr, &statue.transform());
            // World position, rotation and scale are copied because the piece hangs directly under
            // the new object, without the chain of parents the part had. The new object is given
            // no scale here, so the part's full scale can go in as the local one.
            const Transform& from = part->transform();
            piece.transform().SetPositionAndRotation(from.position(), from.rotation());
            piece.transform().SetLocalScale(from.lossyScale());
            MeshRenderer* copy = piece.AddComponent<MeshRenderer>();
            copy->mesh = part->mesh;
            copy->SetSharedMaterials(part->sharedMaterials);
            if (!mesh) mesh = Ref<MeshRenderer>(copy);
        }
    }
    // Comes last because this component is gone afterwards, so no member may be touched after it.
    w.DestroyNow(*this);
}

void RandomMaterial::Start() {
    ChangeMaterial();
}

// Puts a random material in the first slot and keeps the others; a renderer without slots gets
// one. It can be called again for a new draw, which may give the same material.
void RandomMaterial::ChangeMaterial() {
    Renderer* r = targetRenderer.get();
    if (!r || materials.empty()) return;
    // Works on a copy and hands the whole list back through the setter, rather than changing the
    // renderer's list in place.
    std::vector<MaterialRef> list = r->sharedMaterials;
    const MaterialRef& pick = PickOne(materials);
    if (list.empty())
        list.push_back(pick);
    else
        list[0] = pick;
    r->SetSharedMaterials(std::move(list));
}

// Gives each mesh object below this one a collider with the same mesh, then removes this
// component, so it works once per component.
void GenerateColliders::GanerateColliders() {
    std::vector<MeshRenderer*> meshes;
    gameObject().GetComponentsInChildren<MeshRenderer>(meshes, true);
    for (MeshRenderer* m : meshes) {
        SceneObject& o = m->gameObject();
        // A collider of any kind counts, so hand-placed ones are kept and not doubled.
        if (o.GetComponent<Collider>()) continue;
        o.AddComponent<MeshCollider>()->mesh = m->mesh;
        Log::Info("Add MeshCollider To Object Named {}", o.name);
    }
    world().DestroyNow(*this);
}

// Removes every collider found, including those GanerateColliders did not add. This component
// itself stays.
void GenerateColliders::RemoveColliders() {
    std::vector<Collider*> colliders;
    gameObject().GetComponentsInChildren<Collider>(colliders, true);
    // The list was filled beforehand, so destroying does not disturb the search through the
    // children.
    for (Collider* c : colliders) world().DestroyNow(*c);
}

// Ties the text names to members for lookup by name. They repeat the members' exact spelling,
// "Indipendant", "Recivier" and "GanerateColliders" included, so renaming a member does not change
// its registered name.
void RegisterCueTypes(Registry& r) {
    r.Record<AnimationSoundClip>("AnimationSoundClip")
        .Field("SoundName", &AnimationSoundClip::SoundName)
        .Field("Sound", &AnimationSoundClip::Sound)
        .Field("Sounds", &AnimationSoundClip::Sounds)
        .Field("RandomSounds", &AnimationSoundClip::RandomSounds)
        .Field("SoundsAllAtOnce", &AnimationSoundClip::SoundsAllAtOnce)
        .Field("ParticleToPlay", &AnimationSoundClip::ParticleToPlay)
        .Field("ParticlePosition", &AnimationSoundClip::ParticlePosition)
        .Field("Indipendant", &AnimationSoundClip::Indipendant)
        .Field("StayGrounded", &AnimationSoundClip::StayGrounded)
        .Field("GroundedOffset", &AnimationSoundClip::GroundedOffset)
        .Field("AnyEvent", &AnimationSoundClip::AnyEvent);
    r.Component<AnimationEventSound>("AnimationEventSound")
        .Field("Sounds", &AnimationEventSound::Sounds)
        .Field("audio", &AnimationEventSound::audio)
        .Operation("PlaySound", &AnimationEventSound::PlaySound);
    r.Component<AnimationEventSoundMultiple>("AnimationEventSoundMultiple")
        .Field("Recivier", &AnimationEventSoundMultiple::Recivier)
        .Operation("PlaySound", &AnimationEventSoundMultiple::PlaySound);
    r.Component<BrakkaSoundPlay>("BrakkaSoundPlay")
        .Field("AudioScr", &BrakkaSoundPlay::AudioScr)
        .Field("BrakkaRoar", &BrakkaSoundPlay::BrakkaRoar);
    r.Component<poses>("poses").Field("pose", &poses::pose);
    r.Component<RagDoll>("RagDoll")
        .Field("time", &RagDoll::time)
        .Field("counter", &RagDoll::counter);
    r.Component<SkinMeshToMesh>("SkinMeshToMesh")
        .Field("skinmesh", &SkinMeshToMesh::skinmesh)
        .Operation("Convert", &SkinMeshToMesh::Convert);
    r.Component<RandomMaterial>("RandomMaterial")
        .Field("targetRenderer", &RandomMaterial::targetRenderer)
        .Field("materials", &RandomMaterial::materials)
        .Operation("ChangeMaterial", &RandomMaterial::ChangeMaterial);
    r.Component<GenerateColliders>("GenerateColliders")
        .Operation("GanerateColliders", &GenerateColliders::GanerateColliders)
        .Operation("RemoveColliders", &GenerateColliders::RemoveColliders);
}
