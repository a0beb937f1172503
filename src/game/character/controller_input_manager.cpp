// Tick registration of the player's input; reading the touch controls comes with the input layer.
#include "game/character/controller_input_manager.h"

#include "game/core/game_manager.h"

void ControllerInputManager::AddUpdate() {
    if (GameManager* g = GameManager::Instance())
        g->m_TickUpdate.Add<&IUpdateOptimizer::TickUpdate>(this);
}

void ControllerInputManager::RemoveUpdate() {
    if (GameManager* g = GameManager::Instance())
        g->m_TickUpdate.Remove<&IUpdateOptimizer::TickUpdate>(this);
}

// Reading the touch controls and moving the character arrive with the input layer.
void ControllerInputManager::TickUpdate() {}
