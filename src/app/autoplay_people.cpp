// The bot's people levels: the rescue (6) and carrying people (8).
#include "app/autoplay.h"

void AutoplayBot::PlayRescue(Turn& t) {
    Release(t.in);
}

void AutoplayBot::PlayCarryPeople(Turn& t) {
    Release(t.in);
}
