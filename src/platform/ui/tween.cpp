// The tween engine: easing curves, the slot store and the per-frame advance.
#include "platform/ui/tween.h"

#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/ui/ui.h"

// Advances values from a start to an end over time and hands each step to a setter. The creation
// functions pack every value type into a vec4, fill a slot in the current world's TweenSystem and
// return a handle of system serial, slot index and generation. Each Update walks the live slots:
// wait out the delay, read the start, apply the eased share, and finish after the last loop.
// Handle calls look the slot up again each time and do nothing once its generation has moved on.
// Setters and callbacks may kill or create tweens, so killed slots are recycled only when the
// outermost tween call returns.
float EaseValue(Ease ease, float t) {
    if (!(t > 0)) return 0;  // NaN lands on the start too
    // The exact 0 and 1 matter: ApplyAt compares the share with them to land on the stored ends
    // without rounding.
    if (t >= 1) return 1;
    constexpr float kPi = math::kPi;
    // Adding 1 in `c3` and in `c2 + 1` is what makes the Back curves meet their ends: InBack at 1
    // gives c3 - c1 = 1.
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // Both halves give 0.5 at t = 0.5, so the curve has no jump there; t = 0.75 gives 1 -
            // 0.5 * 0.5 / 2 = 0.875.
            return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            const float u = 2 - 2 * t;
            return t < 0.5f ? 4 * t * t * t : 1 - u * u * u / 2;
        }
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: {
            const float u = t - 1;
            // Overshoots and comes back: the peak is about 1.1, near t = 0.58.
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::InOutBack: {
            const float u = 2 * t;
            if (t < 0.5f) return u * u * ((c2 + 1) * u - c2) / 2;
            const float v = u - 2;
            return (v * v * ((c2 + 1) * v + c2) + 2) / 2;
        }
        case Ease::OutBounce: {
            // n is d squared, so the first arc reaches exactly 1 at t = 1 / d (about 0.364).
            constexpr float n = 7.5625f, d = 2.75f;
            if (t < 1 / d) return n * t * t;
            if (t < 2 / d) {
                // Shifts t to the middle of this arc. At either edge it is 0.5 / d away, which
                // adds 0.25 to the 0.75 low point, so neighbouring arcs meet at 1.
                t -= 1.5f / d;
                return n * t * t + 0.75f;
            }
            if (t < 2.5f / d) {
                t -= 2.25f / d;
                return n * t * t + 0.9375f;
            }
            t -= 2.625f / d;
            return n * t * t + 0.984375f;
        }
        case Ease::OutElastic:
            // A sine with a period of 0.3 under a fading envelope. At t = 0 the sine is -1, so the
            // curve starts at 0; near t = 1 the formula is still about 0.0005 above 1, and the
            // early return supplies the exact end.
            return std::exp2(-10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    }
    return t;  // a number the enum does not list (bad data got past the reader): linear
}

// ---------------------------------------------------------------------------------------------
// Slots

enum class TweenKind : uint8_t {
    Float,     // x
    Vec2,      // xy
    Vec3,      // xyz
    Color,     // rgba in xyzw
    Rotation,  // a quaternion in xyzw, or Euler degrees in xyz once `eulerMode`
    RotateBy,  // additive: the setter gets each step's share of Euler degrees
};

// The whole state of one tween. Slots are reused, so a field added here also needs its reset in
// Create or Reclaim.
struct TweenSlot {
    // Read once, by Capture; not called for RotateBy or when `fromGiven` is set.
    std::function<vec4()> get;
    std::function<void(const vec4&)> set;
    std::function<void()> onComplete;
    std::string id;
    Ref<Object> target;
    vec4 given{0};  // the end as asked for (Rotation: Euler degrees), or the offset if relative
    vec4 from{0}, to{0};  // resolved ends, once captured
    float duration = 0;   // seconds a loop
    float delay = 0;      // seconds before the first loop
    // Counts down in Advance; Rewind refills it from `delay`.
    float delayLeft = 0;
    float elapsed = 0;    // seconds into the current loop
    // Goes below 0 when whole loops are still owed: -2 makes the next step turn two extra full
    // shares.
    float lastShare = 0;  // RotateBy: the eased share of this loop applied so far
    int loops = 1;        // -1: forever
    int loopsDone = 0;    // whole loops behind (only its parity matters for endless ones)
    // Free raises it, which cuts off every handle to the old tween. It starts at 1, so a default
    // handle's 0 does not match a fresh slot.
    uint32_t generation = 1;
    // The pass this tween was created in, or 0 if no tween code was running then; Update skips a
    // slot born in its own pass.
    uint64_t bornPass = 0;
    TweenKind kind = TweenKind::Float;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    bool live = false;
    // Tells a tween that never had a target from one whose target is gone; with only the empty
    // reference the two would look alike.
    bool hasTarget = false;
    bool playing = false;
    bool completed = false;
    // Once set, the ends stay fixed: a Restart replays them without reading the getter again.
    bool captured = false;
    bool fromGiven = false;  // `from` was set at creation (Value)
    bool relative = false;
    bool eulerMode = false;
    bool ignoreTimeScale = false;
    bool autoKill = true;
};

