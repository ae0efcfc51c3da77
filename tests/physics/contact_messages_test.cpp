// Contact and trigger messages after the physics step: who receives them, what they carry,
// the enter/stay/leave sequence, and what removal does to it.
#include "tests/physics/physics_fixture.h"

namespace ir::test {
namespace {

TEST_F(PhysicsTest, SphereHittingABoxReportsContactPointsNormalAndImpactSpeed) {
    Object& slab = box("Slab", {0, -0.5f, 0}, {4, 1, 4});
    auto& slabLog = slab.addComponent<Recorder>();
    Object& ball = sphere("Ball", {0.3f, 3, -0.2f}, 0.5f, 1);
    auto& ballLog = ball.addComponent<Recorder>();
    runFor(1.5);

    ASSERT_FALSE(ballLog.collisions.empty());
    EXPECT_EQ(ballLog.log.front(), "collisionEnter Slab");
    const Collision& hit = ballLog.collisions.front();
    EXPECT_EQ(hit.object.get(), &slab);
    EXPECT_EQ(hit.collider.get(), slab.getComponent<BoxCollider>());
    EXPECT_FALSE(hit.rigidbody);  // the slab is static
    ASSERT_FALSE(hit.contacts.empty());
    const ContactPoint& p = hit.contacts.front();
    EXPECT_NEAR(p.point.y, 0.0f, 0.05f);  // on the slab's top face
    EXPECT_NEAR(p.point.x, 0.3f, 0.05f);
    EXPECT_NEAR(p.point.z, -0.2f, 0.05f);
    EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);  // from the slab towards the ball
    EXPECT_EQ(p.thisCollider.get(), ball.getComponent<SphereCollider>());
    // Falling 2.5 m: about 7 m/s at impact; the slab moves up relative to the ball.
    EXPECT_NEAR(hit.relativeVelocity.y, 7.0f, 0.4f);

