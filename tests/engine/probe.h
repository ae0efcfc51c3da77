// A behaviour that records its callbacks into a shared journal, for lifecycle and timing tests.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/loop/world.h"
#include "platform/object/reflect.h"

namespace ir::test {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Probe : public Behaviour {
    IR_COMPONENT(Probe)
public:
    std::string label = "p";
    Handle<Object> other;
    int ticks = 0;
    bool throwInUpdate = false;
    std::function<void()> duringUpdate;  // runs inside this probe's update, after the note
    static void reflect(Reflector<Probe>& r) {
        r.field("label", &Probe::label).field("other", &Probe::other).field("ticks", &Probe::ticks);
        r.method("Tick", &Probe::Tick).method("Say", &Probe::Say);
    }
    void Tick() { ++ticks; note("Tick"); }
    void Say(std::string text) { note("Say " + text); }
    void note(const std::string& what) { journal().push_back(label + "." + what); }

    void awake() override { note("Awake"); }
    void onEnable() override { note("OnEnable"); }
    void start() override { note("Start"); }
    void fixedUpdate() override { note("FixedUpdate"); }
    void update() override {
        note("Update");
        if (throwInUpdate) (void)other->name();  // throws when the reference is empty
        if (duringUpdate) duringUpdate();
    }
    void lateUpdate() override { note("LateUpdate"); }
    void onDisable() override { note("OnDisable"); }
    void onDestroy() override { note("OnDestroy"); }
};

}  // namespace ir::test
