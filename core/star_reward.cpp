// Star fraction and bands.
#include "core/star_reward.h"

#include <cstdio>

#include "platform/ui/translations.h"

namespace core {

// Turns the time left on a won level into stars and words the win screen's line. The fraction goes
// through starsForFraction, so 45 s left of 180 gives 0.25 and three stars; winLine only formats
// counts its caller already has.
float starFraction(float timeLeft, float levelTime) { return timeLeft / levelTime; }

int starsForFraction(float r) {
    // Infinity and NaN fit none of the bands, so a level without a time limit ends at 0.
    if (r > 0 && r <= 0.5f) return 3;
    if (r > 0.5f && r <= 0.75f) return 2;
    if (r > 0.75f && r <= 0.9f) return 1;
    return 0;
}

namespace {
std::string clock(float seconds) {
    // Rounds before splitting into minutes and seconds, so 59.6 shows as 1:00, not 0:60; a
    // negative time shows as 0:00.
    const int s = seconds > 0 ? int(seconds + 0.5f) : 0;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
    return buf;
}
}  // namespace

std::string winLine(float secondsTaken, int earned, int best) {
    const std::string t = clock(secondsTaken), e = std::to_string(earned), b = std::to_string(best);
    return ir::translations().format("win.detail", {t, e, b});
}

}  // namespace core
