// TweenAnimation: one tween configured with the scene data (what moves, where to, how) and driven
// from scene events or code by id. Panels that slide in, hints that pop, boxes that open and
// close are built from these.
//
//   { "type": "TweenAnimation", "id": "Open", "animationType": "Fade", "endValueFloat": 1,
//     "duration": 0.3, "easeType": "OutQuad", "autoPlay": false }
//   TweenAnimation::RestartById(hintPanel, "Open");
#pragma once

#include <string>
#include <string_view>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/reflect/scene_event.h"
#include "platform/ui/tween.h"

class Registry;
class SceneObject;
class Transform;
class CanvasGroup;
class Image;
class Text;
class RectTransform;

// What the animation drives and which end value it reads.
enum class TweenAnimationType {
    Move,          // world position -> endValueV3
    LocalMove,     // local position -> endValueV3
    Rotate,        // world rotation -> endValueV3 (Euler degrees)
    LocalRotate,   // local rotation -> endValueV3 (Euler degrees)
    Scale,         // local scale -> endValueV3
    Fade,          // alpha of the CanvasGroup, else the Image, else the Text -> endValueFloat
    Color,         // colour of the Image, else the Text -> endValueColor
    Value,         // the component's own `value` -> endValueFloat
    AnchoredMove,  // RectTransform anchoredPosition -> endValueV3 (x, y)
    Size,          // RectTransform sizeDelta -> endValueV3 (x, y)
};

class TweenAnimation : public Component {
  public:
    std::string id;  // what the *ById operations match
    TweenAnimationType animationType = TweenAnimationType::Move;
    float duration = 1;  // seconds a loop [>= 0]
    float delay = 0;     // seconds before the first loop [>= 0]
    Ease easeType = kDefaultEase;
    int loops = 1;  // plays in all [-1 (forever) or >= 1]
    LoopType loopType = LoopType::Restart;
    vec3 endValueV3{0};
    float endValueFloat = 0;
    Color endValueColor;
    bool isRelative = false;  // the end value is an offset from the start value
    bool isFrom = false;      // play from the end value back to the start value
    bool autoPlay = true;     // play when the component starts; else wait for DOPlay/DORestart
    bool autoKill = true;     // drop the finished tween (a restart makes a new one)
    bool ignoreTimeScale = false;
    SceneEvent OnComplete;  // after the last loop, or on DOComplete
    Ref<Object> target;     // what to animate (an object or one of its components); empty: own
    float value = 0;        // the number a Value animation drives

    void Start() override;
    void OnDestroy() override;

    // Scene-event entry points.
    void DORestart();  // back to the remembered start value and playing from the top
    void DOPlay();     // plays a paused (or not yet played) animation on from where it is
    void DOPause();
    void DOComplete();  // jumps to the end and invokes OnComplete
    void DOKill();      // stops where it is, without OnComplete
    // The same on every TweenAnimation of this object whose id matches.
    void DORestartById(std::string matchId);
    void DOPlayById(std::string matchId);
    void DOPauseById(std::string matchId);
    void DOCompleteById(std::string matchId);
    void DOKillById(std::string matchId);

    // For code: the animations of `object` with this id; each returns how many matched.
    static int RestartById(SceneObject& object, std::string_view id);
    static int PlayById(SceneObject& object, std::string_view id);
    static int PauseById(SceneObject& object, std::string_view id);
    static int CompleteById(SceneObject& object, std::string_view id);
    static int KillById(SceneObject& object, std::string_view id);
    // Completes every animation of `object` that is still running or waiting for its delay.
    static int CompleteAll(SceneObject& object);

    // The live tween (inactive before the start, after a kill, after auto-kill).
    Tween tween() const { return run_.tween; }

  private:
    // What a copy (Instantiate) does not take over: the tween and what the first use found. The
    // copy keeps the settings and finds its own start value when it starts.
    struct Run {
        Run() = default;
        Run(const Run&) {}
        Run& operator=(const Run&) = delete;

        Tween tween;
        bool prepared = false;  // Prepare ran
        bool bound = false;     // it found something to animate
        bool created = false;   // a tween was made at least once
        Ref<Object> owner;      // what the animated thing lives on, for liveness
        Transform* transform = nullptr;
        CanvasGroup* group = nullptr;
        Image* image = nullptr;
        Text* text = nullptr;
        RectTransform* rect = nullptr;
        vec4 start{0};  // the value found at the first use
    };

    bool Prepare();
    void Create(bool play);
    void ApplyStart();
    template <class F>
    static int ForEachWithId(SceneObject& object, std::string_view id, F&& f);

    Run run_;
};

// Registers TweenAnimation and the tween enums with the reflection registry.
void RegisterTweenTypes(Registry& r);
