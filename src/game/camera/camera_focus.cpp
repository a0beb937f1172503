// Focus shots.
#include "game/camera/camera_focus.h"

#include "game/camera/camera_manager.h"
#include "game/character/controller_input_manager.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/scene_object.h"

// Runs a timed camera shot by raising a dedicated rig and later dropping it again. Focus starts
// FocusShot, which sets the blend, raises the rig, switches HUD and controls, and holds. It then
// finishes through ReleaseRig and GiveControlsBack, or with EndManually leaves those two steps to
// EndShot, started by FocusEnd. The blend is written to the camera manager's brain, so it outlasts
// the shot.
Ref<CameraFocus> CameraFocus::instance_;

namespace {
void SetCanControl(bool value) {
    if (GameManager* g = GameManager::Instance())
        if (ControllerInputManager* c = g->Controller.get()) c->CanControl = value;
}
void HudFocus(bool focus) {
    if (UIManager* ui = UIManager::Instance()) ui->Focus(focus);
}
}  // namespace

void CameraFocus::Start() {
    if (VirtualCamera* rig = VirtualCameraFocus.get()) rig->gameObject().SetActive(false);
}

// A null target clears the rig's aim. With LookAtPlayer set, FocusShot later replaces this target
// with the player if there is one.
void CameraFocus::FocusOn(Transform* target) {
    if (VirtualCamera* rig = VirtualCameraFocus.get())
        rig->LookAt = target ? Ref<Transform>(target, &target->gameObject()) : Ref<Transform>();
    Focus();
}

void CameraFocus::Focus() {
    StartSequence(FocusShot());
}

void CameraFocus::FocusEnd() {
    StartSequence(EndShot());
}

void CameraFocus::SetDefaultBlend(const CameraBlendDefinition& blend) {
    if (CameraManager* m = CameraManager::Instance()) m->BlendModeChange(blend);
}

// Priority goes to 0, not back to an earlier value; the next FocusShot sets it again.
void CameraFocus::ReleaseRig() {
    if (VirtualCamera* rig = VirtualCameraFocus.get()) {
        rig->gameObject().SetActive(false);
        rig->Priority = 0;
    }
}

// The end event fires before input returns. With OnControls false the HUD stays focused and
// control stays off.
void CameraFocus::GiveControlsBack() {
    On_VirtualCameraFocus_End.Invoke();
    HudFocus(!OnControls);
    SetCanControl(OnControls);
}

TimedSequence CameraFocus::FocusShot() {
    co_await Wait(StartDelay);
    // Set before the rig is raised, so the change to it finds the start blend already in place.
    SetDefaultBlend(BlendModeStart);
    if (VirtualCamera* rig = VirtualCameraFocus.get()) {
        rig->gameObject().SetActive(true);
        rig->Priority = Priority;
        GameManager* g = GameManager::Instance();
        Animator* player = g ? g->Player.get() : nullptr;
        if (player) {
            const Ref<Transform> target(&player->transform(), &player->gameObject());
            if (FollowPlayer) rig->Follow = target;
            if (LookAtPlayer) rig->LookAt = target;
        }
    }
    HudFocus(OffControls);
    // With OffControls false this actively grants control, even if something else had taken it
    // away.
    SetCanControl(!OffControls);
    co_await Wait(StartEventDelay);
    On_VirtualCameraFocus_Start.Invoke();
    co_await Wait(FocusTimer);
    // The end blend must be in place before the rig is released. With the default times the
    // release comes about 5.1 seconds after Focus: 5 of hold plus the 0.1 below.
    SetDefaultBlend(BlendModeEnd);
    co_await Wait(0.1f);
    if (EndManually) co_return;  // the rig stays live until FocusEnd
    ReleaseRig();
    co_await Wait(EndEventDelay);
    GiveControlsBack();
}

TimedSequence CameraFocus::EndShot() {
    ReleaseRig();
    co_await Wait(EndEventDelay);
    GiveControlsBack();
    // Only this manual path applies DisableAtEnd; a shot that ends on its timer leaves the object
    // active.
    gameObject().SetActive(!DisableAtEnd);
}