namespace {

// Lets a handle find its system by serial, so it holds no pointer that could dangle after the
// world is gone.
std::vector<TweenSystem*>& LiveSystems() {
    static std::vector<TweenSystem*> systems;
    return systems;
}
// Starts at 1 because a handle uses 0 for no system.
uint32_t gNextSerial = 1;

vec4 Pack(quat q) {
    return {q.x, q.y, q.z, q.w};
}
// The quaternion constructor takes w first, while the packed form keeps it last.
quat Unpack(const vec4& v) {
    return quat(v.w, v.x, v.y, v.z);
}
vec4 Pack(Color c) {
    return {c.r, c.g, c.b, c.a};
}
Color ToColor(const vec4& v) {
    return {v.x, v.y, v.z, v.w};
}

}  // namespace

// Marks calls into tween code (setters, callbacks): slots killed meanwhile keep their functions
// and stay out of reuse until the outermost call is through.
class TweenDispatch {
  public:
    // Nests: a callback that completes another tween raises the depth to 2 or more, and only the
    // return to 0 recycles slots.
    explicit TweenDispatch(TweenSystem& s) : s_(s) { ++s_.dispatching_; }
    // Without the wait, a setter that kills its own tween would have its std::function destroyed
    // while it is still executing.
    ~TweenDispatch() {
        if (--s_.dispatching_ == 0 && !s_.dying_.empty()) s_.Reclaim();
    }
    TweenDispatch(const TweenDispatch&) = delete;
    TweenDispatch& operator=(const TweenDispatch&) = delete;

  private:
    TweenSystem& s_;
};

TweenSystem::TweenSystem() : serial_(gNextSerial++) {
    LiveSystems().push_back(this);
}

// From here on Find returns null for this serial, so handles that outlive the system turn inert.
TweenSystem::~TweenSystem() {
    auto& live = LiveSystems();
    std::erase(live, this);
}

// Adds the system if it is missing, for creating tweens; the calls by id or target use
// CurrentSystem, which only looks.
TweenSystem& TweenSystem::Current() {
    World& w = World::Current();
    if (auto* s = w.GetSystem<TweenSystem>()) return *s;
    return w.AddSystem<TweenSystem>();
}

TweenSlot& TweenSystem::slot(uint32_t i) {
    // The high bits pick the chunk and the low eight the place in it: index 300 is chunk 1, slot
    // 44.
    return chunks_[i >> kChunkBits][i & ((1u << kChunkBits) - 1)];
}

TweenSystem* TweenSystem::Find(uint32_t serial) {
    for (TweenSystem* s : LiveSystems())
        if (s->serial_ == serial) return s;
    return nullptr;
}

// Null unless the index was ever handed out, the slot is live and the generation matches; the last
// test rejects a handle whose slot now belongs to a newer tween.
TweenSlot* TweenSystem::Resolve(const Tween& t) {
    if (t.index_ >= used_) return nullptr;
    TweenSlot& s = slot(t.index_);
    return s.live && s.generation == t.generation_ ? &s : nullptr;
}

