// TweenAnimation: finds what it animates on first use, remembers the value found there, and makes
// a fresh tween from that value whenever it is (re)started.
#include "platform/ui/tween_animation.h"

#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/ui/ui.h"

namespace {

// Turns a component's settings into a running tween in two stages. Prepare resolves what is
// animated a single time and keeps the outcome in run_, and Create replaces the current tween with
// one built from that state and the fields as they are at that moment. Starting, restarting,
// playing and completing go through Prepare, while pausing and killing act straight on the stored
// tween. The lookups by id gather matching components of one object and then apply the same
// operations to those still alive.
const char* TypeName(TweenAnimationType t) {
    switch (t) {
        case TweenAnimationType::Move:
            return "Move";
        case TweenAnimationType::LocalMove:
            return "LocalMove";
        case TweenAnimationType::Rotate:
            return "Rotate";
        case TweenAnimationType::LocalRotate:
            return "LocalRotate";
        case TweenAnimationType::Scale:
            return "Scale";
        case TweenAnimationType::Fade:
            return "Fade";
        case TweenAnimationType::Color:
            return "Color";
        case TweenAnimationType::Value:
            return "Value";
        case TweenAnimationType::AnchoredMove:
            return "AnchoredMove";
        case TweenAnimationType::Size:
            return "Size";
    }
    return "?";
}

// A named component has to be a T itself: if the cast fails the result is null, with no search
// among its siblings. The object is searched when the target is an object or was left empty.
template <class T>
T* Pick(Component* named, SceneObject& object) {
    if (named) return dynamic_cast<T*>(named);
    return object.GetComponent<T>();
}

// Lets a rotation share the vec4 start field with the other types, with w stored last: the
// identity becomes (0, 0, 0, 1).
vec4 PackQuat(quat q) {
    return {q.x, q.y, q.z, q.w};
}
// The constructor takes w first, so the stored (0, 0, 0, 1) is passed as quat(1, 0, 0, 0), the
// identity again.
quat UnpackQuat(const vec4& v) {
    return quat(v.w, v.x, v.y, v.z);
}

}  // namespace

