// Base of every component. The world calls the lifecycle callbacks below; a component that does
// not override a per-frame callback is kept out of that callback's list and costs nothing for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/object.h"

class SceneObject;
class Transform;
class World;
class TimedSequence;
struct TypeInfo;

using SequenceId = uint64_t;

namespace callbacks {
enum : uint32_t {
    kStart = 1u << 0,
    kUpdate = 1u << 1,
    kLateUpdate = 1u << 2,
    kFixedUpdate = 1u << 3,
    kAll = 0xffffffffu,
};
}  // namespace callbacks

class Component : public Object {
  public:
    Component() = default;
    // A copy (Instantiate) keeps the settings and starts a fresh life.
    Component(const Component& o) : Object(), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    SceneObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    World& world() const;
    const std::string& name() const;
    // The registered type (nullptr for a type the registry does not know).
    const TypeInfo* type() const { return type_; }
    std::string_view typeName() const;

    bool enabled() const { return enabled_; }
    // Creation order among the world's components.
    uint64_t serial() const { return serial_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Lifecycle, called by the world.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // Asked by the frame's walk a few components ahead of this one's Update, LateUpdate or
    // FixedUpdate: start loading what that call will touch (its own fields, its bones, its
    // particles) so it is in cache by then. A crowd's components are cold whenever a phase comes
    // back to them. Only a hint: it must change nothing.
    virtual void Prefetch() const {}

    // Timed sequences run on this component until it is deactivated or destroyed.
    SequenceId StartSequence(TimedSequence sequence);
    void StopSequence(SequenceId id);
    void StopAllSequences();
    // Delayed and repeating calls of an operation by name; they survive deactivation.
    void Invoke(std::string_view operation, float delay);
    void InvokeRepeating(std::string_view operation, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking(std::string_view operation) const;

  private:
    friend class World;
    friend class SceneObject;
    friend class SequenceScheduler;

    SceneObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint32_t callbacks_ = callbacks::kAll;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    int liveSequences_ = 0;
    int32_t listIndex_[3] = {-1, -1, -1};  // positions in the world's update lists
    // The world's live lists of the kinds systems walk (animators, renderers...): which lists
    // this component's type belongs to, worked out once per set of kinds, and where it sits in
    // the ones it is in while it is enabled.
    static constexpr int kMaxLiveLists = 4;
    uint64_t serial_ = 0;  // creation order among the world's components
    uint64_t kindMask_ = 0;
    uint32_t kindEpoch_ = 0;
    uint8_t liveCount_ = 0;
    uint8_t liveKind_[kMaxLiveLists] = {};
    int32_t liveIndex_[kMaxLiveLists] = {};
};

// Asks for the cache lines of `bytes` bytes at `p` ahead of their use; no effect on results.
inline void PrefetchBytes(const void* p, size_t bytes) {
    if (!p || bytes == 0) return;
    const char* c = static_cast<const char*>(p);
    for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(c + at);
    __builtin_prefetch(c + bytes - 1);
}

// Addresses a component noted while its memory was hot, to ask for again in its next
// Prefetch: each would otherwise be a load through the one before. Room for N; more are
// dropped.
template <int N>
class WarmAddresses {
  public:
    void Clear() { count_ = 0; }
    void Note(const void* p) {
        if (p && count_ < N) at_[count_++] = p;
    }
    void Prefetch(size_t bytes) const {
        for (int i = 0; i < count_; ++i) PrefetchBytes(at_[i], bytes);
    }

  private:
    const void* at_[N] = {};
    int count_ = 0;
};

// Which per-frame callbacks a type overrides, known at compile time.
template <class T>
constexpr uint32_t CallbackMaskOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Start), void (Component::*)()>)
        m |= callbacks::kStart;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>)
        m |= callbacks::kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
        m |= callbacks::kLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
        m |= callbacks::kFixedUpdate;
    return m;
}
