// The bomb's blast button.
#include "game/levels/bomb_trigger.h"

#include "platform/animation/animator.h"
#include "platform/core/scene_object.h"
#include "platform/ui/widgets.h"

void BombTrigger::Update() {
    const Transform* bomb = Bomb.get();
    canBlast = bomb && glm::length(bomb->position() - transform().position()) < Range;
    if (Image* button = BlastButton.get()) {
        button->sprite = canBlast ? CanBlastImage : CannotBlastImage;
        if (auto* anim = button->GetComponent<Animator>()) anim->SetEnabled(canBlast);
    }
}

void BombTrigger::Blast() {
    (canBlast ? InRangeEvents : OutRangeEvents).Invoke();
}
