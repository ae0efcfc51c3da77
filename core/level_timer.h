// The level's countdown: stopped during the briefing, started from the level's time limit when
// play starts, counted down in scaled time, shown as a fraction on a slider, and losing the
// mission once the time is used up.
#pragma once
#include "platform/object/reflect.h"

namespace core {

class LevelTimer : public ir::Behaviour {
    IR_COMPONENT(LevelTimer)
public:
    float timeLeft = 180;  // seconds; negative once the time is up
    bool stop = true;      // frozen; written by the director and the mission screens
    ir::Handle<ir::Object> slider;  // UI slider in 0..1: timeLeft / totalTime

    static void reflect(ir::Reflector<LevelTimer>& r);

    void StartTimer(float from);
    void update() override;

    float total() const { return totalTime; }

private:
    void frameStep();
    float minutes = 0;
    float totalTime = 0;
};

}  // namespace core
