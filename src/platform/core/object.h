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
// Generations live in fixed pages that never move, so a hot list may keep a pointer to the
// generation of each entry and check liveness with a single load.
class HandleTable {
  public:
    static constexpr uint32_t kPageBits = 12;
    static constexpr uint32_t kPageSize = 1u << kPageBits;
    static constexpr uint32_t kMaxPages = 1u << 16;  // 268 million slots

    static Handle Acquire(Object* target);
    static void Release(Handle h);
    static bool Alive(Handle h) {
        const uint32_t page = h.slot >> kPageBits;
        return page < kMaxPages && pages_[page] &&
               pages_[page][h.slot & (kPageSize - 1)] == h.generation;
    }
    static Object* Resolve(Handle h) { return Alive(h) ? targets_[h.slot] : nullptr; }
    // How many handles were ever released: while it stands still, whatever was alive still is,
    // so a list checked once needs no checking again.
    static uint64_t Releases() { return releases_; }
    // Where the generation of a live handle's slot lives; stable for the life of the process.
    // Releasing the slot bumps it, so `*GenerationOf(h) == h.generation` is the liveness check.
    static const uint32_t* GenerationOf(Handle h) {
        static const uint32_t never = 0;
        return Alive(h) ? &pages_[h.slot >> kPageBits][h.slot & (kPageSize - 1)] : &never;
    }

  private:
    static uint32_t* pages_[kMaxPages];
    static std::vector<Object*> targets_;
    static std::vector<uint32_t> freeSlots_;
    static uint32_t slotCount_;
    static uint64_t releases_;
};

inline uint32_t* HandleTable::pages_[HandleTable::kMaxPages] = {};
inline std::vector<Object*> HandleTable::targets_;
inline std::vector<uint32_t> HandleTable::freeSlots_;
inline uint32_t HandleTable::slotCount_ = 0;
inline uint64_t HandleTable::releases_ = 0;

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
    // Where the target is or was, unchecked: for prefetching only, never to be read through.
    const T* address() const { return ptr_; }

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
