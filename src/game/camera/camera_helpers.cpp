// Small camera components.
#include "game/camera/camera_helpers.h"

#include "game/camera/camera_manager.h"
#include "game/character/character_controller.h"
#include "game/core/game_manager.h"
#include "platform/animation/animator.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"

// Lets scene objects steer the camera setup without code of their own. The update mode goes
// through the CameraManager singleton, the player targeting waits for the GameManager and then
// writes straight to the rig on its own object, and the look-at turn needs just a camera
// reference.
void CameraUpdateChanger::ChangeCameraUpdateMode() {
    if (CameraManager* m = CameraManager::Instance()) m->ChangeCameraUpdateMode(m_UpdateMethod);
}

// Gives up silently if the rig or the player is missing once the manager exists; the next enable
// tries again.
TimedSequence CameraTargetSetPlayer::SetTargets() {
    while (!GameManager::Instance()) co_await NextFrame();
    VirtualCamera* rig = GetComponent<VirtualCamera>();
    Animator* player = GameManager::Instance()->Player.get();
    if (!rig || !player) co_return;
    // The model's animator; a player without a model of its own is followed itself.
    const CharacterController* body = player->GetComponent<CharacterController>();
    Animator* model = body ? body->m_Character.get() : nullptr;
    Transform& target = model ? model->transform() : player->transform();
    const Ref<Transform> ref(&target, &target.gameObject());
    // A cleared flag leaves the rig's existing target alone.
    if (SetFollow) rig->Follow = ref;
    if (SetLookAt) rig->LookAt = ref;
}

void LookAtCamera::Start() {
    // The main camera is looked up once here, so a later change of main camera isn't followed.
    if (!lookAtCamera) lookAtCamera = Ref<Camera>(Camera::main());
    if (lookOnlyOnAwake) LookCam();
}

void LookAtCamera::Update() {
    if (!lookOnlyOnAwake) LookCam();
}

// Without a camera the object keeps its rotation.
void LookAtCamera::LookCam() {
    if (const Camera* cam = lookAtCamera.get()) transform().LookAt(cam->transform().position());
}
