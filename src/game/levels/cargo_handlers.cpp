// The containers, stone and cars levels: lifting the load onto the ape, throwing or setting it
// down, and the wins that follow.
#include "game/levels/cargo_handlers.h"

#include "game/levels/carry_steps.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/reflect/registry.h"

namespace {

// The throw: a force of this many newtons per second of frame, given once (at 60 frames a second
// a one-kilogram container leaves at 8 m/s), while the container flies weightless for a moment.
constexpr float kThrowForce = 8000.0f * 3.0f;
constexpr float kThrowDelay = 0.2f;     // seconds: the swing reaches the release
constexpr float kWeightless = 0.5f;     // seconds before gravity takes the container
constexpr float kWinDelay = 3.0f;       // seconds from the last release to the win
constexpr float kControlsDelay = 1.2f;  // seconds before the containers level's carry set-up
constexpr float kStoneControlsDelay = 1.5f;

void HideRunButton(const Component& owner) {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    if (SceneObject* run = carry::Entry(ui->Controls, 0, owner, "UIManager.Controls"))
        run->SetActive(false);
}

void SetPlayerBool(const char* name, bool value) {
    if (Animator* a = carry::PlayerAnimator()) a->SetBool(name, value);
}

void SetShown(const std::vector<Ref<SceneObject>>& list, int index, const Component& owner,
              std::string_view field, bool shown) {
    if (SceneObject* o = carry::Entry(list, index, owner, field)) o->SetActive(shown);
}

Transform* CarryPoint(Ref<Transform> UIManager::*point) {
    UIManager* ui = UIManager::Instance();
    return ui ? (ui->*point).get() : nullptr;
}

}  // namespace

// ---- containers

void Level7Handler::Start() {
    StartSequence(Controlers());
}

TimedSequence Level7Handler::Controlers() {
    co_await Wait(kControlsDelay);
    carry::CarryControlSetUp();
    StartSequence(carry::CharcterSpeed());
}

void Level7Handler::Contanier(Transform* container) {
    if (!container) return;
    carry::ScreenFade();
    carry::SetLoadSolid(container->gameObject(), false);
    carry::AttachTo(*container, CarryPoint(&UIManager::ContainerTrans));
    SetPlayerBool("Container", true);
    HideRunButton(*this);
    ContainerForce = Ref<Transform>(container, &container->gameObject());
}

void Level7Handler::ThrowContainer() {
    Transform* container = ContainerForce.get();
    // A second press during the swing would count the same container twice.
    if (!container || container == thrown_.get()) return;
    thrown_ = ContainerForce;
    SetPlayerBool("Container", false);
    if (Animator* a = carry::PlayerAnimator()) a->SetTrigger("Throw");
    container->gameObject().tag = "Container";
    StartSequence(UseGravity(ContainerForce));
}

TimedSequence Level7Handler::UseGravity(Ref<Transform> container) {
    co_await Wait(kThrowDelay);
    if (Transform* t = container.get()) {
        carry::SetLoadSolid(t->gameObject(), true);
        Rigidbody* body = t->gameObject().GetComponent<Rigidbody>();
        if (!body) body = t->gameObject().AddComponent<Rigidbody>();
        body->useGravity = false;
        // Straight ahead of the container (the way the ape faces while it holds it).
        body->AddForce(t->forward() * kThrowForce * Time::deltaTime());
        t->SetParent(nullptr);
    }
    if (ContainersNo >= kContainers - 1)
        StartSequence(LevelWin());
    else
        ++ContainersNo;
    SetShown(ContainersTrigger, ContainersNo, *this, "ContainersTrigger", true);
    co_await Wait(kWeightless);
    if (Transform* t = container.get())
        if (Rigidbody* body = t->gameObject().GetComponent<Rigidbody>()) body->useGravity = true;
    if (SceneObject* b = ThrowButton.get()) b->SetActive(false);
}

TimedSequence Level7Handler::LevelWin() {
    co_await Wait(kWinDelay);
    carry::WinMission();
}

// ---- the stone

void level9Handler::Start() {
    StartSequence(Controls());
}

