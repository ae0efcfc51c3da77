// The level countdown.
#include "core/level_timer.h"

#include <cmath>

#include "core/game_manager.h"
#include "core/rig.h"
#include "platform/loop/world.h"

using namespace ir;

namespace core {

void LevelTimer::reflect(Reflector<LevelTimer>& r) {
    r.referencesRequired()
        .field("timeLeft", &LevelTimer::timeLeft).field("stop", &LevelTimer::stop).field("slider", &LevelTimer::slider);
    r.method("StartTimer", &LevelTimer::StartTimer);
}

void LevelTimer::StartTimer(float from) {
    stop = false;
    timeLeft = from;
    totalTime = from;
    frameStep();  // so the slider is right in the same frame
}

void LevelTimer::update() { frameStep(); }

void LevelTimer::frameStep() {
    if (stop) return;
    timeLeft -= world().time().deltaTime;
    minutes = std::floor(timeLeft / 60.0f);
    // Below zero, not at zero: exactly no time left is not yet a timeout.
    if (minutes < 0) {
        minutes = 0;
        stop = true;
        GameManager::instance->loseBecause(LoseCause::TimeUp);
    }
    rig::setSliderValue(*slider, timeLeft / totalTime);
}

}  // namespace core
