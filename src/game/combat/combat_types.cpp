// Combat types for scene data and animator controllers: hit data, hit boxes, health, the attack and
// helper state hooks.
#include "game/combat/combat_types.h"

#include "game/combat/hit_data.h"
#include "platform/reflect/registry.h"

void RegisterCombatTypes(Registry& r) {
    r.Record<HitData>("HitData")
        .Field("Damage", &HitData::Damage)
        .Field("DamageAnimation", &HitData::DamageAnimation)
        .Field("overrideRecoverTime", &HitData::overrideRecoverTime)
        .Field("RecoveTimeOverride", &HitData::RecoveTimeOverride);
}
