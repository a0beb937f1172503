// The camera manager.
#include "game/camera/camera_manager.h"

#include <sstream>

#include "game/character/controller_input_manager.h"
#include "game/core/game_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/touch_controls.h"
#include "platform/reflect/registry.h"
#include "platform/render/camera.h"

// Connects player input and game events to the orbit rig, the brain and the shaker. Init runs from
// the game manager's event or from Start, depending on InitFromGameManager, and finds the
// references that CameraInput then uses on each tick. Shakes and blend changes go straight to
// their component and do nothing if it isn't set.
Ref<CameraManager> CameraManager::instance_;

CameraManager* CameraManager::Instance() {
    return StoredOrFirstActive(instance_);
}

void CameraManager::Awake() {
    // The first manager to wake keeps the slot; a later one doesn't replace it while it lives.
    if (!instance_) instance_ = Ref<CameraManager>(this);
    if (InitFromGameManager)
        if (GameManager* g = GameManager::Instance())
            g->m_InitAllBehavior.Add<&CameraManager::Init>(this);
}

void CameraManager::Start() {
    if (!InitFromGameManager) Init();
}

void CameraManager::AddUpdate() {
    GameManager::AddTick(this);
}

void CameraManager::RemoveUpdate() {
    GameManager::RemoveTick(this);
}

void CameraManager::Init() {
    GameManager* g = GameManager::Instance();
    gameManager = Ref<GameManager>(g);
    ::CameraBrain* brain = CameraBrain.get();
    camera = Ref<Camera>(brain ? brain->GetComponent<Camera>() : nullptr);
    // From now on the rig turns only with what this manager feeds it.
    if (OrbitCamera* rig = MainCamera.get()) {
        rig->m_XAxis.m_InputAxisName.clear();
        rig->m_YAxis.m_InputAxisName.clear();
    }
    Animator* player = g ? g->Player.get() : nullptr;
    // Looked up only here: if the game manager's Player changes, Init must run again or input
    // still depends on the old controller.
    Controller = Ref<ControllerInputManager>(player ? player->GetComponent<ControllerInputManager>()
                                                    : nullptr);
}

void CameraManager::CameraInput() {
    OrbitCamera* rig = MainCamera.get();
    if (!rig) return;
    const ControllerInputManager* c = Controller.get();
    const TouchControls* in = TouchControls::Current();
    if (c && c->CanControl && in) {
        rig->m_YAxis.m_InputAxisValue = in->GetAxis("Mouse Y");
        rig->m_XAxis.m_InputAxisValue = in->GetAxis("Mouse X");
    } else {
        // Without the zeros the last stick value would stay in the axes and keep turning the rig.
        rig->m_YAxis.m_InputAxisValue = 0;
        rig->m_XAxis.m_InputAxisValue = 0;
    }
}

void CameraManager::Shake() {
    if (ImpulseSource* s = DefaultCameraShaker.get()) s->GenerateImpulse(vec3{0, -1, 0});
}

// Force scales the downward push: 2 gives (0, -2, 0), and a negative value pushes upward.
void CameraManager::Shake(float Force) {
    if (ImpulseSource* s = DefaultCameraShaker.get())
        s->GenerateImpulseAt(s->transform().position(), vec3{0, -Force, 0});
}

// The leading :: names the type, since inside this class plain CameraBrain is the field.
void CameraManager::ChangeCameraUpdateMode(::CameraBrain::UpdateMethod m_UpdateMethod) {
    if (::CameraBrain* b = CameraBrain.get()) b->updateMethod = m_UpdateMethod;
}

void CameraManager::CameraRotateTo(float X) {
    if (OrbitCamera* rig = MainCamera.get()) rig->m_XAxis.Value = X;
}

void CameraManager::BlendModeChange(const CameraBlendDefinition& Blend) {
    if (::CameraBrain* b = CameraBrain.get()) b->defaultBlend = Blend;
}

// Text without seconds keeps the default time of CameraBlendDefinition. Unreadable text is logged
// and leaves the brain's blend as it was.
void CameraManager::BlendModeChange(std::string Blend) {
    CameraBlendDefinition def;
    if (!ParseBlend(Blend, def)) {
        Log::Error(
            "CameraManager.BlendModeChange: '{}' is not a blend (a style such as "
            "EaseInOut, then seconds)",
            Blend);
        return;
    }
    BlendModeChange(def);
}

bool ParseBlend(const std::string& text, CameraBlendDefinition& out) {
    const EnumInfo* styles = Registry::Global().FindEnum(typeid(BlendStyle));
    std::istringstream in(text);
    std::string name;
    if (!styles || !(in >> name)) return false;
    int style = 0;
    if (!styles->Parse(Json(name), style)) return false;
    // Works on a copy, so a failure further down leaves the caller's blend untouched and missing
    // seconds keep the caller's time.
    CameraBlendDefinition def = out;
    def.style = static_cast<BlendStyle>(style);
    float seconds = 0;
    if (in >> seconds) {
        // Written as a negation so that NaN is refused along with negative numbers.
        if (!(seconds >= 0)) return false;
        def.time = seconds;
    } else if (!in.eof()) {
        return false;
    }
    in.clear();
    std::string rest;
    // "EaseInOut 1.5" ends here cleanly, while "EaseInOut 1.5s" leaves "s" behind and is refused.
    if (in >> rest) return false;  // something after the seconds
    out = def;
    return true;
}
