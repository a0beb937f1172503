// Scene-data names of the tweens: TweenAnimation's fields and operations, and the enums by name.
#include <string>

#include "platform/reflect/registry.h"
#include "platform/ui/tween_animation.h"

namespace {

// A field whose value must also pass `check` (a message for what is wrong, or nullptr). A value
// that fails leaves the default in place and reports at the field.
template <class T, class F>
void CheckedField(Registry::Builder<T>& b, std::string name, F T::*member,
                  const char* (*check)(const F&)) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member, check](void* self, const Json& j, LoadContext& ctx) {
        F v{};
        const size_t before = ctx.errors.size();
        Codec<F>::Read(v, j, ctx);
        if (ctx.errors.size() != before) return;
        if (const char* why = check(v)) return ctx.Error(std::string(why) + ", got " + j.dump());
        static_cast<T*>(static_cast<Component*>(self))->*member = v;
    };
    b.info().fields.push_back(std::move(f));
}

const char* Seconds(const float& v) {
    return v >= 0 ? nullptr : "expected seconds >= 0";
}

const char* LoopCount(const int& v) {
    return v == -1 || v >= 1 ? nullptr : "expected -1 (forever) or a count >= 1";
}

}  // namespace

void RegisterTweenTypes(Registry& r) {
    if (r.Find<TweenAnimation>()) return;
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
    CheckedField(t, "duration", &TweenAnimation::duration, &Seconds);
    CheckedField(t, "delay", &TweenAnimation::delay, &Seconds);
    t.Field("easeType", &TweenAnimation::easeType);
    CheckedField(t, "loops", &TweenAnimation::loops, &LoopCount);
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
