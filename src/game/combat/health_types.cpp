// Health and the hit flash for scene data.
#include "game/combat/health_types.h"

#include "game/combat/character_health.h"
#include "game/combat/shader_effect.h"
#include "platform/audio/audio_codec.h"
#include "platform/reflect/registry.h"
#include "platform/render/particle_system.h"
#include "platform/ui/widgets.h"

// Names the health component and the hit flash for scene data, along with the operations that
// events can call on them. Only MaxHealth carries a check on its value; the other fields are
// registered without one. CharacterHealth::Damage has no entry, so hits with a full HitData come
// from code, while AiHealth and HealthLose take a plain number.
void RegisterHealthTypes(Registry& r) {
    r.Component<CharacterHealth>("CharacterHealth")
        .Field(
            "MaxHealth", &CharacterHealth::MaxHealth,
            [](const float& v) { return v > 0 && v <= 1e6f; }, "health above 0, up to 1000000")
        .Field("MinHealth", &CharacterHealth::MinHealth)
        .Field("IsPlayer", &CharacterHealth::IsPlayer)
        .Field("HitSound", &CharacterHealth::HitSound)
        .Field("VorgathCry", &CharacterHealth::VorgathCry)
        .Field("HealthBar", &CharacterHealth::HealthBar)
        .Field("DamageBar", &CharacterHealth::DamageBar)
        .Field("HitParticles", &CharacterHealth::HitParticles)
        .Field("OnDead", &CharacterHealth::OnDead)
        .Field("OnDamage", &CharacterHealth::OnDamage)
        .Field("currentHealth", &CharacterHealth::currentHealth)
        .Field("IsDead", &CharacterHealth::IsDead)
        .Field("Recovering", &CharacterHealth::Recovering)
        .Operation("AiHealth", &CharacterHealth::AiHealth)
        .Operation("ActivityFailed", &CharacterHealth::ActivityFailed)
        .Operation("AnimateHealth", &CharacterHealth::AnimateHealth)
        .Operation("HealthLose", &CharacterHealth::HealthLose)
        .Operation("ReduceHealth", &CharacterHealth::ReduceHealth);

    // children and mat stay out of the data because Init rebuilds both whenever the component is
    // enabled. Calling Init by name collects them again after renderers were added or removed.
    r.Component<ShaderEffect>("ShaderEffect")
        .Field("HitColor", &ShaderEffect::HitColor)
        .Operation("DamageEffect", &ShaderEffect::DamageEffect)
        .Operation("Init", &ShaderEffect::Init);
}
