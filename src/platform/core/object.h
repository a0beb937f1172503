// Generation-checked handles: every scene object and component owns a slot in one process-wide
// table, and a Ref<T> reads null as soon as its target's slot has been released.
#pragma once

#include <cstdint>
#include <vector>

struct Handle {
    uint32_t slot = 0;  // 0 is never a live slot
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
};

class Object;

// The table behind Ref<T>. One per process: worlds of tests come and go, slots never collide.
// Generations sit in their own packed array: a liveness check is one compare in a small array.
class HandleTable {
  public:
    static Handle Acquire(Object* target);
    static void Release(Handle h);
    static bool Alive(Handle h) {
        return h.slot < generations_.size() && generations_[h.slot] == h.generation;
    }
    static Object* Resolve(Handle h) { return Alive(h) ? targets_[h.slot] : nullptr; }

  private:
    // Releasing a slot bumps its generation, so every handle to the old target stops matching.
    static std::vector<uint32_t> generations_;
    static std::vector<Object*> targets_;
    static std::vector<uint32_t> freeSlots_;
};

// Slot 0 is never handed out; its generation never matches the default handle's 0.
inline std::vector<uint32_t> HandleTable::generations_(1, 1);
inline std::vector<Object*> HandleTable::targets_(1, nullptr);
inline std::vector<uint32_t> HandleTable::freeSlots_;

// Base of everything a Ref can point at.
class Object {
  public:
    Object() : handle_(HandleTable::Acquire(this)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { HandleTable::Release(handle_); }

    Handle handle() const { return handle_; }
    // False once the object was destroyed (its references already read null), even while its
    // memory is kept until the walk in progress ends.
    bool alive() const { return HandleTable::Alive(handle_); }
    void ReleaseHandle() { HandleTable::Release(handle_); }

  private:
    Handle handle_;
};

// A non-owning reference to a scene object or component (or an interface of one).
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // `owner` is the Object whose lifetime the reference follows (the component itself, or the
    // scene object of a transform).
    Ref(T* target, const Object* owner)
        : ptr_(target), handle_(target && owner ? owner->handle() : Handle{}) {
        if (!owner) ptr_ = nullptr;
    }
    template <class U = T>
    requires std::is_base_of_v<Object, U> Ref(U* target) : Ref(target, target) {}

    T* get() const { return HandleTable::Alive(handle_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    Handle handle() const { return handle_; }
    void reset() { *this = Ref(); }

    // Widening to a base or interface keeps the same owner.
    template <class U>
    requires std::is_convertible_v<T*, U*>
    operator Ref<U>() const {
        Ref<U> r;
        r.ptr_ = ptr_;
        r.handle_ = handle_;
        return r;
    }

  private:
    template <class>
    friend class Ref;
    T* ptr_ = nullptr;
    Handle handle_{};
};
