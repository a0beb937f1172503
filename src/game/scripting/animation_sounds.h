// Named animation events turned into sounds and small effects (a whoosh on a swing, dust on a
// landing), and the set-dressing helpers that go with animated characters: a random material, a
// pose, an animator switched off after a while, a posed body frozen into a statue.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/reflect/scene_event.h"
#include "platform/render/material.h"

class AudioSource;
class MeshRenderer;
class ParticleSystem;
class Renderer;

// One named cue: what sounds and what plays when an event of this name fires.
struct AnimationSoundClip {
    std::string SoundName;                      // the event name, matched exactly
    AudioClipRef Sound;                         // always played
    std::vector<AudioClipRef> Sounds;           // one of them, at random, always
    std::vector<AudioClipRef> RandomSounds;     // one of them, at random, on about 5 events in 9
    std::vector<AudioClipRef> SoundsAllAtOnce;  // all of them together
    Ref<ParticleSystem> ParticleToPlay;
    Ref<Transform> ParticlePosition;  // where the effect is placed
    bool Indipendant = true;          // the effect leaves its parent when it plays
    bool StayGrounded = false;        // the effect sits on the ground below ParticlePosition
    vec3 GroundedOffset{0};           // metres from the ground point, in ParticlePosition's turn
    SceneEvent AnyEvent;              // fired whenever the cue fires

    void ParticlePlay() const;
};

class AnimationEventSound : public Component {
  public:
    std::vector<AnimationSoundClip> Sounds;
    Ref<AudioSource> audio;  // the source on this object, taken when the scene starts

    void Start() override;
    // Fires every cue named `str`, in list order.
    void PlaySound(const std::string& str);

  private:
    void Play(const AudioClipRef& clip);
};

// Passes events heard on a parent object down to the cue list on it or below it.
class AnimationEventSoundMultiple : public Component {
  public:
    Ref<AnimationEventSound> Recivier;

    void Start() override;
    void PlaySound(const std::string& str);
};

// The ape's roar as its scene starts.
class BrakkaSoundPlay : public Component {
  public:
    Ref<AudioSource> AudioScr;
    AudioClipRef BrakkaRoar;

    void Start() override;
};

// Gives the character's animator a pose by number ("pose" 1..12); out of range picks one of 1..11.
class poses : public Component {
  public:
    int pose = 0;

    void Start() override;
};

// Switches the character's animator off a random 1 to 4 seconds after the scene starts, leaving
// the body in whatever pose it had reached.
class RagDoll : public Component {
  public:
    float time = 0;     // seconds until the animator goes off
    float counter = 0;  // seconds so far

    void Start() override;
    void Update() override;
};

// Freezes a posed body: a copy of every mesh under `skinmesh`, where it stands now, under a new
// static object named "SkinMeshToMesh"; the body itself is left as it was.
class SkinMeshToMesh : public Component {
  public:
    Ref<SceneObject> skinmesh;  // the posed body (its mesh renderers are copied)
    Ref<MeshRenderer> mesh;     // the first mesh of the statue, once made

    void Convert();
};

class RandomMaterial : public Component {
  public:
    Ref<Renderer> targetRenderer;
    std::vector<MaterialRef> materials;

    void Start() override;
    // One of `materials`, at random, as the renderer's shared material.
    void ChangeMaterial();
};

// Prepares an object for collisions: a mesh collider on every mesh without a collider, or every
// collider removed.
class GenerateColliders : public Component {
  public:
    void GanerateColliders();
    void RemoveColliders();
};

void RegisterCueTypes(class Registry& r);
