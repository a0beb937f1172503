// The hand poser.
#include "platform/ik/hand_poser.h"

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"

namespace {
// Matches children by name level by level; bones without a counterpart keep their pose.
void CopyPose(Transform& hand, const Transform& pose) {
    for (Transform* bone : hand.children()) {
        for (Transform* p : pose.children()) {
            if (p->gameObject().name != bone->gameObject().name) continue;
            bone->SetLocalRotation(p->localRotation());
            CopyPose(*bone, *p);
            break;
        }
    }
}
}  // namespace

void HandPoser::LateUpdate() {
    const Transform* pose = poseRoot.get();
    if (!pose || pose == &transform() || pose->IsChildOf(&transform())) return;
    CopyPose(transform(), *pose);
}
