// The scheduler of timed sequences.
#include "platform/sequence/sequence.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace {
// Frame sizes in steps of 64 bytes up to 4 KB; larger frames (rare) go to the heap each time. The
// sanitizer build keeps every frame on the heap, where it checks them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif
constexpr size_t kFrameGrain = 64;
constexpr size_t kFrameClasses = 64;
struct FreeFrame {
    FreeFrame* next;
};
// Sequences live on the main thread; another thread's frames keep lists of their own.
thread_local FreeFrame* gFreeFrames[kFrameClasses] = {};
thread_local size_t gFreeCount[kFrameClasses] = {};
thread_local size_t gLastFrameBytes = 0;  // of the frame made last, for ReserveFrameLike
// Reservations stop adding frames of a size once this many are free: a scene loaded again and
// again finds its frames already there.
constexpr size_t kKeepAtMost = 1024;

size_t FrameClass(size_t bytes) {
    return (bytes + kFrameGrain - 1) / kFrameGrain;
}
}  // namespace

void* TimedSequence::promise_type::operator new(std::size_t bytes) {
    gLastFrameBytes = bytes;
    const size_t c = FrameClass(bytes);
    if (!kPoolFrames || c >= kFrameClasses) return ::operator new(bytes);
    if (FreeFrame* f = gFreeFrames[c]) {
        gFreeFrames[c] = f->next;
        --gFreeCount[c];
        return f;
    }
    return ::operator new(c* kFrameGrain);
}

void TimedSequence::promise_type::operator delete(void* frame, std::size_t bytes) noexcept {
    const size_t c = FrameClass(bytes);
    if (!kPoolFrames || c >= kFrameClasses) return ::operator delete(frame);
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = gFreeFrames[c];
    gFreeFrames[c] = f;
    ++gFreeCount[c];
}

void TimedSequence::ReserveFrameLike(TimedSequence sample) {
    if (!sample.h_) return;
    const size_t c = FrameClass(gLastFrameBytes);  // the sample's: nothing was made since
    sample = TimedSequence();                      // its frame back on the list
    if (!kPoolFrames || c >= kFrameClasses || gFreeCount[c] >= kKeepAtMost) return;
    auto* f = static_cast<FreeFrame*>(::operator new(c* kFrameGrain));
    f->next = gFreeFrames[c];
    gFreeFrames[c] = f;
    ++gFreeCount[c];
}

void TimedSequence::promise_type::unhandled_exception() {
    // Game code never throws into the frame; if it does, the sequence ends here.
    Log::Error("A timed sequence of '{}' ended with an exception",
               owner ? owner->name() : std::string("?"));
}

void sequence_detail::Awaiter::await_suspend(TimedSequence::Handle_t h) {
    auto& p = h.promise();
    const Clock& c = World::Current().clock();
    p.wait = kind;
    p.frame = c.frameCount;
    switch (kind) {
        case WaitKind::Scaled:
            p.wake = c.time + seconds;
            break;
        case WaitKind::Realtime:
            p.wake = c.realtimeSinceStartup + seconds;
            break;
        case WaitKind::Until:
            p.until = std::move(until);
            break;
        default:
            break;
    }
}

SequenceScheduler::~SequenceScheduler() {
    Clear();
}

void SequenceScheduler::Clear() {
    for (auto& h : active_)
        if (h) {
            if (h.promise().owner) --h.promise().owner->liveSequences_;
            h.destroy();
        }
    active_.clear();
    live_ = 0;
}

SequenceId SequenceScheduler::Start(Component& owner, TimedSequence sequence) {
    H h = sequence.release();
    if (!h) return 0;
    auto& p = h.promise();
    p.owner = &owner;
    p.ownerHandle = owner.handle();
    p.id = nextId_++;
    // A sequence started on an inactive object does not run.
    if (!owner.gameObject().activeInHierarchy() || owner.destroyed_) {
        Log::Warn("A timed sequence of '{}' was not started: its object is inactive", owner.name());
        h.destroy();
        return 0;
    }
    ++owner.liveSequences_;
    active_.push_back(h);
    ++live_;
    const SequenceId id = p.id;
    Resume(active_.size() - 1);  // runs up to its first wait, as the engine does
    return id;
}

void SequenceScheduler::Resume(size_t i) {
    H h = active_[i];
    auto& p = h.promise();
    p.wait = WaitKind::None;
    p.running = true;
    ++walking_;
    {
        // What the sequence destroys at once (even its own object) keeps its memory until the
        // sequence is suspended again: it is still running inside that object.
        WalkGuard guard(world_);
        h.resume();
    }
    --walking_;
    // The vector may have grown while it ran; the slot index is still ours.
    p.running = false;
    if (h.done() || p.stopped) Finish(i);
}

void SequenceScheduler::Finish(size_t i) {
    H h = active_[i];
    if (!h) return;
    active_[i] = nullptr;
    --live_;
    if (Component* o = h.promise().owner; o && HandleTable::Alive(h.promise().ownerHandle))
        --o->liveSequences_;
    h.destroy();
    dirty_ = true;
}

void SequenceScheduler::Stop(SequenceId id) {
    for (size_t i = 0; i < active_.size(); ++i)
        if (active_[i] && active_[i].promise().id == id) {
            if (active_[i].promise().running)
                active_[i].promise().stopped = true;
            else
                Finish(i);
            return;
        }
}

void SequenceScheduler::StopAll(Component& owner) {
    if (owner.liveSequences_ == 0) return;
    for (size_t i = 0; i < active_.size(); ++i)
        if (active_[i] && active_[i].promise().owner == &owner) {
            if (active_[i].promise().running)
                active_[i].promise().stopped = true;
            else
                Finish(i);
        }
}

void SequenceScheduler::Compact() {
    if (!dirty_ || walking_ > 0) return;
    size_t w = 0;
    for (size_t r = 0; r < active_.size(); ++r)
        if (active_[r]) active_[w++] = active_[r];
    active_.resize(w);
    dirty_ = false;
}

void SequenceScheduler::ResumeFrame() {
    const Clock& c = world_.clock();
    ++walking_;
    for (size_t i = 0, n = active_.size(); i < n; ++i) {
        H h = active_[i];
        if (!h) continue;
        auto& p = h.promise();
        if (p.running || p.stopped) continue;
        bool due = false;
        switch (p.wait) {
            case WaitKind::NextFrame:
                due = c.frameCount > p.frame;
                break;
            case WaitKind::Scaled:
                due = c.frameCount > p.frame && c.time >= p.wake;
                break;
            case WaitKind::Realtime:
                due = c.frameCount > p.frame && c.realtimeSinceStartup >= p.wake;
                break;
            case WaitKind::Until:
                due = c.frameCount > p.frame && (!p.until || p.until());
                break;
            default:
                break;
        }
        if (due) Resume(i);
    }
    --walking_;
    Compact();
}

void SequenceScheduler::ResumeEndOfFrame() {
    ++walking_;
    for (size_t i = 0, n = active_.size(); i < n; ++i)
        if (H h = active_[i]; h && h.promise().wait == WaitKind::EndOfFrame && !h.promise().running)
            Resume(i);
    --walking_;
    Compact();
}

void SequenceScheduler::ResumePhysicsStep() {
    ++walking_;
    for (size_t i = 0, n = active_.size(); i < n; ++i)
        if (H h = active_[i];
            h && h.promise().wait == WaitKind::PhysicsStep && !h.promise().running)
            Resume(i);
    --walking_;
    Compact();
}
