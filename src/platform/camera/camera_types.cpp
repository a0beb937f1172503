// Camera-rig types for scene data: the brain, rigs, orbit rigs and impulse sources.
#include "platform/camera/camera_types.h"

#include "platform/camera/camera_brain.h"
#include "platform/camera/impulse_source.h"
#include "platform/camera/occluder_fade.h"
#include "platform/camera/virtual_camera.h"
#include "platform/reflect/registry.h"
#include "platform/render/camera.h"

namespace {
// Describes the camera components, their records and enums to the registry, so that scene data can
// set fields and call operations by name. The small predicates are handed over with a field, next
// to a text that words the accepted range; fields without one carry no limit here. Types come
// before those that use them: BlendStyle, then CameraBlendDefinition, then CameraBrain. A NaN
// fails every predicate, because its comparisons are false.
bool NotNegative(float v) {
    return v >= 0;
}
// Open at both ends: an angle of 0 sees nothing, and at 180 the tangent of the half angle, 90
// degrees, has no finite value.
bool Lens(float v) {
    return v > 0 && v < 180;
}
// Closed at both ends, unlike Lens, so 0 and 180 themselves pass.
bool Angle(float v) {
    return v >= 0 && v <= 180;
}
// Starts at 1 because a step of 0 degrees would never move a search on. A full turn takes 360
// steps at 1 and two at 180.
bool SearchStep(float v) {
    return v >= 1 && v <= 180;
}
// Used for opacities, where 0 is fully clear and 1 fully solid; both ends pass.
bool Share(float v) {
    return v >= 0 && v <= 1;
}
}  // namespace

