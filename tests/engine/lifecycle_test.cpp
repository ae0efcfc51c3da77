// Lifecycle callbacks, frame order, activation, destruction, references and error isolation.
#include <gtest/gtest.h>

#include "tests/engine/probe.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

// Behaviours that override only some per-step callbacks: one privately, one through a base.
class LateOnly : public Behaviour {
    IR_COMPONENT(LateOnly)
public:
    static void reflect(Reflector<LateOnly>&) {}
private:
    // The pass calls this through the base class, so private access does not keep it from running.
    // The entry carries the object's name, because this class has no label of its own.
    void lateUpdate() override { journal().push_back(name() + ".LateUpdate"); }
};
class UpdatingBase : public Behaviour {
public:
    // Lets a test change the world in the middle of an update pass. It runs after the entry is
    // written, so whatever it causes is journalled behind this object's Update.
    std::function<void()> duringUpdate;
    void update() override {
        journal().push_back(name() + ".Update");
        if (duringUpdate) duringUpdate();
    }
};
class UpdatesThroughBase : public UpdatingBase {
    IR_COMPONENT(UpdatesThroughBase)
public:
    static void reflect(Reflector<UpdatesThroughBase>&) {}
};

class Lifecycle : public WorldTest {
protected:
    Lifecycle() {
        registerClass<Probe>();
        registerClass<LateOnly>();
        registerClass<UpdatesThroughBase>();
        // The journal is reached through a free function rather than held by the fixture, so it is
        // emptied here to keep entries from before this test out of the expected lists.
        journal().clear();
    }
    Probe& probe(const char* name, Transform* parent = nullptr) {
        // Built dormant so that the label is in place before bringToLife runs Awake and OnEnable,
        // which are journalled under it.
        auto& o = world.createDormantObject(name, parent);
        auto& p = o.addComponent<Probe>();
        p.label = name;
        world.bringToLife(o);
        return p;
    }
    // Hands over the entries and leaves the journal empty, so each expectation sees only what
    // happened since the previous take.
    std::vector<std::string> take() { return std::exchange(journal(), {}); }
};

