// Game camera types for scene data: the camera manager, focus shots and small camera helpers.
#include "game/camera/camera_types.h"

#include "game/camera/camera_focus.h"
#include "game/camera/camera_helpers.h"
#include "game/camera/camera_manager.h"
#include "platform/camera/virtual_camera.h"
#include "platform/reflect/registry.h"
#include "platform/render/camera.h"

// Binds the names used in scene data to the members of the camera components, so data can fill
// fields and call operations. Each chain covers one component and is independent of the others.
// The strings are the contract with the data: a C++ member can be renamed freely, but changing its
// string breaks the scenes that use it.
void RegisterGameCameraTypes(Registry& r) {
    // Shake is registered twice under one name, without and with a force; the casts pick the
    // overload. Of the BlendModeChange overloads only the text one is offered. The references that
    // Init finds are not registered as fields.
    r.Component<CameraManager>("CameraManager")
        .Field("InitFromGameManager", &CameraManager::InitFromGameManager)
        .Field("CameraBrain", &CameraManager::CameraBrain)
        .Field("MainCamera", &CameraManager::MainCamera)
        .Field("DefaultCameraShaker", &CameraManager::DefaultCameraShaker)
        .Operation("Init", &CameraManager::Init)
        .Operation("Shake", static_cast<void (CameraManager::*)()>(&CameraManager::Shake))
        .Operation("Shake", static_cast<void (CameraManager::*)(float)>(&CameraManager::Shake))
        .Operation("ChangeCameraUpdateMode", &CameraManager::ChangeCameraUpdateMode)
        .Operation("CameraRotateTo", &CameraManager::CameraRotateTo)
        .Operation("BlendModeChange", static_cast<void (CameraManager::*)(std::string)>(
                                          &CameraManager::BlendModeChange))
        .Instance(&CameraManager::InstanceComponent);

    // Accepts 0 and up; NaN fails the comparison and is rejected too.
    auto nonNegative = [](float v) { return v >= 0; };
    auto focus = r.Component<CameraFocus>("CameraFocus");
    // The four durations are range-checked because the shot passes them to Wait; Priority takes
    // any integer.
    focus.Field("VirtualCameraFocus", &CameraFocus::VirtualCameraFocus)
        .Field("Priority", &CameraFocus::Priority)
        .Field("FocusTimer", &CameraFocus::FocusTimer, nonNegative, "seconds, 0 or more")
        .Field("BlendModeStart", &CameraFocus::BlendModeStart)
        .Field("BlendModeEnd", &CameraFocus::BlendModeEnd)
        .Field("OffControls", &CameraFocus::OffControls)
        .Field("OnControls", &CameraFocus::OnControls)
        .Field("StartDelay", &CameraFocus::StartDelay, nonNegative, "seconds, 0 or more")
        .Field("StartEventDelay", &CameraFocus::StartEventDelay, nonNegative, "seconds, 0 or more")
        .Field("EndEventDelay", &CameraFocus::EndEventDelay, nonNegative, "seconds, 0 or more")
        .Field("EndManually", &CameraFocus::EndManually)
        .Field("FollowPlayer", &CameraFocus::FollowPlayer)
        .Field("LookAtPlayer", &CameraFocus::LookAtPlayer)
        .Field("DisableAtEnd", &CameraFocus::DisableAtEnd)
        .Field("On_VirtualCameraFocus_Start", &CameraFocus::On_VirtualCameraFocus_Start)
        .Field("On_VirtualCameraFocus_End", &CameraFocus::On_VirtualCameraFocus_End)
        .Operation("Focus", &CameraFocus::Focus)
        .Operation("FocusOn", &CameraFocus::FocusOn)
        .Operation("FocusEnd", &CameraFocus::FocusEnd)
        .Instance(&CameraFocus::InstanceComponent);

    // The operation has no argument: it applies the mode stored in the field, so each object
    // carries one preset mode.
    r.Component<CameraUpdateChanger>("CameraUpdateChanger")
        .Field("m_UpdateMethod", &CameraUpdateChanger::m_UpdateMethod)
        .Operation("ChangeCameraUpdateMode", &CameraUpdateChanger::ChangeCameraUpdateMode);
    // No operation is needed, as the targeting starts whenever the component is enabled.
    r.Component<CameraTargetSetPlayer>("CameraTargetSetPlayer")
        .Field("SetFollow", &CameraTargetSetPlayer::SetFollow)
        .Field("SetLookAt", &CameraTargetSetPlayer::SetLookAt);
    // LookCam can also be called from data, which turns an object on demand even when
    // lookOnlyOnAwake stops the per-frame turn.
    r.Component<LookAtCamera>("LookAtCamera")
        .Field("lookAtCamera", &LookAtCamera::lookAtCamera)
        .Field("lookOnlyOnAwake", &LookAtCamera::lookOnlyOnAwake)
        .Operation("LookCam", &LookAtCamera::LookCam);
}
