#include "game/character/character_controller.h"

void CharacterController::Move(vec3, bool) {}
void CharacterController::JumpCH() {}
