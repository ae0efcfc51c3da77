// The star reward of a won level: the fraction of its time limit still left when its last
// objective was done, stored per level, and the stars the level selection shows for it.
#pragma once
#include <string>

namespace core {

// timeLeft / levelTime; not finite when the level has no time limit (nothing is stored then).
float starFraction(float timeLeft, float levelTime);

// Less time left earns more stars: (0, 0.5] three, (0.5, 0.75] two, (0.75, 0.9] one; a level
// never won (0), a negative fraction and one above 0.9 earn none.
int starsForFraction(float fraction);

// The win screen's line, English then Chinese: "Time 1:42 · stars 2 of 3 · best 3 of 3".
std::string winLine(float secondsTaken, int earned, int best);

}  // namespace core
