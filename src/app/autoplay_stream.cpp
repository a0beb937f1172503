// The bot's stream mini-game (12): it stands where the level put it and holds "Pee" while the
// aim ring shows the on-target colour, letting go while the ring wanders off the rival, so the
// supply lasts until the rival is soaked.
#include "app/autoplay.h"
#include "game/weapons/gun_mechanics.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/widgets.h"

void AutoplayBot::PlayStream(Turn& t) {
    t.in.SetAxis("Horizontal", 0);
    t.in.SetAxis("Vertical", 0);
    const GunMechanics* game = world_.FindFirstActive<GunMechanics>();
    const Image* ring = game ? game->CrossHair.get() : nullptr;
    // What a player sees: the ring's colour says whether the stream would land on the rival.
    if (ring && ring->gameObject().activeInHierarchy() && ring->color == game->onTarget)
        t.in.PressButton("Pee");
    else
        t.in.ReleaseButton("Pee");
}