TEST_F(Lifecycle, FrameRunsCallbacksInOrderAndStartsOnce) {
    // The lists below expect exactly one FixedUpdate per step, so the fixed step is set here
    // instead of relying on the default.
    world.setFixedDeltaTime(1.0f / 60.0f);
    probe("a");
    EXPECT_EQ(take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    step();
    EXPECT_EQ(take(), (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    step();
    EXPECT_EQ(take(), (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

// Each pass runs, in creation order, the behaviours whose class has that callback, deciding for
// each one when it comes to it: one switched off earlier in the pass is skipped, one switched
// back on runs in the same pass.
TEST_F(Lifecycle, PassesKeepCreationOrderAcrossClassesAndSeeSwitchesMadeDuringThem) {
    world.setFixedDeltaTime(1.0f / 60.0f);
    auto& a = probe("a");
    auto& b = world.createObject("b").addComponent<UpdatesThroughBase>();
    world.createObject("c").addComponent<LateOnly>();
    auto& d = probe("d");
    step();
    take();
    // The a object comes before d in creation order, so d is already off when the update pass
    // reaches it. Its FixedUpdate still appears because that pass was over by then, and OnDisable
    // is journalled at once, inside a's update.
    a.duringUpdate = [&] { d.setEnabled(false); };
    step();
    EXPECT_EQ(take(), (std::vector<std::string>{"a.FixedUpdate", "d.FixedUpdate", "a.Update", "d.OnDisable",
                                                "b.Update", "a.LateUpdate", "c.LateUpdate"}));
    a.duringUpdate = nullptr;
    // This comes too late for d's FixedUpdate but in time for its Update and LateUpdate. No second
    // Start is expected, since d had its Start in the first step.
    b.duringUpdate = [&] { d.setEnabled(true); };
    step();
    EXPECT_EQ(take(), (std::vector<std::string>{"a.FixedUpdate", "a.Update", "b.Update", "d.OnEnable", "d.Update",
                                                "a.LateUpdate", "c.LateUpdate", "d.LateUpdate"}));
}

TEST_F(Lifecycle, DisabledBehaviourAwakensButDoesNotRunUntilEnabled) {
    auto& o = world.createDormantObject("d");
    auto& p = o.addComponent<Probe>();
    p.label = "d";
    // Switched off before it is brought to life, so Awake is the only callback expected until it
    // is enabled.
    p.setEnabled(false);
    world.bringToLife(o);
    step();
    EXPECT_EQ(take(), (std::vector<std::string>{"d.Awake"}));
    p.setEnabled(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"d.OnEnable"}));
    step();
    // Only the first entry is compared: this test does not set the fixed step, so it makes no
    // claim about how many FixedUpdate entries follow.
    EXPECT_EQ(take().front(), "d.Start");
}

TEST_F(Lifecycle, DeactivatingParentDisablesChildrenAndReactivationEnablesThem) {
    auto& parent = probe("parent");
    probe("child", &parent.transform());
    take();
    parent.object().setActive(false);
    EXPECT_EQ(take(), (std::vector<std::string>{"parent.OnDisable", "child.OnDisable"}));
    // The child was never switched off itself; an inactive parent is enough to hide it from find.
    EXPECT_EQ(world.find("child"), nullptr);
    step();
    EXPECT_TRUE(take().empty());
    // Waking again brings OnEnable only, parent first, with no second Awake.
    parent.object().setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"parent.OnEnable", "child.OnEnable"}));
}

TEST_F(Lifecycle, DestroyHappensAtEndOfFrameAndEmptiesHandles) {
    auto& p = probe("victim");
    probe("child", &p.transform());
    Handle<Object> h(&p.object());
    world.destroy(p.object(), 0.5f);
    step();
    // One step is shorter than the half second of delay, so the object must still be alive here.
    EXPECT_TRUE(h);
    take();
    runFor(0.5);
    auto j = take();
    EXPECT_FALSE(h);
    ASSERT_GE(j.size(), 4u);
    // Only the last four entries are compared, as the number of per-step entries before them
    // depends on the frames run. The whole subtree is disabled before any of it is destroyed,
    // parent first both times.
    EXPECT_EQ(std::vector<std::string>(j.end() - 4, j.end()),
              (std::vector<std::string>{"victim.OnDisable", "child.OnDisable", "victim.OnDestroy",
                                        "child.OnDestroy"}));
    EXPECT_THROW((void)h->name(), MissingReference);
}

TEST_F(Lifecycle, CreatedDuringUpdateStartsNextFrame) {
    world.setFixedDeltaTime(1.0f / 60.0f);
    auto& spawner = probe("spawner");
    step();
    take();
    spawner.duringUpdate = [&] {
        spawner.duringUpdate = nullptr;
        probe("late");
    };
    step();
    // Woken at creation, inside the spawner's update; no Start or step of any kind this frame.
    EXPECT_EQ(take(), (std::vector<std::string>{"spawner.FixedUpdate", "spawner.Update", "late.Awake",
                                                "late.OnEnable", "spawner.LateUpdate"}));
    step();
    auto j = take();
    auto at = [&](const char* entry) { return std::find(j.begin(), j.end(), entry) - j.begin(); };
    EXPECT_EQ(std::count(j.begin(), j.end(), "late.Start"), 1);
    EXPECT_LT(at("late.Start"), at("late.FixedUpdate"));
    EXPECT_LT(at("late.FixedUpdate"), at("late.Update"));
    // A missing entry gets the index j.size(), which would still satisfy the comparison above, so
    // this checks that Update really ran.
    EXPECT_NE(at("late.Update"), std::ptrdiff_t(j.size()));
}

TEST_F(Lifecycle, ThrowingCallbackIsLoggedWithNamesAndOthersStillRun) {
    auto& bad = probe("bad");
    bad.throwInUpdate = true;
    probe("good");
    step(2);
    // Two errors for two steps: a throw does not switch the behaviour off, and it is called again
    // in the next frame.
    EXPECT_EQ(logs.count(LogLevel::Error, "/bad (Probe) Update: reference not set"), 2);
    auto j = take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "good.Update"), 2);
}

TEST_F(Lifecycle, InstantiateCopiesFieldsAndRemapsInternalReferences) {
    auto& root = world.createDormantObject("tpl");
    auto& kid = world.createDormantObject("kid", &root.transform());
    auto& outside = world.createObject("outside");
    auto& p = root.addComponent<Probe>();
    p.label = "copy";
    // One reference points inside the copied tree and the other, on the child, points outside it.
    // The first must follow the copy, while the second must keep its target.
    p.other = &kid;
    auto& q = kid.addComponent<Probe>();
    q.label = "kidcopy";
    q.other = &outside;
    world.makeTemplate(root);
    EXPECT_EQ(world.find("tpl"), nullptr);
    take();

    Object& c = world.instantiate(root, {1, 2, 3}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(take(), (std::vector<std::string>{"copy.Awake", "copy.OnEnable", "kidcopy.Awake",
                                                "kidcopy.OnEnable"}));
    auto* cp = c.getComponent<Probe>();
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->other.get(), &c.transform().child(0).object());  // remapped into the copy
    EXPECT_EQ(c.transform().child(0).object().getComponent<Probe>()->other.get(), &outside);
    EXPECT_EQ(c.transform().position(), glm::vec3(1, 2, 3));
    // The copy keeps the template's name, and find now answers it because the template itself is
    // not found.
    EXPECT_EQ(world.find("tpl"), &c);

    auto& holder = world.createObject("holder");
    Object& under = world.instantiate(root, &holder.transform());
    EXPECT_TRUE(under.transform().child(0).object().activeInHierarchy());
    EXPECT_EQ(under.parentObject(), &holder);
}

