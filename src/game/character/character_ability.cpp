// Abilities and their character.
#include "game/character/character_ability.h"

#include "game/character/character_controller.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

// Gives an ability the references it acts through; the swimming ability's movement step only
// writes a log line.
void CharacterAbility::Init(Transform* transform, Animator* animator,
                            CharacterController* charactercontroller) {
    // The scene object goes along as owner; a null transform has none to ask, hence the empty
    // reference.
    m_Transform =
        transform ? Ref<Transform>(transform, &transform->gameObject()) : Ref<Transform>();
    m_Animator = Ref<Animator>(animator);
    m_Controller = Ref<CharacterController>(charactercontroller);
}

void Swiming::Move() {
    Log::Info("Swiming");
}
