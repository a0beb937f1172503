// Timed sequences: C++20 coroutines started on a component and resumed by the world in the frame
// phase of what they wait for.
//
//   TimedSequence building::Vibration() {
//       buildingVibrate = true;
//       co_await Wait(0.5f);  // scaled seconds
//       buildingVibrate = false;
//   }
//   StartSequence(Vibration());
//
// A sequence stops when its object is deactivated or destroyed, or on StopAllSequences; a stopped
// sequence's frame is destroyed (its locals with it) and never resumed.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/component.h"

enum class WaitKind : uint8_t {
    None,         // running, or just created
    Scaled,       // until clock time >= wake
    Realtime,     // until real time >= wake
    NextFrame,    // the next frame's sequence phase
    EndOfFrame,   // the end of this frame
    PhysicsStep,  // after the next physics step
    Until,        // until the condition holds (checked each frame)
};

class TimedSequence {
  public:
    struct promise_type {
        TimedSequence get_return_object() {
            return TimedSequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from free lists kept per size: a hit or a footstep that starts a sequence
        // allocates nothing once the lists hold what the game has in flight at once.
        static void* operator new(std::size_t bytes);
        static void operator delete(void* frame, std::size_t bytes) noexcept;

        WaitKind wait = WaitKind::None;
        double wake = 0;
        int64_t frame = 0;
        std::function<bool()> until;
        Component* owner = nullptr;
        Handle ownerHandle{};
        SequenceId id = 0;
        bool running = false;
        bool stopped = false;
    };
    using Handle_t = std::coroutine_handle<promise_type>;

    TimedSequence() = default;
    explicit TimedSequence(Handle_t h) : h_(h) {}
    TimedSequence(TimedSequence&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    TimedSequence& operator=(TimedSequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    TimedSequence(const TimedSequence&) = delete;
    ~TimedSequence() {
        if (h_) h_.destroy();  // never started
    }
    // One more frame of the size `sample` has (a sequence made and never started) goes onto the
    // free list: a component that runs such a sequence at most once at a time makes its frame at
    // its start, not in the frame of the first run. A no-op once plenty of that size are free.
    static void ReserveFrameLike(TimedSequence sample);
    Handle_t release() {
        Handle_t h = h_;
        h_ = nullptr;
        return h;
    }

  private:
    Handle_t h_ = nullptr;
};

// Something a sequence can wait for (a scene load, a request) exposes whether it is done.
class Awaitable {
  public:
    virtual ~Awaitable() = default;
    virtual bool isDone() const = 0;
};

namespace sequence_detail {
struct Awaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle_t h);
    void await_resume() const noexcept {}
};
}  // namespace sequence_detail

// Seconds of scaled time (frozen while the time scale is 0). A wait of 0 lasts until the next
// frame.
inline sequence_detail::Awaiter Wait(float seconds) {
    return {WaitKind::Scaled, seconds, {}};
}
// Seconds of real time, running on whatever the time scale.
inline sequence_detail::Awaiter WaitRealtime(float seconds) {
    return {WaitKind::Realtime, seconds, {}};
}
inline sequence_detail::Awaiter NextFrame() {
    return {WaitKind::NextFrame, 0, {}};
}
inline sequence_detail::Awaiter EndOfFrame() {
    return {WaitKind::EndOfFrame, 0, {}};
}
inline sequence_detail::Awaiter NextPhysicsStep() {
    return {WaitKind::PhysicsStep, 0, {}};
}
inline sequence_detail::Awaiter Until(std::function<bool()> condition) {
    return {WaitKind::Until, 0, std::move(condition)};
}
// Until a load or request is done; `op` must outlive the wait (hold it in a shared_ptr).
inline sequence_detail::Awaiter Until(std::shared_ptr<Awaitable> op) {
    return {WaitKind::Until, 0, [op] { return !op || op->isDone(); }};
}

// Owned by the world: every live sequence, resumed by phase.
class SequenceScheduler {
  public:
    explicit SequenceScheduler(World& world) : world_(world) {}
    ~SequenceScheduler();

    SequenceId Start(Component& owner, TimedSequence sequence);
    void Stop(SequenceId id);
    void StopAll(Component& owner);
    // Frame phases.
    void ResumeFrame();  // next-frame, scaled, realtime and condition waits
    void ResumeEndOfFrame();
    void ResumePhysicsStep();
    size_t liveCount() const { return live_; }
    void Clear();

  private:
    using H = TimedSequence::Handle_t;
    void Resume(size_t index);
    void Finish(size_t index);
    void Compact();

    World& world_;
    std::vector<H> active_;
    size_t live_ = 0;
    SequenceId nextId_ = 1;
    int walking_ = 0;
    bool dirty_ = false;
};
