#include "game/combat/combat_mechanics.h"

void CombatMechanics::Attack() {}
