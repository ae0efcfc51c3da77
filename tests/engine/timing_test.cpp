// Game clock, physics steps, delayed calls by name, timed sequences and queued messages.
#include <gtest/gtest.h>

#include <thread>

#include "tests/engine/probe.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

// Steps a world by hand and checks at which frame its clock, fixed steps, delayed calls, sequences
// and queued messages take effect. One probe component carries the tests: its counters show calls
// made by name, and its sequences write a journal line at each stage, so waits and order can be
// read back. The Timing fixture adds that component, runs one frame and empties the journal before
// each test body. Every count or journal comparison therefore starts from a component that is
// already running.
class Timed : public Probe {
    IR_COMPONENT(Timed)
public:
    // Undeclared is left out on purpose, so a call through its member pointer finds no name. The
    // base link keeps Tick and Say callable on a Timed.
    static void reflect(Reflector<Timed>& r) { r.base<Probe>().method("Tock", &Timed::Tock); }
    int tocks = 0;
    void Tock() { ++tocks; }
    void Undeclared() {}
    Sequence Blink(float gap) {
        note("blink 1");
        co_await waitSeconds(gap);
        note("blink 2");
        co_await nextFrame();
        note("blink 3");
    }
    Sequence Outer() {
        note("outer start");
        co_await startSequence(Blink(0.1f));
        note("outer end");
    }
    // Waiting a frame first makes the throw happen inside a world step, not inside the
    // startSequence call.
    Sequence Failing() {
        co_await nextFrame();
        throw std::runtime_error("boom");
    }
};

class Timing : public WorldTest {
protected:
    Timing() {
        registerClass<Timed>();
        auto& o = world.createObject("t");
        t = &o.addComponent<Timed>();
        t->label = "t";
        step();
        journal().clear();
    }
    // Matches whole lines, so "t.Update" does not also count "t.FixedUpdate".
    int count(const std::string& s) { return int(std::count(journal().begin(), journal().end(), s)); }
    Timed* t;
};

TEST_F(Timing, ClockScalesCapsAndDrivesFixedSteps) {
    double t0 = world.time().time;
    world.step(1.0);  // a stall: the unscaled part is capped at 1/3 s
    EXPECT_NEAR(world.time().time - t0, 1.0 / 3.0, 1e-6);
    // The stall ran fixed steps of its own, so they are dropped before counting.
    journal().clear();
    runFor(1.0);
    // One second holds 50 steps of 0.02 s; the tolerance of one covers time left over from earlier
    // frames.
    EXPECT_NEAR(count("t.FixedUpdate"), 50, 1);
    // At scale 0 frames still run and call Update, but game time stands still, so no fixed step
    // falls due.
    world.setTimeScale(0);
    journal().clear();
    step(30);
    EXPECT_EQ(count("t.FixedUpdate"), 0);
    EXPECT_EQ(count("t.Update"), 30);
    EXPECT_EQ(world.time().deltaTime, 0);
    world.setTimeScale(-1);
    EXPECT_EQ(world.time().timeScale, 0);
    EXPECT_EQ(logs.count(LogLevel::Warning, "time scale"), 1);
}

TEST_F(Timing, InvokeRunsLaterNeverSynchronously) {
    t->invoke("Tick", 0);
    EXPECT_EQ(t->ticks, 0);
    step();
    EXPECT_EQ(t->ticks, 1);
    t->invoke("Tick", 0.5f);  // 30 frames of 1/60 s
    // 29 frames make about 0.483 s, short of the delay; the 30th reaches 0.5 s.
    step(29);
    EXPECT_EQ(t->ticks, 1);
    step(1);
    EXPECT_EQ(t->ticks, 2);
}

TEST_F(Timing, CallsNamedByMemberGoByTheDeclaredName) {
    t->invoke(&Timed::Tock, 0);
    t->invokeRepeating(&Timed::Tick, 0.1f, 0.1f);  // declared by the base class
    EXPECT_TRUE(t->isInvoking("Tock"));
    EXPECT_TRUE(t->isInvoking(&Probe::Tick));
    // Tick falls due at 0.1 and 0.2 s, and the next call at 0.3 s is outside the run, hence two
    // ticks.
    runFor(0.25);
    EXPECT_EQ(t->tocks, 1);
    EXPECT_EQ(t->ticks, 2);
    t->cancelInvoke(&Timed::Tick);
    EXPECT_FALSE(t->isInvoking("Tick"));
    t->invoke(&Timed::Undeclared, 0);
    EXPECT_FALSE(t->isInvoking(&Timed::Undeclared));
    EXPECT_EQ(world.pendingInvokeCount(), 0u);
    // One error comes from invoke and one from isInvoking, since each has to look the name up.
    EXPECT_EQ(logs.count(LogLevel::Error, "declares under no name"), 2);
}