// Takes a freed slot if there is one, otherwise the next unused one. The slot comes back without
// getter and setter; TweenFactory::Make must fill them before any step runs.
Tween TweenSystem::Create(TweenKind kind, const Object* target, float duration) {
    uint32_t i;
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else {
        i = used_++;
        if ((i >> kChunkBits) >= chunks_.size()) {
            chunks_.push_back(std::make_unique<TweenSlot[]>(size_t{1} << kChunkBits));
            // Every slot there is can be freed (or be dying) at once without the lists growing.
            const size_t slots = chunks_.size() << kChunkBits;
            free_.reserve(slots);
            dying_.reserve(slots);
        }
    }
    TweenSlot& s = slot(i);
    // Not reset with the other fields: Free has already raised it, and going back would revive old
    // handles.
    const uint32_t generation = s.generation;
    s.given = s.from = s.to = vec4(0);
    // Negative, NaN and infinite durations become 0, which finishes on the first step after the
    // delay.
    s.duration = std::isfinite(duration) && duration > 0 ? duration : 0;
    s.delay = s.delayLeft = s.elapsed = s.lastShare = 0;
    s.loops = 1;
    s.loopsDone = 0;
    // A tween made during pass 7 may land in a slot the loop has yet to reach; the mark makes it
    // wait for pass 8. One made by a callback outside Update carries the last pass's number and
    // runs in the next.
    s.bornPass = dispatching_ > 0 ? pass_ : 0;
    s.kind = kind;
    s.ease = kDefaultEase;
    s.loopType = LoopType::Restart;
    s.live = s.playing = true;
    s.completed = s.captured = s.fromGiven = s.relative = s.eulerMode = false;
    s.ignoreTimeScale = false;
    s.autoKill = true;
    s.hasTarget = target != nullptr;
    s.target = target ? Ref<Object>(const_cast<Object*>(target)) : Ref<Object>();
    ++active_;
    return Tween(serial_, i, generation);
}

// Kills at once as far as handles can tell, but leaves the functions and id in place until
// Reclaim, as one of them may be on the call stack.
void TweenSystem::Free(uint32_t index) {
    TweenSlot& s = slot(index);
    // Keeps a second kill from queueing the index twice, which would later give one slot to two
    // tweens.
    if (!s.live) return;
    s.live = false;
    ++s.generation;
    s.target.reset();
    --active_;
    dying_.push_back(index);
    if (dispatching_ == 0) Reclaim();
}

// Dropping the functions here also releases whatever they captured. Only now does the index return
// to the free list.
void TweenSystem::Reclaim() {
    for (uint32_t i : dying_) {
        TweenSlot& s = slot(i);
        s.get = nullptr;
        s.set = nullptr;
        s.onComplete = nullptr;
        s.id.clear();
        free_.push_back(i);
    }
    dying_.clear();
}

void TweenSystem::Shutdown() {
    // The objects are gone by now; what the setters point at must never be touched again.
    for (uint32_t i = 0; i < used_; ++i) Free(i);
    Reclaim();
}

// Reads the start value and resolves the end.
void TweenSystem::Capture(TweenSlot& s) {
    // Set before the getter runs, so a From or SetRelative called from inside it finds the ends
    // already taken and does nothing.
    s.captured = true;
    // RotateBy has no start or end value; ApplyAt works from `given` and `lastShare` alone.
    if (s.kind == TweenKind::RotateBy) return;
    const vec4 cur = s.fromGiven ? s.from : s.get();
    s.from = cur;
    if (s.kind == TweenKind::Rotation) {
        if (s.relative) {
            // Euler offsets are turned through as written, so (0, 360, 0) is a whole turn.
            s.eulerMode = true;
            // The start is turned into degrees so that the offset can be added and blended per
            // axis.
            s.from = vec4(math::ToEuler(Unpack(cur)), 0);
            s.to = s.from + vec4(vec3(s.given), 0);
        } else {
            // An absolute end is kept as a quaternion and slerped, which takes the shorter way
            // round.
            s.to = Pack(math::Euler(vec3(s.given)));
        }
        return;
    }
    // With a current value of 2 and 3 given, a relative tween ends at 5, a plain one at 3.
    s.to = s.relative ? cur + s.given : s.given;
}

// From(): the end becomes the start, the current value the end, and the value jumps there now.
void TweenSystem::CaptureReversed(TweenSlot& s) {
    if (s.kind == TweenKind::RotateBy) return;
    Capture(s);
    if (s.eulerMode) {
        // A reversed rotation always runs between two quaternions, so both ends are converted
        // before the swap.
        s.eulerMode = false;
        s.to = Pack(math::Euler(vec3(s.to)));
        s.from = Pack(math::Euler(vec3(s.from)));
    }
    // With alpha at 1, a fade to 0 reversed here runs from 0 to 1.
    std::swap(s.from, s.to);
    TweenDispatch d(*this);
    // Does not wait for the delay: the value sits at the new start until the delay has passed.
    s.set(s.from);
}

