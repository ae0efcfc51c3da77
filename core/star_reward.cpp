// Star fraction and bands.
#include "core/star_reward.h"

namespace core {

float starFraction(float timeLeft, float levelTime) { return timeLeft / levelTime; }

int starsForFraction(float r) {
    if (r > 0 && r <= 0.5f) return 3;
    if (r > 0.5f && r <= 0.75f) return 2;
    if (r > 0.75f && r <= 0.9f) return 1;
    return 0;
}

}  // namespace core
