// The player's input: touch controls to a camera-relative move, the walk/run toggle, attacks, the
// footstep loops and the water volumes.
#include "game/character/controller_input_manager.h"

#include "game/camera/camera_manager.h"
#include "game/character/character_controller.h"
#include "game/combat/combat_mechanics.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/input/touch_controls.h"

void ControllerInputManager::Awake() {
    if (GameManager* g = GameManager::Instance())
        g->m_InitAllBehavior.Add<&ControllerInputManager::Init>(this);
}

void ControllerInputManager::Init() {
    // The camera brain sits on the main camera; a scene without a camera manager (a test rig)
    // still has its camera tagged "MainCamera".
    SceneObject* cam = nullptr;
    if (CameraManager* m = CameraManager::Instance())
        if (CameraBrain* brain = m->CameraBrain.get()) cam = &brain->gameObject();
    if (!cam) cam = world().FindWithTag("MainCamera");
    m_Cam = cam ? Ref<Transform>(&cam->transform(), cam) : Ref<Transform>();
    m_Character = Ref<CharacterController>(GetComponent<CharacterController>());
    m_Combat = Ref<CombatMechanics>(GetComponent<CombatMechanics>());
}

void ControllerInputManager::AddUpdate() {
    GameManager::AddTick(this);
}

void ControllerInputManager::RemoveUpdate() {
    GameManager::RemoveTick(this);
}

void ControllerInputManager::InputHandler() {
    CharacterController* character = m_Character.get();
    if (!CanControl) {
        // Nothing is read: a jump pressed now is not remembered, the toggle keeps its state.
        if (character) character->Move(vec3(0), false);
        return;
    }
    const TouchControls* in = TouchControls::Current();
    const float h = in ? in->GetAxisRaw("Horizontal") : 0.0f;
    const float v = in ? in->GetAxisRaw("Vertical") : 0.0f;
    if (!m_Jump) m_Jump = in && in->GetButtonDown("Jump");
    CombatMechanics* combat = m_Combat.get();
    if (combat) combat->AttackInput = in && in->GetButtonDown("Attack");

    if (Transform* cam = m_Cam.get()) {
        // Forward is the camera's heading on the ground, full length however steeply it looks.
        vec3 f = cam->forward();
        f.y = 0;
        if (glm::dot(f, f) > 1e-12f) m_CamForward = glm::normalize(f);
        m_Move = v * m_CamForward + h * cam->right();
    } else {
        m_Move = v * math::kForward + h * math::kRight;
    }

    if (in && in->GetButtonDown("Run")) m_Run = !m_Run;
    // Walking caps the stick at half, below the character's run threshold.
    m_Move *= m_Run ? 1.0f : 0.5f;

    UpdateSoundLoops();
    if (character) character->Move(m_Move, m_Jump);
    if (combat) combat->Attack();
    m_Jump = false;
}

void ControllerInputManager::UpdateSoundLoops() {
    GameManager* g = GameManager::Instance();
    Animator* player = g ? g->Player.get() : nullptr;
    if (!player) return;
    AudioSource* idle = Idle.get();
    AudioSource* run = Run.get();
    if (player->GetFloat("Walk") > 0.5f) {
        if (idle) idle->Stop();
        if (run && !run->isPlaying()) run->Play();
    } else {
        if (run) run->Stop();
        if (idle && !idle->isPlaying()) idle->Play();
    }
}

SceneObject* ControllerInputManager::FirstControl() {
    UIManager* ui = UIManager::Instance();
    if (!ui || ui->Controls.empty()) return nullptr;
    return ui->Controls.front().get();
}

void ControllerInputManager::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Water")) return;
    m_Run = false;
    if (SceneObject* c = FirstControl()) c->SetActive(false);
    if (SceneObject* w = WaterParticles.get()) w->SetActive(true);
}

void ControllerInputManager::OnTriggerExit(Collider& other) {
    if (!other.gameObject().CompareTag("Water")) return;
    // Running stays off: the player toggles it again on land.
    if (SceneObject* c = FirstControl()) c->SetActive(true);
    if (SceneObject* w = WaterParticles.get()) w->SetActive(false);
}
