// IK types for scene data: look-at, full-body biped, hand posers and foot grounding.
#include "platform/ik/ik_types.h"

#include "platform/ik/full_body_biped_ik.h"
#include "platform/ik/grounder_ik.h"
#include "platform/ik/hand_poser.h"
#include "platform/ik/look_at_ik.h"
#include "platform/reflect/registry.h"

namespace {
// Describes the IK components to the registry, pairing each field name with a member pointer and,
// where a range matters, a check function and the text that states the rule. Weight and
// NotNegative are those checks. Both are written as comparisons that must hold, so a NaN fails
// them.
bool Weight(const float& v) {
    return v >= 0 && v <= 1;
}
bool NotNegative(const float& v) {
    return v >= 0;
}
}  // namespace

void RegisterIkTypes(Registry& r) {
    const char* weight = "a weight from 0 to 1";
    r.Record<IKChain>("IKChain")
        .Field("upper", &IKChain::upper)
        .Field("lower", &IKChain::lower)
        .Field("end", &IKChain::end);
    r.Record<IKEffector>("IKEffector")
        .Field("target", &IKEffector::target)
        .Field("positionWeight", &IKEffector::positionWeight, Weight, weight)
        .Field("rotationWeight", &IKEffector::rotationWeight, Weight, weight)
        .Field("chain", &IKEffector::chain);

    // The weight field is held to 0..1 by its check, while the operation goes through
    // SetLookAtWeight, which clamps: 1.5 becomes 1. A maxAngle of 0 passes and leaves no angle to
    // turn.
    r.Component<LookAtIK>("LookAtIK")
        .Field("target", &LookAtIK::target)
        .Field("IKPositionWeight", &LookAtIK::IKPositionWeight, Weight, weight)
        .Field("head", &LookAtIK::head)
        .Field("spine", &LookAtIK::spine)
        .Field("bodyWeight", &LookAtIK::bodyWeight, Weight, weight)
        .Field("maxAngle", &LookAtIK::maxAngle, NotNegative, "degrees, 0 or more")
        .Operation("SetLookAtWeight", &LookAtIK::SetLookAtWeight);

    r.Component<FullBodyBipedIK>("FullBodyBipedIK")
        .Field("IKPositionWeight", &FullBodyBipedIK::IKPositionWeight, Weight, weight)
        .Field("leftHandEffector", &FullBodyBipedIK::leftHandEffector)
        .Field("rightHandEffector", &FullBodyBipedIK::rightHandEffector)
        .Operation("SetIKPositionWeight", &FullBodyBipedIK::SetIKPositionWeight);

    // There is no check here because an empty poseRoot is a valid state: LateUpdate returns early
    // and the fingers keep their animation.
    r.Component<HandPoser>("HandPoser").Field("poseRoot", &HandPoser::poseRoot);

    // The layer mask takes no check, unlike the numbers around it.
    r.Component<GrounderIK>("GrounderIK")
        .Field("weight", &GrounderIK::weight, Weight, weight)
        .Field("layers", &GrounderIK::layers)
        .Field("maxStep", &GrounderIK::maxStep, NotNegative, "metres, 0 or more")
        .Field("footSpeed", &GrounderIK::footSpeed, NotNegative, "a rate of 0 or more")
        .Field("leftLeg", &GrounderIK::leftLeg)
        .Field("rightLeg", &GrounderIK::rightLeg);
}