TEST_F(Timing, RepeatingCallsCountCancelAndSurviveDisable) {
    t->invokeRepeating("Tick", 0.1f, 0.25f);
    t->setEnabled(false);  // delayed calls keep running while disabled
    runFor(1.1);           // at 0.1, 0.35, 0.6, 0.85, 1.1
    EXPECT_EQ(t->ticks, 5);
    EXPECT_TRUE(t->isInvoking("Tick"));
    t->cancelInvoke("Tick");
    EXPECT_FALSE(t->isInvoking("Tick"));
    // Without the cancel, this second would add calls at 1.35, 1.6 and 1.85 s.
    runFor(1);
    EXPECT_EQ(t->ticks, 5);
}

TEST_F(Timing, BadInvokesAreLoggedAndDestroyCancels) {
    t->invoke("NoSuchMethod", 0);
    t->invoke("Say", 0);  // takes an argument
    // Both calls are refused when made, so nothing is left waiting to fail in a later frame.
    EXPECT_EQ(world.pendingInvokeCount(), 0u);
    EXPECT_EQ(logs.count(LogLevel::Error, "NoSuchMethod"), 1);
    EXPECT_EQ(logs.count(LogLevel::Error, "takes an argument"), 1);
    t->invokeRepeating("Tick", 0.1f, 0.1f);
    world.destroy(t->object());
    step();
    EXPECT_EQ(world.pendingInvokeCount(), 0u);
}

TEST_F(Timing, SequenceRunsToFirstWaitThenResumesOnTheClock) {
    t->startSequence(t->Blink(0.5f));
    // The body runs up to its first wait inside startSequence, before any frame passes.
    EXPECT_EQ(journal(), (std::vector<std::string>{"t.blink 1"}));
    journal().clear();
    step(29);
    EXPECT_EQ(count("t.blink 2"), 0);
    // The 30th frame completes the 0.5 s and writes "blink 2"; nextFrame then holds "blink 3" back
    // to the 31st.
    step(1);
    EXPECT_EQ(count("t.blink 2"), 1);
    EXPECT_EQ(count("t.blink 3"), 0);
    step();
    EXPECT_EQ(count("t.blink 3"), 1);
    EXPECT_EQ(world.runningSequenceCount(), 0u);
}

TEST_F(Timing, SequencesStopWithTheObjectButNotWithTheBehaviour) {
    t->startSequence(t->Blink(0.2f));
    t->setEnabled(false);
    runFor(0.3);
    EXPECT_EQ(count("t.blink 2"), 1);
    t->setEnabled(true);
    t->startSequence(t->Blink(0.2f));
    t->object().setActive(false);
    // Deactivating the object ends the sequence for good: after reactivation, 0.5 s pass without a
    // second "blink 2".
    EXPECT_EQ(world.runningSequenceCount(), 0u);
    t->object().setActive(true);
    runFor(0.5);
    EXPECT_EQ(count("t.blink 2"), 1);
    t->object().setActive(false);
    journal().clear();
    // Calling Blink only creates the sequence. On an inactive object startSequence refuses it, so
    // not even "blink 1" is written.
    t->startSequence(t->Blink(0.2f));
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(logs.count(LogLevel::Error, "inactive"), 1);
}

TEST_F(Timing, AwaitingAnotherSequenceAndErrorsInsideBodies) {
    t->startSequence(t->Outer());
    runFor(0.3);
    // Per-frame lines are removed so that the remaining order can be compared exactly: "outer end"
    // must follow the last line of the awaited Blink.
    std::erase_if(journal(), [](const std::string& s) { return s.find("Update") != std::string::npos; });
    EXPECT_EQ(journal(), (std::vector<std::string>{"t.outer start", "t.blink 1", "t.blink 2", "t.blink 3",
                                                   "t.outer end"}));
    t->startSequence(t->Failing());
    step(2);
    EXPECT_EQ(logs.count(LogLevel::Error, "sequence: boom"), 1);
    EXPECT_EQ(world.runningSequenceCount(), 0u);
}

TEST_F(Timing, MessagesFromOtherThreadsRunOnTheMainThreadNextFrame) {
    // Joining at once means the message is already queued here, so the zero count below shows that
    // queueing alone delivers nothing.
    std::thread([this] { world.queueMessage("t", "Say", "hello"); }).join();
    world.queueMessage("nobody", "Say", "x");
    EXPECT_EQ(count("t.Say hello"), 0);
    step();
    EXPECT_EQ(count("t.Say hello"), 1);
    EXPECT_EQ(logs.count(LogLevel::Warning, "no active object named 'nobody'"), 1);
}

}  // namespace
}  // namespace ir::test
