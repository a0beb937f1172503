// The camera brain.
#include "platform/camera/camera_brain.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"

// Turns the rigs of a world into one camera view. Every update mode ends in Step, which picks the
// live rig, updates it, blends it with the previous view, lays a timeline shot over that, then
// adds impulses and writes the transform and field of view. output_ carries the view between steps
// without the shake, so a new blend never starts from a shaken position. This list holds raw
// pointers, added in OnEnable and erased in OnDisable.
std::vector<CameraBrain*> CameraBrain::active_;

void CameraBrain::Awake() {
    // AddImpulse never lets the list grow past this size, so adding a shake does not reallocate.
    impulses_.reserve(kMaxImpulses);
    const Transform& t = transform();
    output_ = {t.position(), t.rotation(), output_.fieldOfView};
    if (Camera* c = GetComponent<Camera>()) output_.fieldOfView = c->fieldOfView;
}

void CameraBrain::OnEnable() {
    active_.push_back(this);
}

void CameraBrain::OnDisable() {
    std::erase(active_, this);
}

void CameraBrain::FixedUpdate() {
    if (updateMethod == UpdateMethod::FixedUpdate) Step(Time::fixedDeltaTime());
}

void CameraBrain::LateUpdate() {
    if (updateMethod == UpdateMethod::LateUpdate || updateMethod == UpdateMethod::SmartUpdate)
        Step(Time::deltaTime());
}

void CameraBrain::ManualUpdate() {
    Step(Time::deltaTime());
}

// With priorities 10, 10 and 5, the choice is between the first two, and activation orders 3 and 7
// settle it for the second.
VirtualCamera* CameraBrain::PickLive() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : VirtualCamera::Active()) {
        if (&v->world() != &world()) continue;
        if (!best || v->Priority > best->Priority ||
            (v->Priority == best->Priority && v->activationOrder() > best->activationOrder()))
            best = v;
    }
    return best;
}

// A null `to` switches the shot off; the blend back begins in the next Step, not here.
void CameraBrain::SetTimelineShot(VirtualCamera* from, VirtualCamera* to, float weight) {
    shotFrom_ = Ref<VirtualCamera>(from);
    shotTo_ = Ref<VirtualCamera>(to);
    shotWeight_ = math::Clamp01(weight);
    shotOn_ = to != nullptr;
}

void CameraBrain::ClearTimelineShot() {
    shotOn_ = false;
    // Forgotten so that the same rig, shown again later, snaps to its target first.
    shotLast_.reset();
    shotFrom_.reset();
    shotTo_.reset();
}

void CameraBrain::Step(float dt) {
    if (shotWasOn_ && !shotOn_) {
        // The cutscene let go: blend from its last view back to the live rig.
        fromState_ = output_;
        from_.reset();
        blend_ = defaultBlend;
        blendElapsed_ = 0;
        blending_ = !defaultBlend.IsCut();
    }
    // Stored after the check above, so the blend back is set up once, in the first Step after the
    // shot ends.
    shotWasOn_ = shotOn_;
    VirtualCamera* next = PickLive();
    VirtualCamera* current = live_.get();
    bool snapped = false;
    if (next != current) {
        if (next && current && !defaultBlend.IsCut()) {
            // Interrupting a blend starts the new one from what is on screen now.
            from_ = blending_ ? Ref<VirtualCamera>() : live_;
            fromState_ = output_;
            blend_ = defaultBlend;
            blendElapsed_ = 0;
            blending_ = true;
        } else {
            blending_ = false;
            from_.reset();
        }
        live_ = Ref<VirtualCamera>(next);
        // The incoming rig is snapped and the blend clock left at 0 in this step; both move on
        // from the next one.
        if (next) next->UpdateRig(dt, true);
        snapped = true;
    }

    VirtualCamera* live = live_.get();
    if (live) {
        if (!snapped) live->UpdateRig(dt, false);
        CameraState target = live->State();
        if (blending_) {
            if (!snapped) blendElapsed_ += dt;
            VirtualCamera* from = from_.get();
            if (from && from->isActiveAndEnabled()) {
                from->UpdateRig(dt, false);
                fromState_ = from->State();
            }
            // Blends are started only when IsCut() is false, so time is above 0 and the division
            // below is valid.
            if (blendElapsed_ >= blend_.time) {
                blending_ = false;
                from_.reset();
            } else {
                // With a time of 2 and 0.5 elapsed, t is 0.25 and EaseInOut gives a weight of
                // about 0.16.
                target = Lerp(fromState_, target, blend_.Weight(blendElapsed_ / blend_.time));
            }
        }
        output_ = target;
    }
    if (VirtualCamera* to = shotOn_ ? shotTo_.get() : nullptr) {
        // Shot rigs are moved here whether or not they are active: the timeline makes them live.
        // A rig that just became the shot opens on its target, not on a stale damped position.
        to->UpdateRig(dt, shotLast_.get() != to);
        CameraState base = output_;
        if (VirtualCamera* from = shotFrom_.get()) {
            from->UpdateRig(dt, false);
            base = from->State();
        }
        shotLast_ = shotTo_;
        output_ = shotWeight_ >= 1 ? to->State() : Lerp(base, to->State(), shotWeight_);
    }

    // Must follow the last change to output_, whose position is the listener for distance.
    StepImpulses(dt);
    transform().SetPositionAndRotation(output_.position + impulseOffset_, output_.rotation);
    if (!camera_) camera_ = Ref<Camera>(GetComponent<Camera>());
    if (Camera* c = camera_.get()) c->fieldOfView = output_.fieldOfView;
}

void CameraBrain::AddImpulse(const ImpulseDefinition& def, vec3 position, vec3 velocity) {
    // A storm of hits keeps the newest shakes; the oldest are nearly spent anyway.
    if (impulses_.size() >= kMaxImpulses) impulses_.erase(impulses_.begin());
    impulses_.push_back({def, position, velocity, 0});
}

void CameraBrain::StepImpulses(float dt) {
    impulseOffset_ = vec3{0};
    const vec3 listener = output_.position;
    for (LiveImpulse& i : impulses_) {
        // Sampled before time is added, so a new shake starts at 0. With a duration of 0.5 and
        // steps of 0.25 it is sampled at 0 and 0.25, then removed.
        impulseOffset_ += i.def.Signal(i.velocity, i.elapsed, math::Distance(listener, i.position));
        i.elapsed += dt;
    }
    std::erase_if(impulses_, [](const LiveImpulse& i) { return i.elapsed >= i.def.duration(); });
}
