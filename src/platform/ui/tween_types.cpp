// Scene-data names of the tweens: TweenAnimation's fields and operations, and the enums by name.
#include <string>

#include "platform/reflect/registry.h"
#include "platform/ui/tween_animation.h"

namespace {

// Makes TweenAnimation usable from scene data by registering its enums, then its fields, then its
// operations, each under a text name. The small predicates at the top are handed to the registry
// along with the fields they limit, together with a text that states the allowed range. A new
// setting or operation of the component needs its own entry here to be reachable by name.
bool Seconds(const float& v) {
    return v >= 0;
}

// Accepts -1, 1, 2 and up; 0 and -2 are refused.
bool LoopCount(const int& v) {
    return v == -1 || v >= 1;
}

}  // namespace

void RegisterTweenTypes(Registry& r) {
    // A registry that already knows the component is left as it is, so a repeated call does not
    // register the enums twice.
    if (r.Find<TweenAnimation>()) return;
    // The numbers are the values of Ease and have gaps, for instance from 10 to 24, so a new name
    // needs its enum value and not the next free number.
    r.Enum<Ease>("Ease", {{"Linear", 1},
                          {"InSine", 2},
                          {"OutSine", 3},
                          {"InOutSine", 4},
                          {"InQuad", 5},
                          {"OutQuad", 6},
                          {"InOutQuad", 7},
                          {"InCubic", 8},
                          {"OutCubic", 9},
                          {"InOutCubic", 10},
                          {"OutElastic", 24},
                          {"InBack", 26},
                          {"OutBack", 27},
                          {"InOutBack", 28},
                          {"OutBounce", 30}});
    r.Enum<LoopType>("LoopType", {{"Restart", 0}, {"Yoyo", 1}});
    // These follow the declaration order in the header, from Move = 0 to Size = 9. Inserting an
    // enumerator in the middle shifts the later values, so both lists have to change together.
    r.Enum<TweenAnimationType>("TweenAnimationType", {{"Move", 0},
                                                      {"LocalMove", 1},
                                                      {"Rotate", 2},
                                                      {"LocalRotate", 3},
                                                      {"Scale", 4},
                                                      {"Fade", 5},
                                                      {"Color", 6},
                                                      {"Value", 7},
                                                      {"AnchoredMove", 8},
                                                      {"Size", 9}});

    auto t = r.Component<TweenAnimation>("TweenAnimation");
    t.Field("id", &TweenAnimation::id).Field("animationType", &TweenAnimation::animationType);
    // Zero passes; a NaN is refused, because comparing it with 0 gives false.
    t.Field("duration", &TweenAnimation::duration, Seconds, "seconds >= 0");
    t.Field("delay", &TweenAnimation::delay, Seconds, "seconds >= 0");
    t.Field("easeType", &TweenAnimation::easeType);
    t.Field("loops", &TweenAnimation::loops, LoopCount, "-1 (forever) or a count >= 1");
    // The remaining fields are registered without a range check. The operations are the names that
    // scene events can call.
    t.Field("loopType", &TweenAnimation::loopType)
        .Field("endValueV3", &TweenAnimation::endValueV3)
        .Field("endValueFloat", &TweenAnimation::endValueFloat)
        .Field("endValueColor", &TweenAnimation::endValueColor)
        .Field("isRelative", &TweenAnimation::isRelative)
        .Field("isFrom", &TweenAnimation::isFrom)
        .Field("autoPlay", &TweenAnimation::autoPlay)
        .Field("autoKill", &TweenAnimation::autoKill)
        .Field("ignoreTimeScale", &TweenAnimation::ignoreTimeScale)
        .Field("OnComplete", &TweenAnimation::OnComplete)
        .Field("target", &TweenAnimation::target)
        .Field("value", &TweenAnimation::value)
        .Operation("DORestart", &TweenAnimation::DORestart)
        .Operation("DOPlay", &TweenAnimation::DOPlay)
        .Operation("DOPause", &TweenAnimation::DOPause)
        .Operation("DOComplete", &TweenAnimation::DOComplete)
        .Operation("DOKill", &TweenAnimation::DOKill)
        .Operation("DORestartById", &TweenAnimation::DORestartById)
        .Operation("DOPlayById", &TweenAnimation::DOPlayById)
        .Operation("DOPauseById", &TweenAnimation::DOPauseById)
        .Operation("DOCompleteById", &TweenAnimation::DOCompleteById)
        .Operation("DOKillById", &TweenAnimation::DOKillById);
}