// Sets the value `t` (0..1) of the way through the current loop.
void TweenSystem::ApplyAt(TweenSlot& s, float t) {
    // In a Yoyo the loops with an odd number behind them run back. Time is mirrored before easing,
    // so the curve is retraced: OutQuad at t = 0.25 on the way back gives EaseValue(0.75) =
    // 0.9375.
    const bool backwards = s.loopType == LoopType::Yoyo && (s.loopsDone & 1);
    const float e = EaseValue(s.ease, backwards ? 1 - t : t);
    vec4 v;
    switch (s.kind) {
        case TweenKind::RotateBy:
            // Only the difference since the last step goes out: with 90 degrees given, moving from
            // share 0.25 to 0.75 turns by 45. On a backward loop the difference is negative and
            // turns back.
            v = s.given * (e - s.lastShare);
            s.lastShare = e;
            break;
        case TweenKind::Rotation:
            // Blending the angles before converting keeps turns of more than 180 degrees, which
            // slerp would shorten.
            if (s.eulerMode)
                v = Pack(math::Euler(vec3(s.from + (s.to - s.from) * e)));
            else if (e == 1 || e == 0)
                v = e == 1 ? s.to : s.from;
            else
                v = Pack(glm::normalize(glm::slerp(Unpack(s.from), Unpack(s.to), e)));
            break;
        default:
            // The ends exactly: a + (b - a) can miss b by a rounding.
            v = e == 1 ? s.to : e == 0 ? s.from : s.from + (s.to - s.from) * e;
            break;
    }
    s.set(v);
}

void TweenSystem::Advance(uint32_t index, float dt) {
    TweenSlot& s = slot(index);
    if (s.delayLeft > 0) {
        s.delayLeft -= dt;
        if (s.delayLeft > 0) return;
        // The time left over after the delay goes into the first loop: with 0.1 s to wait and a
        // step of 0.25 s, 0.15 s is played.
        dt = -s.delayLeft;
        s.delayLeft = 0;
    }
    // Read after the delay, so the tween starts from whatever the value has become by then.
    if (!s.captured) Capture(s);
    // Also keeps the divisions by duration below from dividing by zero. Even an endless tween
    // finishes here when its duration is 0.
    if (s.duration <= 0) return Finish(index);
    // A frame's steps add up with float error; a hair short of the end counts as the end.
    constexpr float kSlack = 1e-5f;
    s.elapsed += dt;
    if (s.elapsed + kSlack >= s.duration) {
        // Counts the loops a long step passed: 1.2 s into a 0.5 s loop makes 2 whole loops with
        // 0.2 s left over.
        const double whole = std::floor((static_cast<double>(s.elapsed) + kSlack) / s.duration);
        if (s.loops >= 0 && s.loopsDone + whole >= s.loops) return Finish(index);
        // The slack can count a loop as whole slightly early, leaving a tiny negative rest; it is
        // held at 0.
        s.elapsed = std::max(0.0f, static_cast<float>(s.elapsed - whole * s.duration));
        if (s.kind == TweenKind::RotateBy && s.loopType == LoopType::Restart) {
            // Every loop turns the whole way again: finish the one just ended first.
            ApplyAt(s, 1);
            // With one loop ended this is 0, a fresh start. With three it is -2, so the next step
            // also turns the two loops that were skipped entirely.
            s.lastShare = 1 - static_cast<float>(whole);
        }
        // For a counted tween the check above has shown that the sum stays below `loops`, so the
        // cast fits.
        if (s.loops >= 0)
            s.loopsDone += static_cast<int>(whole);
        else  // endless: only the direction matters
            s.loopsDone = (s.loopsDone + static_cast<int>(std::fmod(whole, 2.0))) & 1;
    }
    ApplyAt(s, s.elapsed / s.duration);
}

