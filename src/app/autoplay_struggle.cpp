// The bot's struggle level (11).
#include "app/autoplay.h"

void AutoplayBot::PlayStruggle(Turn& t) {
    Release(t.in);
}
