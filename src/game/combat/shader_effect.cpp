#include "game/combat/shader_effect.h"

void ShaderEffect::DamageEffect() {}
void ShaderEffect::Init() {}
