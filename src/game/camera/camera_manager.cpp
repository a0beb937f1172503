#include "game/camera/camera_manager.h"

CameraManager* CameraManager::Instance() {
    return nullptr;
}
void CameraManager::Shake() {}
void CameraManager::Shake(float) {}