// Lands on the end of the last loop, calls OnComplete once, and kills the tween if auto-kill.
void TweenSystem::Finish(uint32_t index) {
    TweenSlot& s = slot(index);
    // Frees without touching the setter or the callback, since both may reach into the destroyed
    // object.
    if (s.hasTarget && !s.target) return Free(index);
    TweenDispatch d(*this);
    // Complete can arrive during the delay, before the ends have been read.
    if (!s.captured) Capture(s);
    s.delayLeft = 0;
    if (s.loops > 0) {
        if (s.kind == TweenKind::RotateBy && s.loopType == LoopType::Restart) {
            // Each loop not yet played still turns its whole share.
            const int ahead = s.loops - 1 - s.loopsDone;
            // With 3 loops, none behind and 0.4 applied, this gives 0.4 - 2 = -1.6; the last step
            // then turns 2.6 shares, 3 in all.
            if (ahead > 0) s.lastShare -= static_cast<float>(ahead);
        }
        // The parity decides where a Yoyo lands: 2 loops leave 1 here, so the final step runs
        // backwards and ends on the start value. An endless tween keeps the direction of its
        // current loop.
        s.loopsDone = s.loops - 1;
    }
    const uint32_t generation = s.generation;
    ApplyAt(s, 1);
    if (!s.live || s.generation != generation) return;  // its own setter killed it
    s.elapsed = s.duration;
    // Set before the callback runs, so a Complete from inside it does nothing and a Restart can
    // clear the flag again.
    s.completed = true;
    s.playing = false;
    // Moved into a local, so the callback can call OnComplete without replacing the function being
    // executed.
    std::function<void()> callback = std::move(s.onComplete);
    s.onComplete = nullptr;
    // The callback may kill, restart or create tweens; the slot itself never moves.
    if (callback) callback();
    if (!s.live || s.generation != generation) return;
    // Put back for a later Restart, unless the callback installed a new one.
    if (!s.onComplete) s.onComplete = std::move(callback);
    // `completed` is tested again because a Restart in the callback clears it, and that tween must
    // live on.
    if (s.completed && s.autoKill) Free(index);
}

void TweenSystem::Rewind(TweenSlot& s) {
    s.delayLeft = s.delay;
    s.elapsed = 0;
    s.loopsDone = 0;
    s.lastShare = 0;
    s.completed = false;
    s.playing = true;
    // Before capture there is no start value to return to. RotateBy has none at all: it turns
    // again from the present rotation.
    if (s.captured && s.kind != TweenKind::RotateBy && (!s.hasTarget || s.target)) {
        TweenDispatch d(*this);
        ApplyAt(s, 0);
    }
}

void TweenSystem::Update() {
    World* world = World::CurrentOrNull();
    // Leaves before counting a pass when nothing is live.
    if (!world || active_ == 0) return;
    const float dt = world->clock().deltaTime;
    const float realDt = world->clock().unscaledDeltaTime;
    // Held for the whole pass, so a slot killed on the way is not handed to a new tween before the
    // loop ends.
    TweenDispatch d(*this);
    // Raised before the loop, so the first pass is 1 and a `bornPass` of 0 never causes a skip.
    ++pass_;
    // Fixed up front: slots opened by setters or callbacks during the pass lie beyond it and wait
    // for the next.
    const uint32_t count = used_;
    for (uint32_t i = 0; i < count; ++i) {
        TweenSlot& s = slot(i);
        if (!s.live || !s.playing || s.completed || s.bornPass == pass_) continue;
        // Checked before each step because the getters and setters hold raw pointers into the
        // target.
        if (s.hasTarget && !s.target) {
            Free(i);
            continue;
        }
        Advance(i, s.ignoreTimeScale ? realDt : dt);
    }
}

template <class Match, class Act>
int TweenSystem::ForEach(Match&& match, Act&& act) {
    // Keeps slots killed by `act` out of reuse until the walk is over.
    TweenDispatch d(*this);
    int n = 0;
    const uint32_t count = used_;
    for (uint32_t i = 0; i < count; ++i) {
        TweenSlot& s = slot(i);
        if (!s.live || !match(s)) continue;
        // Passes a handle rather than the slot, so `act` goes through the same checks as outside
        // callers.
        act(Tween(serial_, i, s.generation));
        ++n;
    }
    return n;
}

// ---------------------------------------------------------------------------------------------
// Handles

TweenSlot* Tween::Lookup(TweenSystem*& sys) const {
    // Gives the system back through `sys` as well, for callers that go on to Free, Finish or
    // Rewind.
    sys = TweenSystem::Find(system_);
    return sys ? sys->Resolve(*this) : nullptr;
}

