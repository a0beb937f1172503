// The bot's cargo levels: containers (7), the stone (9) and the cars (10).
#include "app/autoplay.h"

void AutoplayBot::PlayContainers(Turn& t) {
    Release(t.in);
}

void AutoplayBot::PlayStone(Turn& t) {
    Release(t.in);
}

void AutoplayBot::PlayCars(Turn& t) {
    Release(t.in);
}