// Resolves the animated thing and remembers its start value. Scene data that points the
// animation at something it cannot drive gets one error line naming the object and the id.
bool TweenAnimation::Prepare() {
    Run& r = run_;
    // The first outcome stands: a failed lookup is not tried again, so its error is logged once.
    // animationType has to stay the same from here on, because ApplyStart and Create use the
    // pointer that was filled for the type seen now.
    if (r.prepared) return r.bound;
    r.prepared = true;
    SceneObject* object = &gameObject();
    Component* named = nullptr;
    // Slot 0 means no target was set and the component's own object is used. A target that was set
    // but is gone ends in false, without a fallback to the own object and without an error line.
    if (target.handle().slot != 0) {
        Object* t = target.get();
        if (!t) return false;  // the target went before the animation was first used
        if (auto* c = dynamic_cast<Component*>(t)) {
            named = c;
            object = &c->gameObject();
        } else if (auto* o = dynamic_cast<SceneObject*>(t)) {
            object = o;
        }
    }
    const char* needs = nullptr;
    switch (animationType) {
        case TweenAnimationType::Move:
        case TweenAnimationType::LocalMove:
        case TweenAnimationType::Rotate:
        case TweenAnimationType::LocalRotate:
        case TweenAnimationType::Scale:
            // A component named as the target stands for its whole object here: naming an Image
            // for a Move moves the object that carries it.
            r.transform = &object->transform();
            r.owner = Ref<Object>(object);
            break;
        case TweenAnimationType::Fade:
            // The order decides which one fades: on an object with both a CanvasGroup and an
            // Image, the group is taken and image stays null. ApplyStart and Create test the
            // pointers in this same order, so they arrive at the same choice.
            if ((r.group = Pick<CanvasGroup>(named, *object)))
                r.owner = Ref<Object>(r.group);
            else if ((r.image = Pick<Image>(named, *object)))
                r.owner = Ref<Object>(r.image);
            else if ((r.text = Pick<Text>(named, *object)))
                r.owner = Ref<Object>(r.text);
            else
                needs = "a CanvasGroup, Image or Text";
            break;
        case TweenAnimationType::Color:
            if ((r.image = Pick<Image>(named, *object)))
                r.owner = Ref<Object>(r.image);
            else if ((r.text = Pick<Text>(named, *object)))
                r.owner = Ref<Object>(r.text);
            else
                needs = "an Image or Text";
            break;
        case TweenAnimationType::AnchoredMove:
        case TweenAnimationType::Size:
            if ((r.rect = Pick<RectTransform>(named, *object)))
                r.owner = Ref<Object>(r.rect);
            else
                needs = "a RectTransform";
            break;
        case TweenAnimationType::Value:
            // The number driven belongs to this component, so it is its own owner, whatever target
            // names.
            r.owner = Ref<Object>(this);
            break;
    }
    // bound is still false here, so later calls return false quietly.
    if (needs) {
        Log::Error("{}: TweenAnimation '{}': {} needs {} on '{}'", gameObject().path(), id,
                   TypeName(animationType), needs, object->path());
        return false;
    }
    // Reads the start value through the pointer chosen above. Shorter values are padded with
    // zeros, and single numbers use x alone.
    switch (animationType) {
        case TweenAnimationType::Move:
            r.start = vec4(r.transform->position(), 0);
            break;
        case TweenAnimationType::LocalMove:
            r.start = vec4(r.transform->localPosition(), 0);
            break;
        case TweenAnimationType::Rotate:
            r.start = PackQuat(r.transform->rotation());
            break;
        case TweenAnimationType::LocalRotate:
            r.start = PackQuat(r.transform->localRotation());
            break;
        case TweenAnimationType::Scale:
            r.start = vec4(r.transform->localScale(), 0);
            break;
        case TweenAnimationType::Fade:
            r.start.x = r.group ? r.group->alpha : r.image ? r.image->color.a : r.text->color.a;
            break;
        case TweenAnimationType::Color: {
            const Color c = r.image ? r.image->color : r.text->color;
            r.start = {c.r, c.g, c.b, c.a};
            break;
        }
        case TweenAnimationType::Value:
            r.start.x = value;
            break;
        case TweenAnimationType::AnchoredMove:
            r.start = vec4(r.rect->anchoredPosition, 0, 0);
            break;
        case TweenAnimationType::Size:
            r.start = vec4(r.rect->sizeDelta, 0, 0);
            break;
    }
    r.bound = true;
    return true;
}

// Puts the animated value back where the animation first found it.
void TweenAnimation::ApplyStart() {
    // Needs a successful Prepare and a live owner. The pointers are used unchecked here, since
    // Create tests the owner just before calling.
    const Run& r = run_;
    const vec4& s = r.start;
    switch (animationType) {
        case TweenAnimationType::Move:
            return r.transform->SetPosition(vec3(s));
        case TweenAnimationType::LocalMove:
            return r.transform->SetLocalPosition(vec3(s));
        case TweenAnimationType::Rotate:
            return r.transform->SetRotation(UnpackQuat(s));
        case TweenAnimationType::LocalRotate:
            return r.transform->SetLocalRotation(UnpackQuat(s));
        case TweenAnimationType::Scale:
            return r.transform->SetLocalScale(vec3(s));
        case TweenAnimationType::Fade:
            // For an Image or Text just the alpha is written back, so a colour changed since the
            // first use keeps its red, green and blue.
            if (r.group) return r.group->SetAlpha(s.x);
            if (r.image) return void(r.image->color.a = s.x);
            return void(r.text->color.a = s.x);
        case TweenAnimationType::Color: {
            const Color c{s.x, s.y, s.z, s.w};
            if (r.image) return void(r.image->color = c);
            return void(r.text->color = c);
        }
        case TweenAnimationType::Value:
            value = s.x;
            return;
        case TweenAnimationType::AnchoredMove:
            r.rect->anchoredPosition = vec2(s);
            return;
        case TweenAnimationType::Size:
            r.rect->sizeDelta = vec2(s);
            return;
    }
}

