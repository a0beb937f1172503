// The bot's axe level (13).
#include "app/autoplay.h"

void AutoplayBot::PlayAxe(Turn& t) {
    Release(t.in);
}