Tween& Tween::SetEase(Ease ease) {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    if (s) s->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    if (!s) return *this;
    s->delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    // Before the first loop has begun the wait starts over; later it waits for the next Restart.
    if (s->elapsed == 0 && s->loopsDone == 0 && !s->completed) s->delayLeft = s->delay;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    if (s) {
        // Any negative count becomes -1 and 0 becomes 1, so the rest of the engine sees only -1 or
        // a count of at least 1.
        s->loops = loops < 0 ? -1 : std::max(loops, 1);
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    if (s) s->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetId(std::string_view id) {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    if (s) s->id.assign(id);
    return *this;
}

Tween& Tween::SetTarget(const Object& target) {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    if (s) {
        s->hasTarget = true;
        s->target = Ref<Object>(const_cast<Object*>(&target));
    }
    return *this;
}

Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    if (s) s->ignoreTimeScale = ignoreTimeScale;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    // Ignored after capture, when `to` is already resolved and the flag could no longer change it.
    if (s && !s->captured) s->relative = relative;
    return *this;
}

Tween& Tween::From() {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    // A second From is ignored too, as the first one captured the ends.
    if (s && !s->captured && (!s->hasTarget || s->target)) sys->CaptureReversed(*s);
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    if (s) s->autoKill = autoKill;
    return *this;
}

void Tween::Kill(bool complete) {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    if (!s) return;
    // A tween that is finished but kept has already had its callback, so it is only freed.
    if (complete && !s->completed) {
        sys->Finish(index_);
        if (!sys->Resolve(*this)) return;  // auto-killed, or killed by its own callback
    }
    // Still reached after completing if auto-kill is off or the callback restarted the tween: a
    // kill ends it either way.
    sys->Free(index_);
}

void Tween::Complete() {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    if (s && !s->completed) sys->Finish(index_);
}

void Tween::Restart() {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    if (s) sys->Rewind(*s);
}

void Tween::Pause() {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    if (s) s->playing = false;
}

void Tween::Play() {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    // A finished tween does not resume from here; Restart is what clears `completed`.
    if (s && !s->completed) s->playing = true;
}

bool Tween::IsActive() const {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    return s != nullptr;
}

bool Tween::IsPlaying() const {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    return s && s->playing && !s->completed;
}

bool Tween::IsComplete() const {
    TweenSystem* sys = nullptr;
    TweenSlot* s = Lookup(sys);
    return s && s->completed;
}

// ---------------------------------------------------------------------------------------------
// By id and by target

namespace {

// Null without a world or before its first tween; the callers then report 0 or false, and no
// system is added just to ask.
TweenSystem* CurrentSystem() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<TweenSystem>() : nullptr;
}

}  // namespace

int Tween::Kill(std::string_view id, bool complete) {
    TweenSystem* sys = CurrentSystem();
    return sys ? sys->ForEach([&](const TweenSlot& s) { return s.id == id; },
                              [&](Tween t) { t.Kill(complete); })
               : 0;
}

int Tween::Complete(std::string_view id) {
    TweenSystem* sys = CurrentSystem();
    // Finished tweens are left out, so they do not add to the returned count.
    return sys ? sys->ForEach([&](const TweenSlot& s) { return s.id == id && !s.completed; },
                              [](Tween t) { t.Complete(); })
               : 0;
}

int Tween::Restart(std::string_view id) {
    TweenSystem* sys = CurrentSystem();
    return sys ? sys->ForEach([&](const TweenSlot& s) { return s.id == id; },
                              [](Tween t) { t.Restart(); })
               : 0;
}

int Tween::Pause(std::string_view id) {
    TweenSystem* sys = CurrentSystem();
    return sys ? sys->ForEach([&](const TweenSlot& s) { return s.id == id; },
                              [](Tween t) { t.Pause(); })
               : 0;
}

int Tween::Play(std::string_view id) {
    TweenSystem* sys = CurrentSystem();
    return sys ? sys->ForEach([&](const TweenSlot& s) { return s.id == id && !s.completed; },
                              [](Tween t) { t.Play(); })
               : 0;
}

int Tween::KillAll(const Object& target, bool complete) {
    TweenSystem* sys = CurrentSystem();
    const Handle h = target.handle();
    return sys ? sys->ForEach(
                     [&](const TweenSlot& s) { return s.hasTarget && s.target.handle() == h; },
                     [&](Tween t) { t.Kill(complete); })
               : 0;
}

Tween& Tween::SetTarget(const Transform& target) {
    return SetTarget(target.gameObject());
}

