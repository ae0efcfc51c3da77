// Delayed calls run in the order they fall due, ties in the order they were scheduled, however
// the calls were scheduled (in order, out of order, repeating with catch-up in one long frame);
// a call cancelled by an earlier one in the same phase does not run.
#include <gtest/gtest.h>

#include "tests/engine/probe.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

class Canceller : public Probe {
    IR_COMPONENT(Canceller)
public:
    Probe* target = nullptr;
    static void reflect(Reflector<Canceller>& r) {
        r.base<Probe>();
        r.method("CancelTarget", &Canceller::CancelTarget);
    }
    void CancelTarget() {
        note("CancelTarget");
        target->cancelInvoke("Tick");
    }
};

class InvokeOrder : public WorldTest {
protected:
    InvokeOrder() { registerClass<Canceller>(); }
    Probe& probe(const std::string& label) {
        auto& p = world.createObject(label).addComponent<Probe>();
        p.label = label;
        p.setEnabled(false);  // delayed calls only
        return p;
    }
    std::vector<std::string> calls() {
        std::vector<std::string> out;
        for (auto& j : journal())
            if (j.find(".Tick") != std::string::npos || j.find(".Cancel") != std::string::npos) out.push_back(j);
        return out;
    }
};

TEST_F(InvokeOrder, DueOrderThenSchedulingOrderInOneLongFrame) {
    struct Call {
        const char* label;
        float delay;
        float repeat;  // 0: once
    } table[] = {{"a", 0.30f, 0}, {"b", 0.10f, 0}, {"c", 0.20f, 0}, {"d", 0.10f, 0},
                 {"e", 0.50f, 0}, {"f", 0.30f, 0}, {"r", 0.05f, 0.2f}, {"g", 0.40f, 0}, {"h", 0.46f, 0}};
    for (auto& c : table) {
        Probe& p = probe(c.label);
        if (c.repeat > 0) p.invokeRepeating("Tick", c.delay, c.repeat);
        else p.invoke("Tick", c.delay);
    }
    step();
    journal().clear();
    world.step(0.3);  // one frame: every call due by then runs in this phase, in order
    EXPECT_EQ(calls(), (std::vector<std::string>{"r.Tick", "b.Tick", "d.Tick", "c.Tick", "r.Tick", "a.Tick", "f.Tick"}));
    journal().clear();
    world.step(0.3);
    EXPECT_EQ(calls(), (std::vector<std::string>{"g.Tick", "r.Tick", "h.Tick", "e.Tick"}));
    EXPECT_EQ(world.pendingInvokeCount(), 1u);  // the repeat
}

TEST_F(InvokeOrder, AnEarlierCallCancelsALaterOneOfTheSamePhase) {
    Probe& later = probe("later");
    auto& c = world.createObject("c").addComponent<Canceller>();
    c.label = "c";
    c.target = &later;
    later.invoke("Tick", 0.2f);             // due after the canceller
    later.invokeRepeating("Tick", 0.3f, 1); // in order behind it: queued the cheap way
    c.invoke("CancelTarget", 0.1f);         // out of order: a heap entry
    EXPECT_TRUE(later.isInvoking("Tick"));
    EXPECT_EQ(world.pendingInvokeCount(), 3u);
    step();
    journal().clear();
    world.step(0.3);
    EXPECT_EQ(calls(), std::vector<std::string>{"c.CancelTarget"});
    EXPECT_FALSE(later.isInvoking("Tick"));
    EXPECT_EQ(world.pendingInvokeCount(), 0u);
}

}  // namespace
}  // namespace ir::test
