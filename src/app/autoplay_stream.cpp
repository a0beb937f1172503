// The bot's stream mini-game (12).
#include "app/autoplay.h"

void AutoplayBot::PlayStream(Turn& t) {
    Release(t.in);
}