// Tweens of a transform are recorded under its scene object, so this also reaches every other
// tween targeting that object.
int Tween::KillAll(const Transform& target, bool complete) {
    return KillAll(target.gameObject(), complete);
}

int Tween::CompleteAll(const Object& target) {
    TweenSystem* sys = CurrentSystem();
    const Handle h = target.handle();
    return sys ? sys->ForEach(
                     [&](const TweenSlot& s) {
                         return s.hasTarget && s.target.handle() == h && !s.completed;
                     },
                     [](Tween t) { t.Complete(); })
               : 0;
}

bool Tween::IsTweening(const Object& target) {
    TweenSystem* sys = CurrentSystem();
    const Handle h = target.handle();
    return sys && sys->ForEach(
                      [&](const TweenSlot& s) {
                          // A tween still waiting out its delay counts as running, since `playing`
                          // is set from creation.
                          return s.hasTarget && s.target.handle() == h && s.playing && !s.completed;
                      },
                      [](Tween) {}) > 0;
}

// ---------------------------------------------------------------------------------------------
// Creating tweens

class TweenFactory {
  public:
    static Tween Make(TweenKind kind, const Object* target, float duration, vec4 to,
                      std::function<vec4()> get, std::function<void(const vec4&)> set) {
        TweenSystem& sys = TweenSystem::Current();
        Tween t = sys.Create(kind, target, duration);
        // Cannot be null: the slot was made just above and nothing has run since.
        TweenSlot& s = *sys.Resolve(t);
        s.given = to;
        s.get = std::move(get);
        s.set = std::move(set);
        return t;
    }
    // Stores a fixed start, which Capture then uses in place of the getter.
    static void GiveFrom(const Tween& t, vec4 from) {
        TweenSystem* sys = nullptr;
        if (TweenSlot* s = t.Lookup(sys)) {
            s->from = from;
            s->fromGiven = true;
        }
    }
};

namespace {

Tween Make(TweenKind kind, const Object* target, float duration, vec4 to, std::function<vec4()> get,
           std::function<void(const vec4&)> set) {
    return TweenFactory::Make(kind, target, duration, to, std::move(get), std::move(set));
}

const Object* OwnerOf(Transform& t) {
    return &t.gameObject();
}

}  // namespace

// An empty getter reads as 0 and an empty setter is skipped. No target is recorded, so the tween
// runs until it finishes or is killed, unless SetTarget adds one.
Tween Tween::To(std::function<float()> get, std::function<void(float)> set, float to,
                float duration) {
    return Make(
        TweenKind::Float, nullptr, duration, vec4(to, 0, 0, 0),
        [g = std::move(get)] { return vec4(g ? g() : 0.0f, 0, 0, 0); },
        [s = std::move(set)](const vec4& v) {
            if (s) s(v.x);
        });
}

Tween Tween::To(std::function<vec3()> get, std::function<void(vec3)> set, vec3 to, float duration) {
    return Make(
        TweenKind::Vec3, nullptr, duration, vec4(to, 0),
        [g = std::move(get)] { return vec4(g ? g() : vec3(0), 0); },
        [s = std::move(set)](const vec4& v) {
            if (s) s(vec3(v));
        });
}

Tween Tween::To(std::function<Color()> get, std::function<void(Color)> set, Color to,
                float duration) {
    return Make(
        TweenKind::Color, nullptr, duration, Pack(to),
        [g = std::move(get)] { return Pack(g ? g() : Color{}); },
        [s = std::move(set)](const vec4& v) {
            if (s) s(ToColor(v));
        });
}

Tween Tween::Value(float from, float to, float duration, std::function<void(float)> set) {
    // The getter is only a filler: GiveFrom below marks the start as given before any step can
    // run.
    Tween t = Make(
        TweenKind::Float, nullptr, duration, vec4(to, 0, 0, 0), [] { return vec4(0); },
        [s = std::move(set)](const vec4& v) {
            if (s) s(v.x);
        });
    TweenFactory::GiveFrom(t, vec4(from, 0, 0, 0));
    return t;
}

// The lambdas keep a plain pointer to the transform; recording its scene object as target is what
// stops the tween once that object is gone.
Tween Tween::Move(Transform& t, vec3 to, float duration) {
    Transform* p = &t;
    return Make(
        TweenKind::Vec3, OwnerOf(t), duration, vec4(to, 0), [p] { return vec4(p->position(), 0); },
        [p](const vec4& v) { p->SetPosition(vec3(v)); });
}