void RegisterCameraTypes(Registry& r) {
    r.Component<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView, Lens, "degrees between 0 and 180")
        .Field("nearClipPlane", &Camera::nearClipPlane, NotNegative, "a distance of 0 or more")
        .Field("farClipPlane", &Camera::farClipPlane, NotNegative, "a distance of 0 or more");

    // The numbers are written by hand and have to match the enum's declaration order. An
    // enumerator inserted in the middle shifts those after it, so this table must change with it.
    r.Enum<BlendStyle>("BlendStyle", {{"Cut", 0},
                                      {"EaseInOut", 1},
                                      {"EaseIn", 2},
                                      {"EaseOut", 3},
                                      {"HardIn", 4},
                                      {"HardOut", 5},
                                      {"Linear", 6},
                                      {"Custom", 7}});
    // A time of 0 passes the check and makes IsCut() true, so a change of rig is then immediate
    // whatever the style. With style Cut the time has no effect.
    r.Record<CameraBlendDefinition>("CameraBlendDefinition")
        .Field("style", &CameraBlendDefinition::style)
        .Field("time", &CameraBlendDefinition::time, NotNegative, "seconds, 0 or more")
        .Field("customCurve", &CameraBlendDefinition::customCurve);

    // The enum is nested in CameraBrain but registered under its bare name. Its numbers follow the
    // declaration order too.
    r.Enum<CameraBrain::UpdateMethod>(
        "UpdateMethod",
        {{"FixedUpdate", 0}, {"LateUpdate", 1}, {"SmartUpdate", 2}, {"ManualUpdate", 3}});
    // ManualUpdate steps the brain in whatever mode it is set to. Called during LateUpdate mode it
    // adds a second step to the frame, so a blend with a frame step of 0.02 moves on by 0.04.
    r.Component<CameraBrain>("CameraBrain")
        .Field("updateMethod", &CameraBrain::updateMethod)
        .Field("defaultBlend", &CameraBrain::defaultBlend)
        .Operation("ManualUpdate", &CameraBrain::ManualUpdate)
        .Operation("SetUpdateMethod", &CameraBrain::SetUpdateMethod);

    // Priority has no check, so negative values can rank a rig below the default ones; PickLive
    // only compares them. The field of view shares the Lens limits with Camera, whose own value
    // CameraBrain::Step overwrites with the current view's.
    r.Component<VirtualCamera>("VirtualCamera")
        .Field("Priority", &VirtualCamera::Priority)
        .Field("Follow", &VirtualCamera::Follow)
        .Field("LookAt", &VirtualCamera::LookAt)
        .Field("fieldOfView", &VirtualCamera::fieldOfView, Lens, "degrees between 0 and 180")
        .Field("followOffset", &VirtualCamera::followOffset)
        .Field("followDamping", &VirtualCamera::followDamping, NotNegative, "seconds, 0 or more")
        .Field("lookAtOffset", &VirtualCamera::lookAtOffset);

    // No field here has a check, so a range with a negative end, such as -180 to 180, is accepted.
    r.Record<AxisState>("AxisState")
        .Field("Value", &AxisState::Value)
        .Field("m_MaxSpeed", &AxisState::m_MaxSpeed)
        .Field("m_InputAxisName", &AxisState::m_InputAxisName)
        .Field("m_InputAxisValue", &AxisState::m_InputAxisValue)
        .Field("m_InvertInput", &AxisState::m_InvertInput)
        .Field("m_MinValue", &AxisState::m_MinValue)
        .Field("m_MaxValue", &AxisState::m_MaxValue)
        .Field("m_Wrap", &AxisState::m_Wrap);
    // Height is signed, so a ring can be given a height of -1, while a radius of -1 fails its
    // check.
    r.Record<OrbitRing>("OrbitRing")
        .Field("m_Height", &OrbitRing::m_Height)
        .Field("m_Radius", &OrbitRing::m_Radius, NotNegative, "a distance of 0 or more");
    // The second template argument names VirtualCamera, registered above, and its fields are not
    // listed again. Distances, speeds and times have only a lower limit of 0, while swingLimit is
    // also capped at 180.
    r.Component<OrbitCamera, VirtualCamera>("OrbitCamera")
        .Field("m_XAxis", &OrbitCamera::m_XAxis)
        .Field("m_YAxis", &OrbitCamera::m_YAxis)
        .Field("TopRig", &OrbitCamera::TopRig)
        .Field("MiddleRig", &OrbitCamera::MiddleRig)
        .Field("BottomRig", &OrbitCamera::BottomRig)
        .Field("collideAgainst", &OrbitCamera::collideAgainst)
        .Field("cameraRadius", &OrbitCamera::cameraRadius, NotNegative, "a distance of 0 or more")
        .Field("minDistance", &OrbitCamera::minDistance, NotNegative, "a distance of 0 or more")
        .Field("avoidBodies", &OrbitCamera::avoidBodies)
        .Field("bodyClearance", &OrbitCamera::bodyClearance, NotNegative, "a distance of 0 or more")
        .Field("recenterHeading", &OrbitCamera::recenterHeading)
        .Field("recenterWait", &OrbitCamera::recenterWait, NotNegative, "seconds, 0 or more")
        .Field("recenterTime", &OrbitCamera::recenterTime, NotNegative, "seconds, 0 or more")
        .Field("recenterHeldBy", &OrbitCamera::recenterHeldBy)
        .Field("swingLimit", &OrbitCamera::swingLimit, Angle, "degrees from 0 to 180")
        .Field("swingSpeed", &OrbitCamera::swingSpeed, NotNegative, "degrees per second, 0 or more")
        .Field("pullInTime", &OrbitCamera::pullInTime, NotNegative, "seconds, 0 or more")
        .Field("easeOutTime", &OrbitCamera::easeOutTime, NotNegative, "seconds, 0 or more");
    // viewHeight is the one number without a check, so it may be negative. searchStep needs its
    // own predicate because NotNegative would let 0 through.
    r.Component<ClearViewCamera, VirtualCamera>("ClearViewCamera")
        .Field("viewDistance", &ClearViewCamera::viewDistance, NotNegative,
               "a distance of 0 or more")
        .Field("viewHeight", &ClearViewCamera::viewHeight)
        .Field("collideAgainst", &ClearViewCamera::collideAgainst)
        .Field("cameraRadius", &ClearViewCamera::cameraRadius, NotNegative,
               "a distance of 0 or more")
        .Field("targetRadius", &ClearViewCamera::targetRadius, NotNegative,
               "a distance of 0 or more")
        .Field("searchStep", &ClearViewCamera::searchStep, SearchStep, "degrees from 1 to 180");
    r.Component<OccluderFade>("OccluderFade")
        .Field("occluders", &OccluderFade::occluders)
        .Field("fadedAlpha", &OccluderFade::fadedAlpha, Share, "an opacity from 0 to 1")
        .Field("fadeTime", &OccluderFade::fadeTime, NotNegative, "seconds, 0 or more")
        .Field("targetRadius", &OccluderFade::targetRadius, NotNegative, "a distance of 0 or more")
        .Field("eyeRadius", &OccluderFade::eyeRadius, NotNegative, "a distance of 0 or more")
        .Field("cloudRadius", &OccluderFade::cloudRadius, NotNegative, "a distance of 0 or more")
        .Field("cloudAlpha", &OccluderFade::cloudAlpha, Share, "an opacity from 0 to 1");

    // Only amplitude may be negative. CameraBrain drops a shake once its elapsed time reaches the
    // definition's duration().
    r.Record<ImpulseDefinition>("ImpulseDefinition")
        .Field("amplitude", &ImpulseDefinition::amplitude)
        .Field("frequency", &ImpulseDefinition::frequency, NotNegative, "a rate of 0 or more")
        .Field("sustainTime", &ImpulseDefinition::sustainTime, NotNegative, "seconds, 0 or more")
        .Field("decayTime", &ImpulseDefinition::decayTime, NotNegative, "seconds, 0 or more")
        .Field("dissipationDistance", &ImpulseDefinition::dissipationDistance, NotNegative,
               "a distance of 0 or more");
    // Two methods share one operation name: the overload without arguments, picked by the cast,
    // and GenerateImpulseWithForce. Renaming the operation means changing both entries.
    r.Component<ImpulseSource>("ImpulseSource")
        .Field("impulseDefinition", &ImpulseSource::impulseDefinition)
        .Field("defaultVelocity", &ImpulseSource::defaultVelocity)
        .Operation("GenerateImpulse",
                   static_cast<void (ImpulseSource::*)()>(&ImpulseSource::GenerateImpulse))
        .Operation("GenerateImpulse", &ImpulseSource::GenerateImpulseWithForce);
}