TEST_F(Lifecycle, TransformsComposeAndReparentKeepsWorldPlacement) {
    auto& a = world.createObject("a");
    auto& b = world.createObject("b");
    a.transform().setPosition({10, 0, 0});
    a.transform().setEulerAngles({0, 90, 0});
    b.transform().setPosition({10, 0, 5});
    b.transform().setParent(&a.transform());
    EXPECT_NEAR(glm::distance(b.transform().position(), glm::vec3(10, 0, 5)), 0, 1e-4);
    // The offset from a is (0, 0, 5) in the world. With a yaw of 90, a looks along +x and its
    // right is -z, so 5 along +z is 5 to its left: local x is -5.
    EXPECT_NEAR(glm::distance(b.transform().localPosition(), glm::vec3(-5, 0, 0)), 0, 1e-4);
    EXPECT_NEAR(glm::distance(a.transform().forward(), glm::vec3(1, 0, 0)), 0, 1e-5);
    EXPECT_NEAR(a.transform().eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(world.find("a/b"), &b);
    // Euler angles read back in [0, 360); positive yaw turns to the right (+x).
    b.transform().setParent(nullptr);
    b.transform().setEulerAngles({-10, 0, 0});
    EXPECT_NEAR(b.transform().eulerAngles().x, 350, 1e-3);
    b.transform().setEulerAngles({0, 30, 0});
    // At a yaw of 30 the x part of forward is sin 30 = 0.5, so the bound sits just below it.
    EXPECT_GT(b.transform().forward().x, 0.49f);
    b.transform().rotate({0, 60, 0}, Space::World);
    EXPECT_NEAR(b.transform().eulerAngles().y, 90, 1e-3);
    // Its only child was detached above, so index 3 is out of range and must throw rather than
    // return something.
    EXPECT_THROW(a.transform().child(3), MissingReference);
}

// Roots stay in the order they became roots through removals from the middle, reparenting and
// templates, and finding by name and sibling indices follow that order.
TEST_F(Lifecycle, RootsKeepTheirOrderThroughRemovalAndReparenting) {
    auto names = [&] {
        std::string s;
        for (Object* r : world.roots()) s += r->name();
        return s;
    };
    std::vector<Object*> made;
    // Letters sit at indices 0 to 7, so made[2] is c and made[6] is g. The vector keeps its
    // pointers after a destroy, so a destroyed entry must not be used again.
    for (char c : std::string("abcdefgh")) made.push_back(&world.createObject(std::string(1, c)));
    world.destroyImmediate(*made[1]);                     // b
    made[3]->transform().setParent(&made[0]->transform());  // d under a
    world.makeTemplate(*made[5]);                         // f leaves the scene
    EXPECT_EQ(names(), "acegh");
    made[3]->transform().setParent(nullptr);  // d is a root again, now the newest
    EXPECT_EQ(names(), "acegh" "d");
    // The roots are now a, c, e, g, h, d, which puts d at 5 and g at 3.
    EXPECT_EQ(made[3]->transform().siblingIndex(), 5);
    EXPECT_EQ(made[6]->transform().siblingIndex(), 3);
    // Two roots with one name: find answers the one that became a root first.
    auto& second = world.createObject("c");
    EXPECT_EQ(world.find("c"), made[2]);
    world.destroyImmediate(*made[2]);
    EXPECT_EQ(world.find("c"), &second);
    // Many removals in a row close the list up without reordering what is left.
    for (int i = 0; i < 100; ++i) world.createObject("x");
    // Walks a copy of the list, because destroyImmediate takes entries out of the real one during
    // the loop.
    for (Object* r : std::vector<Object*>(world.roots()))
        if (r->name() == "x") world.destroyImmediate(*r);
    // The first c is gone, and the final c is the second one, which became a root after d.
    EXPECT_EQ(names(), "aeghdc");
    EXPECT_EQ(second.transform().siblingIndex(), 5);
}

}  // namespace
}  // namespace ir::test