Tween Tween::LocalMove(Transform& t, vec3 to, float duration) {
    Transform* p = &t;
    return Make(
        TweenKind::Vec3, OwnerOf(t), duration, vec4(to, 0),
        [p] { return vec4(p->localPosition(), 0); },
        [p](const vec4& v) { p->SetLocalPosition(vec3(v)); });
}

Tween Tween::Rotate(Transform& t, vec3 eulerTo, float duration) {
    Transform* p = &t;
    return Make(
        TweenKind::Rotation, OwnerOf(t), duration, vec4(eulerTo, 0),
        [p] { return Pack(p->rotation()); }, [p](const vec4& v) { p->SetRotation(Unpack(v)); });
}

Tween Tween::LocalRotate(Transform& t, vec3 eulerTo, float duration) {
    Transform* p = &t;
    return Make(
        TweenKind::Rotation, OwnerOf(t), duration, vec4(eulerTo, 0),
        [p] { return Pack(p->localRotation()); },
        [p](const vec4& v) { p->SetLocalRotation(Unpack(v)); });
}

Tween Tween::RotateBy(Transform& t, vec3 eulerBy, float duration) {
    Transform* p = &t;
    // `d` is this step's share in degrees. Multiplying on the right turns about the transform's
    // own axes, and reading the rotation afresh each step keeps turns made by other code.
    return Make(
        TweenKind::RotateBy, OwnerOf(t), duration, vec4(eulerBy, 0), [] { return vec4(0); },
        [p](const vec4& d) { p->SetLocalRotation(p->localRotation() * math::Euler(vec3(d))); });
}

Tween Tween::Scale(Transform& t, vec3 to, float duration) {
    Transform* p = &t;
    return Make(
        TweenKind::Vec3, OwnerOf(t), duration, vec4(to, 0),
        [p] { return vec4(p->localScale(), 0); },
        [p](const vec4& v) { p->SetLocalScale(vec3(v)); });
}

Tween Tween::Fade(CanvasGroup& g, float to, float duration) {
    CanvasGroup* p = &g;
    return Make(
        TweenKind::Float, p, duration, vec4(to, 0, 0, 0), [p] { return vec4(p->alpha, 0, 0, 0); },
        [p](const vec4& v) { p->SetAlpha(v.x); });
}

// Writes only the alpha, so other code may change the red, green and blue meanwhile; ColorTo
// writes all four and would overwrite a fade on the same image.
Tween Tween::Fade(Image& i, float to, float duration) {
    Image* p = &i;
    return Make(
        TweenKind::Float, p, duration, vec4(to, 0, 0, 0), [p] { return vec4(p->color.a, 0, 0, 0); },
        [p](const vec4& v) { p->color.a = v.x; });
}

Tween Tween::Fade(Text& t, float to, float duration) {
    Text* p = &t;
    return Make(
        TweenKind::Float, p, duration, vec4(to, 0, 0, 0), [p] { return vec4(p->color.a, 0, 0, 0); },
        [p](const vec4& v) { p->color.a = v.x; });
}

Tween Tween::ColorTo(Image& i, Color to, float duration) {
    Image* p = &i;
    return Make(
        TweenKind::Color, p, duration, Pack(to), [p] { return Pack(p->color); },
        [p](const vec4& v) { p->color = ToColor(v); });
}

Tween Tween::ColorTo(Text& t, Color to, float duration) {
    Text* p = &t;
    return Make(
        TweenKind::Color, p, duration, Pack(to), [p] { return Pack(p->color); },
        [p](const vec4& v) { p->color = ToColor(v); });
}

// The two coordinates travel in xy; z and w stay 0 and are dropped again by the setter.
Tween Tween::AnchoredMove(RectTransform& r, vec2 to, float duration) {
    RectTransform* p = &r;
    return Make(
        TweenKind::Vec2, p, duration, vec4(to, 0, 0),
        [p] { return vec4(p->anchoredPosition, 0, 0); },
        [p](const vec4& v) { p->anchoredPosition = vec2(v); });
}

Tween Tween::Size(RectTransform& r, vec2 to, float duration) {
    RectTransform* p = &r;
    return Make(
        TweenKind::Vec2, p, duration, vec4(to, 0, 0), [p] { return vec4(p->sizeDelta, 0, 0); },
        [p](const vec4& v) { p->sizeDelta = vec2(v); });
}