    // The static side hears it too, with the mirrored view.
    ASSERT_FALSE(slabLog.collisions.empty());
    EXPECT_EQ(slabLog.log.front(), "collisionEnter Ball");
    EXPECT_NEAR(slabLog.collisions.front().contacts.front().normal.y, -1.0f, 1e-3f);
    EXPECT_EQ(slabLog.collisions.front().rigidbody.get(), ball.getComponent<Rigidbody>());
    EXPECT_NEAR(slabLog.collisions.front().relativeVelocity.y, -7.0f, 0.4f);
    EXPECT_GT(ballLog.count("collisionStay Slab"), 10);  // resting contact keeps staying
}

TEST_F(PhysicsTest, StaticCollidersDoNotTalkToEachOther) {
    Object& a = box("A", {0, 0, 0}, {2, 2, 2});
    auto& log = a.addComponent<Recorder>();
    box("B", {0.5f, 0, 0}, {2, 2, 2});
    trigger("Zone", {0, 0, 0}, {3, 3, 3});
    physicsSteps(5);
    EXPECT_TRUE(log.log.empty());
}

TEST_F(PhysicsTest, TriggerEnterStayLeaveSequence) {
    Object& zone = trigger("Zone", {0, 5, 0}, {4, 2, 4});
    auto& zoneLog = zone.addComponent<Recorder>();
    Object& ball = sphere("Ball", {0, 9, 0}, 0.25f, 1);
    auto& ballLog = ball.addComponent<Recorder>();
    runFor(2);
    const std::vector<std::string> expectZone = {"triggerEnter Ball", "triggerStay Ball", "triggerExit Ball"};
    EXPECT_EQ(zoneLog.folded(), expectZone);
    const std::vector<std::string> expectBall = {"triggerEnter Zone", "triggerStay Zone", "triggerExit Zone"};
    EXPECT_EQ(ballLog.folded(), expectBall);
    // The ball falls through a 2 m volume at 5 to 7 m/s: several steps inside, one stay each.
    EXPECT_GE(zoneLog.count("triggerStay Ball"), 5);
    EXPECT_EQ(zoneLog.count("triggerEnter Ball"), 1);
    EXPECT_FALSE(ball.getComponent<Rigidbody>()->velocity().y > -5.0f);  // triggers never push
}

TEST_F(PhysicsTest, DeactivatingInsideATriggerSendsNoLeaveAndReenteringEntersAgain) {
    Object& zone = trigger("Zone", {0, 0, 0}, {4, 4, 4});
    auto& zoneLog = zone.addComponent<Recorder>();
    Object& ball = sphere("Ball", {0, 0, 0}, 0.5f, 1);
    ball.getComponent<Rigidbody>()->useGravity = false;
    physicsSteps(3);
    EXPECT_EQ(zoneLog.count("triggerEnter Ball"), 1);

    ball.setActive(false);
    physicsSteps(3);
    EXPECT_EQ(zoneLog.count("triggerExit Ball"), 0);
    size_t stays = zoneLog.log.size();
    physicsSteps(3);
    EXPECT_EQ(zoneLog.log.size(), stays);  // nothing about an inactive object

    ball.setActive(true);
    physicsSteps(2);
    EXPECT_EQ(zoneLog.count("triggerEnter Ball"), 2);

    ball.getComponent<SphereCollider>()->setEnabled(false);  // disabling the collider alone
    physicsSteps(3);
    EXPECT_EQ(zoneLog.count("triggerExit Ball"), 0);
}

TEST_F(PhysicsTest, ChildColliderOfACompoundReportsItsOwnObject) {
    Object& slab = box("Slab", {0, -0.5f, 0}, {10, 1, 10});
    auto& slabLog = slab.addComponent<Recorder>();
    Object& cart = world.createObject("Cart");
    cart.transform().setPosition({0, 2, 0});
    cart.addComponent<Rigidbody>().mass = 5;
    cart.addComponent<BoxCollider>().size = {1, 0.2f, 1};
    auto& cartLog = cart.addComponent<Recorder>();
    Object& leg = world.createObject("Leg", &cart.transform());
    leg.transform().setLocalPosition({0, -0.6f, 0});
    leg.addComponent<BoxCollider>().size = {0.2f, 1, 0.2f};
    auto& legLog = leg.addComponent<Recorder>();
    runFor(2);

    EXPECT_EQ(physics->bodyCount(), 1u);
    EXPECT_EQ(leg.getComponent<BoxCollider>()->attachedRigidbody(), cart.getComponent<Rigidbody>());
    // The leg stands on the slab: the cart rests with its leg's bottom at y = 0.
    EXPECT_NEAR(cart.transform().position().y, 1.1f, 0.05f);
    ASSERT_FALSE(slabLog.collisions.empty());
    EXPECT_EQ(slabLog.log.front(), "collisionEnter Leg");
    EXPECT_EQ(slabLog.collisions.front().rigidbody.get(), cart.getComponent<Rigidbody>());
    // The leg's object and its body's object both hear it; the cart's own box never touched.
    EXPECT_EQ(legLog.log.front(), "collisionEnter Slab");
    EXPECT_EQ(cartLog.log.front(), "collisionEnter Slab");
    EXPECT_EQ(cartLog.collisions.front().contacts.front().thisCollider.get(), leg.getComponent<BoxCollider>());
    EXPECT_EQ(slabLog.count("collisionEnter Cart"), 0);
}

TEST_F(PhysicsTest, CallbacksMayDisableDestroyAndCreateDuringDelivery) {
    Object& zone = trigger("Zone", {0, 0, 0}, {6, 2, 6});
    auto& zoneLog = zone.addComponent<Recorder>();
    std::vector<Object*> balls;
    for (int i = 0; i < 4; ++i) {
        balls.push_back(&sphere("Ball" + std::to_string(i), {float(i) - 1.5f, 0, 0}, 0.3f, 1));
        balls.back()->getComponent<Rigidbody>()->useGravity = false;
    }
    int spawned = 0;
    zoneLog.onMessage = [&](const std::string& kind, Collider* other) {
        if (kind != "triggerEnter") return;
        Object& o = other->object();
        if (o.name() == "Ball0") o.setActive(false);
        if (o.name() == "Ball1") world.destroy(o);
        if (o.name() == "Ball2") other->setEnabled(false);
        if (o.name() == "Ball3") {
            Object& n = sphere("Spawned" + std::to_string(spawned++), {0, 0, 2}, 0.3f, 1);
            n.getComponent<Rigidbody>()->useGravity = false;
        }
    };
    physicsSteps(4);
    EXPECT_EQ(zoneLog.count("triggerEnter Ball0"), 1);
    EXPECT_EQ(zoneLog.count("triggerStay Ball0"), 0);
    EXPECT_EQ(zoneLog.count("triggerEnter Ball1"), 1);
    EXPECT_EQ(zoneLog.count("triggerEnter Ball2"), 1);
    EXPECT_EQ(zoneLog.count("triggerExit Ball2"), 0);
    EXPECT_EQ(zoneLog.count("triggerEnter Spawned0"), 1);  // made in a callback, seen next step
    EXPECT_EQ(spawned, 1);
    EXPECT_GE(zoneLog.count("triggerStay Ball3"), 2);
    EXPECT_EQ(logs.count(LogLevel::Error), 0);
}

TEST_F(PhysicsTest, KinematicBodyInAStaticTriggerIsReported) {
    Object& zone = trigger("Waypoint", {0, 0, 5}, {2, 2, 2});
    auto& zoneLog = zone.addComponent<Recorder>();
    Object& walker = box("Walker", {0, 0, 0}, {1, 1, 1}, 1);
    walker.getComponent<Rigidbody>()->isKinematic = true;
    for (int i = 0; i < 50; ++i) {
        walker.transform().setPosition({0, 0, 0.2f * float(i)});
        physicsSteps(1);
    }
    EXPECT_EQ(zoneLog.count("triggerEnter Walker"), 1);
    EXPECT_EQ(zoneLog.count("triggerExit Walker"), 1);
}

TEST_F(PhysicsTest, IgnoredLayersPassThrough) {
    ground().setLayer(3);
    Object& ghost = box("Ghost", {0, 2, 0}, {1, 1, 1}, 1);
    ghost.setLayer(5);
    Physics::ignoreLayerCollision(world, 3, 5);
    runFor(1);
    EXPECT_LT(ghost.transform().position().y, -1.0f);
}

}  // namespace
}  // namespace ir::test

