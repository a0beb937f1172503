// Abilities: data assets with an overridable movement step, given the character they act on.
// Nothing in the player's input path holds one yet; `Swiming` is the first.
#pragma once

#include "platform/core/object.h"

class Animator;
class CharacterController;
class Transform;

class CharacterAbility {
  public:
    virtual ~CharacterAbility() = default;

    void Init(Transform* transform, Animator* animator, CharacterController* charactercontroller);
    virtual void Move() {}

  protected:
    Ref<Transform> m_Transform;
    Ref<Animator> m_Animator;
    Ref<CharacterController> m_Controller;
};

class Swiming : public CharacterAbility {
  public:
    void Move() override;
};
