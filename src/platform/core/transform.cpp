// Pose arithmetic of the hierarchy.
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/scene_object.h"

// Keeps the ordered child lists and turns local poses into world poses on demand. Setters store
// local values and mark the transform stale; Refresh later rebuilds the cached world pose from the
// parent's and clears the mark. World positions and rotations passed in are converted through the
// parent first, so only local values are authoritative. SetParent changes both ends of the link
// before it tells the owning object.
void TransformChildren::push_back(Transform* t) {
    if (count_ == room_) {
        const uint32_t room = room_ * 2;
        Transform** grown = new Transform*[room];
        std::copy(begin(), end(), grown);
        // The first kInline entries need no heap block, so there is one to free only after an
        // earlier growth.
        if (room_ > kInline) delete[] heap_;
        heap_ = grown;
        room_ = room;
    }
    begin()[count_++] = t;
}

void TransformChildren::erase(const Transform* t) {
    count_ = static_cast<uint32_t>(std::remove(begin(), end(), t) - begin());
}

void Transform::Refresh() const {
    if (!parent_) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        const vec3 pp = parent_->position();
        const quat pr = parent_->rotation();
        const vec3 ps = parent_->lossyScale();
        // Scale, then rotate, then move: local (0,0,1) under a parent at (10,0,0) with scale 2 and
        // yaw 90 becomes (0,0,2), (2,0,0), then (12,0,0). InverseTransformPoint undoes these steps
        // in reverse.
        worldPosition_ = pp + pr * (ps * localPosition_);
        worldRotation_ = glm::normalize(pr * localRotation_);
        worldScale_ = ps * localScale_;
    }
    stale_ = false;
}

vec3 Transform::TransformPoint(vec3 local) const {
    return position() + rotation() * (lossyScale() * local);
}

vec3 Transform::InverseTransformPoint(vec3 world) const {
    vec3 s = lossyScale();
    for (int i = 0; i < 3; ++i)
        if (s[i] == 0) s[i] = 1;  // a flattened axis cannot be inverted; leave it unscaled
    return (glm::inverse(rotation()) * (world - position())) / s;
}

void Transform::SetPosition(vec3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkStale();
}

void Transform::SetRotation(quat q) {
    q = glm::normalize(q);
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
    MarkStale();
}

void Transform::SetPositionAndRotation(vec3 p, quat q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(vec3 worldPoint, vec3 up) {
    SetRotation(math::LookRotation(worldPoint - position(), up));
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return true;
    // IsChildOf starts at the transform itself, so this refuses a cycle and also parenting to
    // itself.
    if (parent && parent->IsChildOf(this)) return false;
    // Read the world pose before detaching, while the old parent still counts.
    const vec3 p = position();
    const quat r = rotation();
    const vec3 s = lossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    MarkStale();
    if (worldPositionStays) {
        SetPositionAndRotation(p, r);
        const vec3 ps = parent_ ? parent_->lossyScale() : vec3(1);
        // World scale 6 under a parent scale of 2 gives local 3; a zero parent axis takes the
        // world value instead of dividing by zero. The stale mark set just above covers this
        // direct write.
        for (int i = 0; i < 3; ++i) localScale_[i] = ps[i] != 0 ? s[i] / ps[i] : s[i];
    }
    owner_->OnParentChanged();
    return true;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    parent_->children_.erase(this);
    parent_ = nullptr;
    MarkStale();
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// An empty path returns this transform. The first child with a matching name is taken at each
// level, with no backtracking to a later namesake.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject().name == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

size_t Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(size_t index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    const auto at = std::find(s.begin(), s.end(), this);
    // An index past the end means last. In a,b,c,d, moving d to 1 gives a,d,b,c and moving a to 2
    // gives b,c,a,d; the other children keep their order.
    const auto to = s.begin() + static_cast<std::ptrdiff_t>(std::min(index, s.size() - 1));
    if (to < at)
        std::rotate(to, at, at + 1);
    else
        std::rotate(at, at + 1, to + 1);
}