TimedSequence level9Handler::Controls() {
    co_await Wait(kStoneControlsDelay);
    carry::CarryControlSetUp();
    StartSequence(carry::CharcterSpeed());
}

void level9Handler::Contanier(Transform* container) {
    if (!container) return;
    carry::ScreenFade();
    carry::SetLoadSolid(container->gameObject(), false);
    // The stone keeps its own turn: only its position goes to the carry point.
    if (Transform* point = CarryPoint(&UIManager::ContainerTrans)) {
        container->SetPosition(point->position());
        container->SetParent(point);
    }
    Stone = Ref<Transform>(container, &container->gameObject());
    HideRunButton(*this);
    SetPlayerBool("Container", true);
}

void level9Handler::DestroyStone() {
    if (Transform* t = Stone.get()) t->gameObject().SetActive(false);
}

void level9Handler::FadingScreen() {
    carry::ScreenFade();
    SetPlayerBool("Container", false);
}

// ---- cars

void Level10handler::Start() {
    carry::CarryControlSetUp(false);
    StartSequence(carry::CharcterSpeed());
}

void Level10handler::car(Transform* car) {
    if (!car) return;
    carry::ScreenFade();
    carry::SetLoadSolid(car->gameObject(), false);
    carry::AttachTo(*car, CarryPoint(&UIManager::CarPoint));
    CurrentCar = Ref<SceneObject>(&car->gameObject());
    SetPlayerBool("CarHolding", true);
    // The car placed last leaves the lifter.
    if (CurrentIndex >= 1) SetShown(CarsOnlifter, CurrentIndex - 1, *this, "CarsOnlifter", false);
}

void Level10handler::CarPlacement() {
    SceneObject* held = CurrentCar.get();
    // Without a car in the ape's hands (none picked up yet, or this one already set down) there
    // is nothing to place, and the count must not move.
    if (!held || !held->activeSelf()) return;
    carry::ScreenFade();
    held->SetActive(false);
    SetShown(CarsOnlifter, CurrentIndex, *this, "CarsOnlifter", true);
    SetPlayerBool("CarHolding", false);
    if (CurrentIndex >= kCars - 1) carry::WinMission();
    ++CurrentIndex;
    SetShown(Triggers, CurrentIndex, *this, "Triggers", true);
}

void RegisterCargoHandlerTypes(Registry& r) {
    r.Component<Level7Handler>("Level7Handler")
        .Field("ContainerForce", &Level7Handler::ContainerForce)
        .Field("ThrowButton", &Level7Handler::ThrowButton)
        .Field("ContainerChecker", &Level7Handler::ContainerChecker)
        .Field(
            "ContainersNo", &Level7Handler::ContainersNo,
            [](int n) { return n >= 0 && n < Level7Handler::kContainers; }, "a count from 0 to 3")
        .ListField("ContainersTrigger", &Level7Handler::ContainersTrigger,
                   Level7Handler::kContainers, "pick-up triggers, one per container")
        .Operation("Contanier", &Level7Handler::Contanier)
        .Operation("ThrowContainer", &Level7Handler::ThrowContainer);
    r.Component<level9Handler>("level9Handler")
        .Field("Stone", &level9Handler::Stone)
        .Operation("Contanier", &level9Handler::Contanier)
        .Operation("DestroyStone", &level9Handler::DestroyStone)
        .Operation("FadingScreen", &level9Handler::FadingScreen);
    // Triggers 0 to 3: the placement of the last car still shows the (unused) next trigger.
    r.Component<Level10handler>("Level10handler")
        .ListField("Triggers", &Level10handler::Triggers, Level10handler::kCars + 1,
                   "pick-up triggers, one per car and one after the last")
        .Field(
            "CurrentIndex", &Level10handler::CurrentIndex,
            [](int n) { return n >= 0 && n < Level10handler::kCars; }, "an index from 0 to 2")
        .Field("CurrentCar", &Level10handler::CurrentCar)
        .ListField("CarsOnlifter", &Level10handler::CarsOnlifter, Level10handler::kCars,
                   "cars on the lifter, one per car")
        .Operation("car", &Level10handler::car)
        .Operation("CarPlacement", &Level10handler::CarPlacement);
}
