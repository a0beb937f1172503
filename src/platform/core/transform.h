// Position, rotation and scale of a scene object, local to its parent, with the world pose
// cached: a write marks the transform and everything under it stale, a read of a stale pose
// recomputes it from the parent's (itself cached), so a pose read many times a frame costs a
// load. Re-parenting keeps the world pose unless asked otherwise.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/core/math.h"

class SceneObject;
class Transform;

// The children of a transform, in order: two held inline (most bones have one or two), more in
// a heap array that grows by doubling and is kept when the list shrinks. Walking a subtree
// (marking it stale) then reads the child pointers from the line that holds the stale flag.
class TransformChildren {
  public:
    TransformChildren() : inline_{nullptr, nullptr} {}
    ~TransformChildren() {
        if (room_ > kInline) delete[] heap_;
    }
    TransformChildren(const TransformChildren&) = delete;
    TransformChildren& operator=(const TransformChildren&) = delete;

    Transform** begin() { return room_ > kInline ? heap_ : inline_; }
    Transform** end() { return begin() + count_; }
    Transform* const* begin() const { return room_ > kInline ? heap_ : inline_; }
    Transform* const* end() const { return begin() + count_; }
    size_t size() const { return count_; }
    Transform* operator[](size_t i) const { return begin()[i]; }
    void push_back(Transform* t);
    // Takes `t` out, the others keeping their order.
    void erase(const Transform* t);
    void clear() { count_ = 0; }

  private:
    static constexpr uint32_t kInline = 2;
    union {
        Transform* inline_[kInline];
        Transform** heap_;
    };
    uint32_t count_ = 0;
    uint32_t room_ = kInline;
};

class alignas(64) Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& gameObject() const { return *owner_; }

    // Local pose, relative to the parent.
    vec3 localPosition() const { return localPosition_; }
    quat localRotation() const { return localRotation_; }
    vec3 localScale() const { return localScale_; }
    vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalPosition(vec3 p) {
        localPosition_ = p;
        MarkStale();
    }
    void SetLocalRotation(quat q) {
        localRotation_ = glm::normalize(q);
        MarkStale();
    }
    void SetLocalScale(vec3 s) {
        localScale_ = s;
        MarkStale();
    }
    void SetLocalEulerAngles(vec3 e) { SetLocalRotation(math::Euler(e)); }

    // World pose.
    vec3 position() const {
        if (stale_) Refresh();
        return worldPosition_;
    }
    quat rotation() const {
        if (stale_) Refresh();
        return worldRotation_;
    }
    vec3 lossyScale() const {
        if (stale_) Refresh();
        return worldScale_;
    }
    vec3 eulerAngles() const { return math::ToEuler(rotation()); }
    void SetPosition(vec3 p);
    void SetRotation(quat q);
    void SetPositionAndRotation(vec3 p, quat q);
    void SetEulerAngles(vec3 e) { SetRotation(math::Euler(e)); }

    vec3 forward() const { return rotation() * math::kForward; }
    vec3 right() const { return rotation() * math::kRight; }
    vec3 up() const { return rotation() * math::kUp; }

    vec3 TransformPoint(vec3 local) const;
    vec3 InverseTransformPoint(vec3 world) const;
    vec3 TransformDirection(vec3 local) const { return rotation() * local; }
    void Translate(vec3 worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(vec3 eulerDegrees) { SetLocalRotation(localRotation_ * math::Euler(eulerDegrees)); }
    void LookAt(vec3 worldPoint, vec3 up = math::kUp);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    std::span<Transform* const> children() const { return {children_.begin(), children_.size()}; }
    size_t childCount() const { return children_.size(); }
    Transform* GetChild(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // `worldPositionStays` keeps the world pose (the default), otherwise the local pose is kept.
    // Parenting onto oneself or a descendant is refused (the hierarchy would loop).
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    // A descendant by names separated by '/' ("Body/Head"); nullptr when a name is missing.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;
    // Index among the parent's children (or among roots, 0).
    size_t GetSiblingIndex() const;
    // Moves this transform to `index` among its parent's children (past the end: the last place),
    // the others keeping their order. A root has no siblings to move among.
    void SetSiblingIndex(size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }

  private:
    friend class World;
    void DetachFromParent();
    // Marks this transform and its subtree stale. A stale transform's descendants are all stale
    // too, so marking stops at the first one already marked: writing every bone of a skeleton in
    // a frame visits each bone once.
    void MarkStale() {
        if (stale_) return;
        stale_ = true;
        for (Transform* c : children_) c->MarkStale();
    }
    // The world pose from the parent's (refreshed first when stale) and the local pose.
    void Refresh() const;

    // Two cache lines. The first holds what writing a bone and marking a subtree touch (the
    // parent, the children, the stale flag, the local position and rotation); the second what a
    // refresh writes and its children read (the world pose). A crowd's bones are written every
    // frame, mostly from cold memory.
    Transform* parent_ = nullptr;
    TransformChildren children_;
    mutable bool stale_ = true;
    vec3 localPosition_{0};
    quat localRotation_{math::kIdentity};
    vec3 localScale_{1};
    mutable vec3 worldPosition_{0};
    mutable quat worldRotation_{math::kIdentity};
    mutable vec3 worldScale_{1};
    SceneObject* owner_;
};
static_assert(sizeof(Transform) == 128, "a transform is two cache lines");