// Callers run Prepare first. With play false the new tween is left paused at its beginning, for
// DOPlay to resume or DOComplete to finish.
void TweenAnimation::Create(bool play) {
    Run& r = run_;
    // The old tween goes first, or two tweens would drive the same value.
    r.tween.Kill();
    // The raw pointers in Run are good for as long as the owner lives, so this test has to come
    // before the first use of them.
    if (!r.owner) return;  // what it animated is gone
    r.created = true;
    // The reset keeps restarts from drifting. Found at x 0 with a relative end of 10, an animation
    // restarted at x 4 goes back to 0 and ends at 10 again; without the reset it would end at 14.
    ApplyStart();
    // AnchoredMove and Size use x and y of the end value; z is ignored.
    const vec2 end2(endValueV3);
    Tween t;
    switch (animationType) {
        case TweenAnimationType::Move:
            t = Tween::Move(*r.transform, endValueV3, duration);
            break;
        case TweenAnimationType::LocalMove:
            t = Tween::LocalMove(*r.transform, endValueV3, duration);
            break;
        case TweenAnimationType::Rotate:
            t = Tween::Rotate(*r.transform, endValueV3, duration);
            break;
        case TweenAnimationType::LocalRotate:
            t = Tween::LocalRotate(*r.transform, endValueV3, duration);
            break;
        case TweenAnimationType::Scale:
            t = Tween::Scale(*r.transform, endValueV3, duration);
            break;
        case TweenAnimationType::Fade:
            t = r.group   ? Tween::Fade(*r.group, endValueFloat, duration)
                : r.image ? Tween::Fade(*r.image, endValueFloat, duration)
                          : Tween::Fade(*r.text, endValueFloat, duration);
            break;
        case TweenAnimationType::Color:
            t = r.image ? Tween::ColorTo(*r.image, endValueColor, duration)
                        : Tween::ColorTo(*r.text, endValueColor, duration);
            break;
        case TweenAnimationType::Value:
            // Both lambdas hold a bare this, so the tween must not outlive the component;
            // OnDestroy kills it.
            t = Tween::To([this] { return value; }, [this](float v) { value = v; }, endValueFloat,
                          duration);
            t.SetTarget(*this);
            break;
        case TweenAnimationType::AnchoredMove:
            t = Tween::AnchoredMove(*r.rect, end2, duration);
            break;
        case TweenAnimationType::Size:
            t = Tween::Size(*r.rect, end2, duration);
            break;
    }
    // The fields are read at each Create, so a changed delay or ease counts from the next restart
    // and leaves a running tween as it is.
    t.SetDelay(delay)
        .SetEase(easeType)
        .SetLoops(loops, loopType)
        .SetRelative(isRelative)
        .SetUpdate(ignoreTimeScale)
        .SetAutoKill(autoKill)
        .SetId(id)
        .OnComplete([self = Ref<TweenAnimation>(this)] {
            // The callback goes through a Ref, so it does nothing if the component is gone by the
            // time the tween completes.
            if (TweenAnimation* a = self.get()) a->OnComplete.Invoke();
        });
    if (isFrom) t.From();
    if (!play) t.Pause();
    r.tween = t;
}

void TweenAnimation::Start() {
    // An earlier DOPlay or DORestart may already have made the tween, and autoPlay must not
    // override that. With autoPlay off the tween is still made, but paused.
    if (!run_.created && Prepare()) Create(autoPlay);
}

void TweenAnimation::OnDestroy() {
    run_.tween.Kill();
}

// Works in the middle of a run as well as after completion or a kill, because Create builds a new
// tween each time.
void TweenAnimation::DORestart() {
    if (Prepare()) Create(true);
}

void TweenAnimation::DOPlay() {
    if (!Prepare()) return;
    // created stays true after a kill or an auto-kill, so this does not build a second tween;
    // DORestart is the call that does.
    if (!run_.created)
        Create(true);
    else
        run_.tween.Play();
}

void TweenAnimation::DOPause() {
    // Before the first tween exists there is nothing to pause, and a later Start still plays if
    // autoPlay is set.
    run_.tween.Pause();
}