namespace ir::test {
namespace {

TEST_F(PhysicsTest, ABodyAsleepInsideATriggerStaysInside) {
    ground();
    Object& zone = trigger("Pad", {0, 1, 0}, {3, 2, 3});
    auto& zoneLog = zone.addComponent<Recorder>();
    Object& crate = box("Crate", {0, 0.6f, 0}, {1, 1, 1}, 1);
    runFor(4);
    ASSERT_TRUE(crate.getComponent<Rigidbody>()->isSleeping());
    size_t before = zoneLog.log.size();
    physicsSteps(10);
    EXPECT_EQ(zoneLog.log.size(), before + 10);  // one stay per step, asleep or not
    EXPECT_EQ(zoneLog.log.back(), "triggerStay Crate");
    EXPECT_EQ(zoneLog.count("triggerExit Crate"), 0);

    // A trigger switched on around a sleeping body still sees it enter.
    Object& late = trigger("Late", {0, 1, 0}, {2, 2, 2});
    auto& lateLog = late.addComponent<Recorder>();
    physicsSteps(2);
    EXPECT_EQ(lateLog.count("triggerEnter Crate"), 1);
}

}  // namespace
}  // namespace ir::test

namespace ir::test {
namespace {

class Thrower : public Behaviour {
    IR_COMPONENT(Thrower)
public:
    void onTriggerEnter(Collider&) override { throw MissingReference("referenced target was destroyed"); }
    static void reflect(Reflector<Thrower>&) {}
};

TEST_F(PhysicsTest, AThrowingCallbackIsLoggedAndTheOthersStillHear) {
    Object& zone = trigger("Zone", {0, 0, 0}, {4, 4, 4});
    zone.addComponent<Thrower>();
    auto& after = zone.addComponent<Recorder>();
    Object& ball = sphere("Ball", {0, 0, 0}, 0.5f, 1);
    ball.getComponent<Rigidbody>()->useGravity = false;
    physicsSteps(2);
    EXPECT_EQ(after.count("triggerEnter Ball"), 1);
    EXPECT_EQ(logs.count(LogLevel::Error, "OnTriggerEnter"), 1);
}

}  // namespace
}  // namespace ir::test

namespace ir::test {
namespace {

TEST_F(PhysicsTest, AListenerAddedLaterHearsTheContactsAlreadyGoingOn) {
    Object& floor = ground();
    Object& ball = sphere("Ball", {0, 0.5f, 0}, 0.5f, 1);
    physicsSteps(5);  // touching, with nobody listening
    auto& floorLog = floor.addComponent<Recorder>();
    physicsSteps(2);
    EXPECT_EQ(floorLog.count("collisionStay Ball"), 2);
    auto& ballLog = ball.addComponent<Recorder>();
    physicsSteps(1);
    EXPECT_EQ(ballLog.count("collisionStay Ground"), 1);
}

}  // namespace
}  // namespace ir::test

namespace ir::test {
namespace {

// Pairs nobody listens to are kept more cheaply than the others; a listener that turns up
// while such a pair touches hears it exactly as if it had been listening all along: stays,
// then one leave, and never an enter for a contact that was already going on.
TEST_F(PhysicsTest, AListenerAddedToAQuietContactHearsItStayAndLeave) {
    struct Case {
        const char* what;
        std::function<void(Object& ball)> change;  // done in the frame the listener comes
        std::vector<std::string> heard;            // the listener's log, repeats folded
    };
    const Case cases[] = {
        {"resting on", [](Object&) {}, {"collisionStay Ground"}},
        {"thrown up", [](Object& b) { b.getComponent<Rigidbody>()->setVelocity({0, 8, 0}); },
         {"collisionStay Ground", "collisionExit Ground"}},
        {"teleported away", [](Object& b) { b.transform().setPosition({0, 20, 0}); },
         {"collisionExit Ground"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        installPhysics(w);
        Object& floor = w.createObject("Ground");
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<BoxCollider>().size = {40, 1, 40};
        Object& ball = w.createObject("Ball");
        ball.transform().setPosition({0, 0.5f, 0});
        ball.addComponent<SphereCollider>().radius = 0.5f;
        ball.addComponent<Rigidbody>();
        w.runFrames(5, 0.02);  // touching, nobody listening
        auto& heard = ball.addComponent<Recorder>();
        c.change(ball);
        w.runFrames(30, 0.02);
        EXPECT_EQ(heard.folded(), c.heard);
    }
}

}  // namespace
}  // namespace ir::test
