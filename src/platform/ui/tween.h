// The tween engine: values driven from a start to an end over time with an easing, advanced by
// the world's TweenSystem after the frame's Update. Everything the game animates in code (bars,
// the thrown axe, fades) and every TweenAnimation of the scene data runs through here.
//
//   Tween::Move(door.transform(), {0, 3, 0}, 0.5f).SetEase(Ease::OutBack).OnComplete([&] { ... });
//   Tween::Fade(group, 0, 1).SetUpdate(true);  // fades on while the game is paused
//
// A Tween is a small handle (it owns nothing and may outlive its tween): once the tween is gone
// (killed, completed with auto-kill, its target destroyed, its world shut down) every call on the
// handle does nothing and IsActive() is false.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

class Transform;
class TweenSystem;
struct TweenSlot;
class CanvasGroup;
class Image;
class Text;
class RectTransform;

// Easing curves. The numbers are the ones the scene data's authoring tool writes; the gaps are
// curves the game never uses.
enum class Ease {
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    OutElastic = 24,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    OutBounce = 30,
};
// What a tween starts with unless told otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Restart jumps back to the start for every loop; Yoyo plays every second loop backwards.
enum class LoopType { Restart = 0, Yoyo = 1 };

// The eased share of the way at `t` (0..1; Back and Elastic leave 0..1 on the way).
float EaseValue(Ease ease, float t);

class Tween {
  public:
    Tween() = default;

    // --- Creating tweens. The start value is read when the delay is over (From() reads at once).
    static Tween To(std::function<float()> get, std::function<void(float)> set, float to,
                    float duration);
    static Tween To(std::function<vec3()> get, std::function<void(vec3)> set, vec3 to,
                    float duration);
    static Tween To(std::function<Color()> get, std::function<void(Color)> set, Color to,
                    float duration);
    // A fixed start instead of a getter.
    static Tween Value(float from, float to, float duration, std::function<void(float)> set);
    // World and local position, rotation (Euler degrees, the shortest way round) and scale.
    static Tween Move(Transform& t, vec3 to, float duration);
    static Tween LocalMove(Transform& t, vec3 to, float duration);
    static Tween Rotate(Transform& t, vec3 eulerTo, float duration);
    static Tween LocalRotate(Transform& t, vec3 eulerTo, float duration);
    // Turns by `eulerBy` about the transform's own axes, adding each step's share to whatever the
    // rotation is by then, so it stacks with other tweens or code turning the same transform.
    static Tween RotateBy(Transform& t, vec3 eulerBy, float duration);
    static Tween Scale(Transform& t, vec3 to, float duration);
    // Alpha of a canvas group, or the alpha of an image's or label's colour.
    static Tween Fade(CanvasGroup& g, float to, float duration);
    static Tween Fade(Image& i, float to, float duration);
    static Tween Fade(Text& t, float to, float duration);
    static Tween ColorTo(Image& i, Color to, float duration);
    static Tween ColorTo(Text& t, Color to, float duration);
    static Tween AnchoredMove(RectTransform& r, vec2 to, float duration);
    static Tween Size(RectTransform& r, vec2 to, float duration);

    // --- Settings, chained after creation (they take effect from the next step).
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // `loops` plays in all (-1: forever; 0 counts as 1).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Called once, when the last loop ends or on Complete(); never on a plain Kill.
    Tween& OnComplete(std::function<void()> callback);
    Tween& SetId(std::string_view id);
    // The tween dies with its target, unnoticed and without OnComplete. The helpers above set it
    // (the transform's scene object, the UI component); give one to To() whenever the getter or
    // setter touches an object.
    Tween& SetTarget(const Object& target);
    Tween& SetTarget(const Transform& target);  // its scene object
    // True: real time, running on while the time scale is 0.
    Tween& SetUpdate(bool ignoreTimeScale);
    // The end is an offset from the start value (rotations: Euler degrees added to the start's).
    Tween& SetRelative(bool relative = true);
    // Swaps the ends: jumps to the given end value now and tweens back to the current value.
    // It reads the ends at once, so SetRelative goes before it.
    Tween& From();
    // False: a finished tween stays (completed, not playing) until killed, so it can restart.
    Tween& SetAutoKill(bool autoKill);

    // --- Control.
    void Kill(bool complete = false);
    // Jumps to the end of the last loop and calls OnComplete, once.
    void Complete();
    // Back to the start value and playing from the top, delay included.
    void Restart();
    void Pause();
    void Play();
    bool IsActive() const;    // exists (not killed)
    bool IsPlaying() const;   // exists, not paused, not finished
    bool IsComplete() const;  // finished and kept (auto-kill off)
    bool operator==(const Tween&) const = default;

    // --- Tweens by id or target, in the current world. Each returns how many it touched.
    static int Kill(std::string_view id, bool complete = false);
    // A string literal would otherwise pick the handle's Kill(bool).
    static int Kill(const char* id, bool complete = false) {
        return Kill(std::string_view(id), complete);
    }
    static int Complete(std::string_view id);
    static int Restart(std::string_view id);
    static int Pause(std::string_view id);
    static int Play(std::string_view id);
    static int KillAll(const Object& target, bool complete = false);
    static int KillAll(const Transform& target, bool complete = false);
    static int CompleteAll(const Object& target);
    // Tweens still running (not paused, not finished) on the target.
    static bool IsTweening(const Object& target);

  private:
    friend class TweenSystem;
    friend class TweenFactory;
    Tween(uint32_t system, uint32_t index, uint32_t generation)
        : system_(system), index_(index), generation_(generation) {}

    TweenSlot* Lookup(TweenSystem*& system) const;

    uint32_t system_ = 0;  // serial of the owning TweenSystem, 0 for none
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

enum class TweenKind : uint8_t;

// Owns the tweens of one world: a flat array of slots reused as tweens come and go, so steady
// running allocates nothing. Tweens made while the system updates start with the next frame.
class TweenSystem : public EngineSystem {
  public:
    TweenSystem();
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // The current world's system; added to that world the first time it is asked for.
    static TweenSystem& Current();

    void Update() override;
    void Shutdown() override;

    // Live tweens (including paused and finished ones kept by auto-kill off).
    size_t activeCount() const { return active_; }

  private:
    friend class Tween;
    friend class TweenDispatch;
    friend class TweenFactory;
    static constexpr uint32_t kChunkBits = 8;  // 256 slots a chunk

    static TweenSystem* Find(uint32_t serial);
    TweenSlot& slot(uint32_t i);
    TweenSlot* Resolve(const Tween& t);
    Tween Create(TweenKind kind, const Object* target, float duration);
    void Advance(uint32_t index, float dt);
    void Capture(TweenSlot& s);
    void CaptureReversed(TweenSlot& s);
    void ApplyAt(TweenSlot& s, float t);
    void Finish(uint32_t index);
    void Rewind(TweenSlot& s);
    void Free(uint32_t index);
    void Reclaim();
    template <class Match, class Act>
    int ForEach(Match&& match, Act&& act);

    uint32_t serial_;
    // Slots live in fixed chunks, so a slot never moves while a setter or callback runs, however
    // many tweens that code creates.
    std::vector<std::unique_ptr<TweenSlot[]>> chunks_;
    uint32_t used_ = 0;            // slots handed out so far (the high-water mark)
    std::vector<uint32_t> free_;   // reusable slots
    std::vector<uint32_t> dying_;  // killed while tween code was running; reused after it
    size_t active_ = 0;
    uint64_t pass_ = 0;    // counts updates; slots born during one are left to the next
    int dispatching_ = 0;  // depth of calls into setters and callbacks
};