void TweenAnimation::DOComplete() {
    if (!Prepare()) return;
    // An animation that was not yet played needs a tween to complete, so one is made paused and
    // then jumps to its end.
    if (!run_.created) Create(false);
    run_.tween.Complete();
}

void TweenAnimation::DOKill() {
    run_.tween.Kill();
}

// Runs in two passes: the first collects the matches, the second calls f on each that is still
// alive. The result counts the calls made: if the first of three matches destroys the third, it is
// 2.
template <class F>
int TweenAnimation::ForEachWithId(SceneObject& object, std::string_view matchId, F&& f) {
    // Refs, not pointers: an OnComplete fired on the way may destroy later ones. An object has a
    // handful of tweens: they are gathered on the stack, in a list only beyond that.
    constexpr size_t kOnStack = 16;
    Ref<TweenAnimation> few[kOnStack];
    std::vector<Ref<TweenAnimation>> many;
    size_t count = 0;
    for (const auto& c : object.components()) {
        auto* a = dynamic_cast<TweenAnimation*>(c.get());
        if (!a || a->id != matchId) continue;
        Ref<TweenAnimation> ref(a);
        if (!ref.get()) continue;  // destroyed, its memory not yet freed
        if (count < kOnStack)
            few[count] = ref;
        else
            many.push_back(ref);
        ++count;
    }
    int n = 0;
    // Indexes run on from the array into the vector: with 16 places on the stack, i = 17 reads
    // many[1].
    for (size_t i = 0; i < count; ++i)
        if (TweenAnimation* a = (i < kOnStack ? few[i] : many[i - kOnStack]).get()) {
            f(*a);
            ++n;
        }
    return n;
}

// The count includes matches that could not start, such as one whose Prepare found nothing to
// animate.
int TweenAnimation::RestartById(SceneObject& o, std::string_view matchId) {
    return ForEachWithId(o, matchId, [](TweenAnimation& a) { a.DORestart(); });
}
int TweenAnimation::PlayById(SceneObject& o, std::string_view matchId) {
    return ForEachWithId(o, matchId, [](TweenAnimation& a) { a.DOPlay(); });
}
int TweenAnimation::PauseById(SceneObject& o, std::string_view matchId) {
    return ForEachWithId(o, matchId, [](TweenAnimation& a) { a.DOPause(); });
}
int TweenAnimation::CompleteById(SceneObject& o, std::string_view matchId) {
    return ForEachWithId(o, matchId, [](TweenAnimation& a) { a.DOComplete(); });
}
int TweenAnimation::KillById(SceneObject& o, std::string_view matchId) {
    return ForEachWithId(o, matchId, [](TweenAnimation& a) { a.DOKill(); });
}

int TweenAnimation::CompleteAll(SceneObject& object) {
    std::vector<TweenAnimation*> all;
    object.GetComponents<TweenAnimation>(all);
    std::vector<Ref<TweenAnimation>> running;
    // The list is fixed before anything completes, so an animation that an OnComplete starts on
    // the way is not completed too. Paused ones are left alone.
    for (TweenAnimation* a : all)
        if (a->run_.tween.IsPlaying()) running.emplace_back(a);
    int n = 0;
    for (auto& ref : running)
        if (TweenAnimation* a = ref.get()) {
            // A playing tween already exists, so the preparation that DOComplete does is not
            // needed.
            a->run_.tween.Complete();
            ++n;
        }
    return n;
}

// The search covers this component's own object, so the component itself is among the matches if
// its id fits. The count is dropped.
void TweenAnimation::DORestartById(std::string matchId) {
    RestartById(gameObject(), matchId);
}
void TweenAnimation::DOPlayById(std::string matchId) {
    PlayById(gameObject(), matchId);
}
void TweenAnimation::DOPauseById(std::string matchId) {
    PauseById(gameObject(), matchId);
}
void TweenAnimation::DOCompleteById(std::string matchId) {
    CompleteById(gameObject(), matchId);
}
void TweenAnimation::DOKillById(std::string matchId) {
    KillById(gameObject(), matchId);
}
