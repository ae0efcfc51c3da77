// A component that animation events and frame callbacks report to, for the animation tests.
#pragma once
#include <string>
#include <vector>

#include "platform/anim/anim.h"

namespace ir::test {

class AnimProbe : public Behaviour {
    IR_COMPONENT(AnimProbe)
public:
    std::vector<int> hits;  // arguments of Hit(int)
    int pings = 0;
    std::vector<std::string> order;  // "update", "late" with the probed y position
    Transform* watched = nullptr;

    void Hit(int v) { hits.push_back(v); }
    void Ping() { ++pings; }
    void update() override {
        if (watched) order.push_back("update " + std::to_string(watched->localPosition().y));
    }
    void lateUpdate() override {
        if (watched) order.push_back("late " + std::to_string(watched->localPosition().y));
    }
    static void reflect(Reflector<AnimProbe>& r) {
        r.method("Hit", &AnimProbe::Hit);
        r.method("Ping", &AnimProbe::Ping);
    }
};

}  // namespace ir::test
