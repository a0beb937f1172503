// Fighter jets: they fly attack runs carried by a flight path, and the first hit sends one down in
// slow motion; the sixth jet down completes the level.
#pragma once

#include <vector>

#include "game/combat/hit_data.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/reflect/scene_event.h"
#include "platform/sequence/sequence.h"

class SceneObject;

class fighterJet : public Component, public IDamageAble {
  public:
    Ref<SceneObject> DestroyParticles;  // wreck effects shown when hit
    Ref<SceneObject> DestroyParticles1;
    Ref<SceneObject> NextObject;  // activated after the crash; may be none
    // Jets downed; one count for the whole run of the program, back to 0 at completion.
    static inline int Jets = 0;
    SceneEvent LevelComple1;
    bool jetCounterSet = true;  // not counted yet

    void Start() override;
    void Update() override;
    void Damage(const HitData& Data) override;
    TimedSequence DestroyGame();
};

// Carries its object round a closed loop through the waypoints (a smooth curve through each of
// them) at a steady speed, nose along the way, banking into the turns. The jets of the jet level
// are its children: a hit jet leaves its carrier and falls.
class FlightPath : public Component {
  public:
    std::vector<vec3> Waypoints;  // world points, metres; at least 3 for a loop
    float Speed = 20;             // metres per second of scaled time [>= 0]
    float StartDistance = 0;      // metres along the loop where the flight starts [>= 0]
    float BankAngle = 30;         // degrees of roll in the tightest turn [0, 80]

    void Start() override;
    void Update() override;

    // The point `distance` metres along the loop, and the way ahead there.
    vec3 PointAt(float distance, vec3* ahead = nullptr) const;
    float length() const { return length_; }
    // Metres per second along the way, as the carrier flies now.
    vec3 velocity() const { return ahead_ * Speed; }

  private:
    void Build();
    void Place();
    std::vector<vec3> samples_;   // the curve, closed: the last sample is the first again
    std::vector<float> lengths_;  // metres from the start to each sample
    float length_ = 0;
    float travelled_ = 0;
    vec3 ahead_{0, 0, 1};
};
