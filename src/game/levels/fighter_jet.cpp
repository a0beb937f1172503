// Jets going down, and the flight paths that carry them.
#include "game/levels/fighter_jet.h"

#include <algorithm>
#include <cmath>

#include "game/camera/camera_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

// A flight path turns its waypoints into a table of points and running lengths once, then each
// frame moves its object along that table by distance. Jets ride as children and do no steering
// themselves. Damage is where the two meet: the jet takes over the path's velocity, detaches and
// falls under physics, while DestroyGame counts it and removes it after two waits. The shared Jets
// count decides when the level completes.
void fighterJet::Start() {
    jetCounterSet = true;
}

void fighterJet::Update() {
    // The slow motion of a hit wears off in real time; every jet in the air speeds it back up.
    Time::SetTimeScale(
        std::clamp(Time::timeScale() + Time::unscaledDeltaTime() * 0.5f, 0.0f, 1.0f));
}

void fighterJet::Damage(const HitData& /*Data*/) {
    // A jet knocked off its flight path goes on the way it was flying as it falls.
    const FlightPath* path = GetComponentInParent<FlightPath>();
    // A second hit finds no path and gets zero here, but the body is no longer kinematic by then,
    // so the fall is not stopped.
    const vec3 flying = path ? path->velocity() : vec3{0};
    transform().SetParent(nullptr);
    if (SceneObject* o = DestroyParticles.get()) o->SetActive(true);
    if (SceneObject* o = DestroyParticles1.get()) o->SetActive(true);
    if (auto* body = GetComponent<Rigidbody>()) {
        // Carried by its flight path until now; from here on physics has it.
        if (body->isKinematic) body->SetVelocity(flying);
        body->isKinematic = false;
        body->useGravity = true;
        body->AddForce(transform().forward() * 2000.0f * Time::deltaTime(), ForceMode::Force);
    }
    if (CameraManager* cam = CameraManager::Instance()) cam->Shake();
    Time::SetTimeScale(0.5f);
    StartSequence(DestroyGame());
}

TimedSequence fighterJet::DestroyGame() {
    if (!jetCounterSet) co_return;
    // Cleared before the first wait, so another hit during the fall cannot count the same jet
    // twice.
    jetCounterSet = false;
    ++Jets;
    Log::Info("Jet '{}' is going down, {} down", gameObject().name, Jets);
    if (auto* engine = GetComponent<AudioSource>()) engine->SetEnabled(false);
    co_await Wait(2);
    if (SceneObject* next = NextObject.get()) next->SetActive(true);
    co_await Wait(2);
    world().Destroy(gameObject());
    // The count is read after both waits. If the fifth and sixth jets are hit close together, the
    // fifth one's sequence already sees 6 and fires its own event; the reset to 0 then keeps the
    // sixth from firing again.
    if (Jets > 5) {
        Log::Info("Every jet is down");
        LevelComple1.Invoke();
        Jets = 0;
    }
}

namespace {
// The curve runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape the tangents, so
// neighbouring legs join smoothly.
vec3 CatmullRom(vec3 p0, vec3 p1, vec3 p2, vec3 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}
constexpr int kSamplesPerLeg = 24;
}  // namespace

void FlightPath::Start() {
    Build();
    travelled_ = StartDistance;
    Place();
}

void FlightPath::Build() {
    samples_.clear();
    lengths_.clear();
    length_ = 0;
    const size_t n = Waypoints.size();
    // With fewer than two points length_ stays 0, which makes Update and Place leave the object
    // where it is.
    if (n < 2) return;
    samples_.reserve(n * kSamplesPerLeg + 1);
    for (size_t i = 0; i < n; ++i) {
        // Indices wrap to close the loop: with 4 waypoints, leg 3 uses points 2, 3, 0 and 1.
        const vec3 p0 = Waypoints[(i + n - 1) % n], p1 = Waypoints[i], p2 = Waypoints[(i + 1) % n],
                   p3 = Waypoints[(i + 2) % n];
        // k stops short of t = 1 because that point is the next leg's first sample.
        for (int k = 0; k < kSamplesPerLeg; ++k)
            samples_.push_back(CatmullRom(p0, p1, p2, p3, static_cast<float>(k) / kSamplesPerLeg));
    }
    // Repeating the first sample gives the stretch back to the start a length too; 4 waypoints
    // make 97 samples.
    samples_.push_back(samples_.front());
    lengths_.resize(samples_.size());
    for (size_t i = 1; i < samples_.size(); ++i)
        lengths_[i] = lengths_[i - 1] + glm::length(samples_[i] - samples_[i - 1]);
    length_ = lengths_.back();
}

vec3 FlightPath::PointAt(float distance, vec3* ahead) const {
    if (samples_.empty()) return transform().position();
    if (length_ <= 0) return samples_.front();
    // fmod keeps the sign, so on a 100 m loop -5 stays -5 until the next line makes it 95.
    distance = std::fmod(distance, length_);
    if (distance < 0) distance += length_;
    const auto it = std::upper_bound(lengths_.begin(), lengths_.end(), distance);
    // The clamp keeps both i - 1 and i valid, even when the search runs off the end of the table.
    const size_t i =
        std::clamp<size_t>(static_cast<size_t>(it - lengths_.begin()), 1, samples_.size() - 1);
    const vec3 a = samples_[i - 1], b = samples_[i];
    const float leg = lengths_[i] - lengths_[i - 1];
    const float t = leg > 1e-6f ? (distance - lengths_[i - 1]) / leg : 0;
    if (ahead) *ahead = leg > 1e-6f ? (b - a) / leg : vec3{0, 0, 1};
    return a + (b - a) * t;
}

void FlightPath::Update() {
    if (length_ <= 0) return;
    travelled_ = std::fmod(travelled_ + Speed * Time::deltaTime(), length_);
    Place();
}

void FlightPath::Place() {
    if (length_ <= 0) return;
    vec3 ahead{0, 0, 1};
    const vec3 at = PointAt(travelled_, &ahead);
    // The bank follows how fast the heading turns a few metres on.
    vec3 later{0, 0, 1};
    PointAt(travelled_ + 8, &later);
    // The tiny x offset keeps normalize from dividing by zero when the path points straight up or
    // down.
    const vec3 flatA = glm::normalize(vec3{ahead.x, 0, ahead.z} + vec3{1e-6f, 0, 0});
    const vec3 flatB = glm::normalize(vec3{later.x, 0, later.z} + vec3{1e-6f, 0, 0});
    const float turn = flatA.x * flatB.z - flatA.z * flatB.x;  // + turning left
    // turn is the sine of the heading change over the next 8 m. At 0.1 with a BankAngle of 30 the
    // roll is 12 degrees; from 0.25 on it stays at the full 30.
    const float roll = std::clamp(turn * 4, -1.0f, 1.0f) * BankAngle;
    // Kept for velocity(), which Damage reads when a jet is knocked off.
    ahead_ = ahead;
    transform().SetPositionAndRotation(at, math::LookRotation(ahead) * math::Euler({0, 0, roll}));
}
