// The bot's struggle level (11): it mashes the struggle button through the pointer, five presses
// a second, which outruns the falling bar (it loses a tenth a second, a press gives 0.035).
#include "app/autoplay.h"
#include "platform/input/touch_controls.h"

void AutoplayBot::PlayStruggle(Turn& t) {
    Release(t.in);
    if (tapCooldown_ > 0) return;
    if (ClickHud("HUD/Controls/StruggleButton")) tapCooldown_ = 0.2f;
}
