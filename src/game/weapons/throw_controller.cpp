// The throw, the recall flight and the catch of the axe.
#include "game/weapons/throw_controller.h"

#include "game/ui/ui_manager.h"
#include "game/weapons/weapon_axe.h"
#include "platform/animation/animator.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/ui/tween.h"

namespace {
void Show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* s = o.get()) s->SetActive(on);
}
}  // namespace

void ThrowController::Start() {
    // A touch game: no mouse pointer over the play.
    Application::Current().cursorVisible = false;
    hidCursor_ = true;
    animator = Ref<Animator>(GetComponent<Animator>());
    if (Transform* w = weapon.get()) {
        weaponRb = Ref<Rigidbody>(w->gameObject().GetComponent<Rigidbody>());
        weaponScript = Ref<WeaponAxe>(w->gameObject().GetComponent<WeaponAxe>());
        origLocPos = w->localPosition();
        origLocRot = w->localEulerAngles();
        if (const auto* box = w->gameObject().GetComponent<BoxCollider>())
            inHandTrigger_ = box->isTrigger;
    }
    Ready();
}

// The menus after the level are clicked with the pointer again.
void ThrowController::OnDestroy() {
    if (hidCursor_) Application::Current().cursorVisible = true;
}

bool ThrowController::Ready() {
    const char* missing = nullptr;
    if (!weapon)
        missing = "a weapon";
    else if (!weaponRb)
        missing = "a Rigidbody on its weapon";
    else if (!weaponScript)
        missing = "a WeaponAxe on its weapon";
    else if (!weapon->gameObject().GetComponent<BoxCollider>())
        missing = "a BoxCollider on its weapon";
    else if (!hand)
        missing = "a hand";
    if (!missing) return true;
    if (!reported_) {
        reported_ = true;
        Log::Error("ThrowController on '{}' needs {}; the axe button does nothing",
                   gameObject().name, missing);
    }
    return false;
}

void ThrowController::Update() {
    if (Animator* a = animator.get()) a->SetBool("Pull", pulling);
    if (!pulling) return;
    if (returnTime >= 1) {
        WeaponCatch();
        return;
    }
    Transform* w = weapon.get();
    Transform* h = hand.get();
    if (!w || !h) return;
    // Curve point and hand are read every frame: the curve follows the running ape.
    const vec3 end = h->position();
    const Transform* c = curvePoint.get();
    const vec3 bend = c ? c->position() : (pullPosition + end) * 0.5f;
    w->SetPosition(GetQuadraticCurvePoint(returnTime, pullPosition, bend, end));
    returnTime += Time::deltaTime() * kReturnSpeed;
}

void ThrowController::AxeThrowButton() {
    // Switched off (a level without the axe, or before its start), the thrower ignores the button.
    if (!enabled() || !Ready()) return;
    if (hasWeapon) {
        // The throw animation lets go of the axe itself, through its event.
        if (Animator* a = animator.get()) a->SetTrigger("Axe");
        return;
    }
    WeaponStartPull();
}

void ThrowController::WeaponThrow() {
    // A second event of the same throw finds no axe in the hand.
    if (!enabled() || !Ready() || !hasWeapon) return;
    Transform& w = *weapon;
    w.gameObject().GetComponent<BoxCollider>()->isTrigger = false;
    if (UIManager* ui = UIManager::Instance()) {
        Show(ui->AxeHand, true);
        Show(ui->AxeBack, false);
    }
    hasWeapon = false;
    weaponScript->activated = true;
    Rigidbody& rb = *weaponRb;
    rb.isKinematic = false;
    rb.collisionDetectionMode = CollisionDetectionMode::Continuous;
    w.SetParent(nullptr, true);
    const Transform& me = transform();
    w.SetEulerAngles({0, me.eulerAngles().y - 90, 0});
    w.Translate(me.right() / 5.0f);
    rb.AddForce(me.forward() * throwPower + me.up() * 2.0f, ForceMode::Impulse);
    StopAllSequences();
}

void ThrowController::WeaponStartPull() {
    if (!Ready()) return;
    Transform& w = *weapon;
    pullPosition = w.position();
    Rigidbody& rb = *weaponRb;
    rb.Sleep();
    rb.collisionDetectionMode = CollisionDetectionMode::ContinuousSpeculative;
    rb.isKinematic = true;
    // It turns edge-first toward the hand as it comes.
    Tween::Rotate(w, {-90, -90, 0}, 0.2f).SetEase(Ease::InOutSine);
    Tween::RotateBy(w, {90, 0, 0}, 0.5f);
    weaponScript->activated = true;
    pulling = true;
}

void ThrowController::WeaponCatch() {
    pulling = false;
    returnTime = 0;
    if (!Ready()) return;
    Transform& w = *weapon;
    Tween::KillAll(w);  // the turn of a short flight must not go on in the hand
    w.SetParent(hand.get(), true);
    weaponScript->activated = false;
    w.SetLocalEulerAngles(origLocRot);
    w.SetLocalPosition(origLocPos);
    // Solid in the hand, it would shove the ape that holds it.
    if (auto* box = w.gameObject().GetComponent<BoxCollider>()) box->isTrigger = inHandTrigger_;
    hasWeapon = true;
    StartSequence(backAxeAndHand());
}

vec3 ThrowController::GetQuadraticCurvePoint(float t, vec3 p0, vec3 p1, vec3 p2) {
    const float u = 1 - t;
    return u * u * p0 + 2 * u * t * p1 + t * t * p2;
}

TimedSequence ThrowController::backAxeAndHand() {
    co_await Wait(kHudSwapDelay);
    if (UIManager* ui = UIManager::Instance()) {
        Show(ui->AxeBack, true);
        Show(ui->AxeHand, false);
    }
}
