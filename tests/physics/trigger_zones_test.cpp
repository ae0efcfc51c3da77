// Trigger volumes on no body live in a grid of their own: the grid against a plain scan of the
// same boxes, and the messages a volume hears as things cross cells, move, grow, leave,
// teleport or get destroyed in a callback.
#include <random>

#include "platform/physics/zone_grid.h"
#include "tests/physics/physics_fixture.h"

namespace ir::test {
namespace {

using detail::Box;
using detail::ZoneGrid;

// Every query visits each overlapping entry once and nothing else, whatever the mix of sizes,
// after moves and removals, and across the re-binning that follows the count doubling.
TEST(ZoneGridTest, QueriesMatchAScanOfEveryBox) {
    struct Layout {
        const char* name;
        int count;
        float small, large;  // extents of most boxes, and of every tenth
    };
    const Layout layouts[] = {{"uniform small", 300, 1, 1}, {"small with huge", 300, 0.5f, 400},
                              {"one box", 1, 2, 2}, {"wide spread", 200, 3, 30}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> at(-200, 200), unit(0, 1);
        auto randomBox = [&](int i) {
            glm::vec3 c(at(rng), at(rng) * 0.1f, at(rng));
            glm::vec3 e = glm::vec3(0.2f + unit(rng), 0.2f + unit(rng), 0.2f + unit(rng)) *
                          (i % 10 == 0 ? l.large : l.small);
            return Box{c - e, c + e};
        };
        ZoneGrid grid;
        std::vector<Box> boxes;
        std::vector<bool> live;
        std::vector<uint32_t> slots;
        for (int i = 0; i < l.count; ++i) {
            boxes.push_back(randomBox(i));
            live.push_back(true);
            slots.push_back(grid.add(boxes.back(), &boxes));  // any non-null user
        }
        // Move a third, remove a fifth (their slots come back to new boxes).
        for (int i = 0; i < l.count; i += 3) grid.move(slots[size_t(i)], boxes[size_t(i)] = randomBox(i));
        for (int i = 1; i < l.count; i += 5) grid.remove(slots[size_t(i)]), live[size_t(i)] = false;
        EXPECT_EQ(grid.size(), size_t(std::count(live.begin(), live.end(), true)));
        for (int q = 0; q < 200; ++q) {
            Box probe = randomBox(q % 7 == 0 ? 0 : 1);
            std::vector<uint32_t> want, got;
            for (size_t i = 0; i < boxes.size(); ++i)
                if (live[i] && boxes[i].overlaps(probe)) want.push_back(slots[i]);
            grid.query(probe, [&](uint32_t slot, void*) { got.push_back(slot); });
            std::sort(want.begin(), want.end());
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got, want) << "query " << q;
        }
    }
}

// One volume's messages along a scripted run: a kinematic ball (or a cart with an offset leg)
// and the volume, changed before given steps.
struct ZoneCase {
    const char* name;
    glm::vec3 zoneAt, zoneSize;
    glm::vec3 ballAt;
    float ballSpeed;  // metres per step along x
    bool padCells;    // many small volumes far away: cells much smaller than the volume
    std::function<void(PhysicsTest&, Object& zone, Object& ball, int step)> before;
    std::function<void(World&, Object& zone, Object& ball, const std::string& kind)> onMessage;
    int steps;
    std::vector<std::string> heard;  // the volume's log, repeats folded
};

class TriggerZoneCase : public PhysicsTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(TriggerZoneCase, HearsWhatCrossesIt) {
    const ZoneCase& c = GetParam();
    if (c.padCells)
        for (int i = 0; i < 40; ++i) trigger("Pad" + std::to_string(i), {300.0f + float(i) * 3, 0, 0}, {0.5f, 0.5f, 0.5f});
    Object& zone = trigger("Zone", c.zoneAt, c.zoneSize);
    auto& log = zone.addComponent<Recorder>();
    Object& ball = sphere("Ball", c.ballAt, 0.25f, 1);
    ball.getComponent<Rigidbody>()->isKinematic = true;
    std::vector<std::string> heardBeforeGone;
    if (c.onMessage)
        log.onMessage = [&](const std::string& kind, Collider* other) {
            heardBeforeGone.push_back(kind + " " + other->object().name());
            c.onMessage(world, zone, ball, kind);
        };
    Handle<Object> zoneLeft = &zone, ballLeft = &ball;  // a callback may destroy either
    for (int i = 0; i < c.steps; ++i) {
        if (!zoneLeft.get()) break;
        if (c.before && ballLeft.get()) c.before(*this, zone, ball, i);
        if (c.ballSpeed != 0 && ballLeft.get())
            ball.transform().setPosition(c.ballAt + glm::vec3(c.ballSpeed * float(i), 0, 0));
        physicsSteps(1);
    }
    if (!zoneLeft.get()) {  // its recorder went with it: what it heard was checked in the callback
        EXPECT_EQ(heardBeforeGone, c.heard);
        return;
    }
    EXPECT_EQ(log.folded(), c.heard);
    EXPECT_EQ(logs.count(LogLevel::Error), 0);
}

const std::vector<std::string> kThrough = {"triggerEnter Ball", "triggerStay Ball", "triggerExit Ball"};
const std::vector<std::string> kInside = {"triggerEnter Ball", "triggerStay Ball"};

INSTANTIATE_TEST_SUITE_P(
    Zones, TriggerZoneCase,
    ::testing::Values(
        ZoneCase{"WalksThroughAcrossManyCells", {0, 0, 0}, {4, 2, 2}, {-5, 0, 0}, 0.2f, true, {}, {}, 50, kThrough},
        ZoneCase{"StaysInAVolumeFarLargerThanItsCells", {0, 0, 0}, {200, 4, 200}, {-5, 0, 0}, 0.2f, true, {}, {}, 50,
                 kInside},
        ZoneCase{"VolumeMovedOntoAStillBallThenAway", {50, 0, 0}, {2, 2, 2}, {0, 0, 0}, 0, true,
                 [](PhysicsTest&, Object& zone, Object&, int step) {
                     if (step == 5) zone.transform().setPosition({0, 0, 0});
                     if (step == 15) zone.transform().setPosition({-50, 0, 0});
                 },
                 {}, 25, kThrough},
        ZoneCase{"VolumeGrownAroundAStillBall", {3, 0, 0}, {1, 1, 1}, {0, 0, 0}, 0, false,
                 [](PhysicsTest&, Object& zone, Object&, int step) {
                     if (step == 5) zone.getComponent<BoxCollider>()->size = {8, 8, 8};
                 },
                 {}, 15, kInside},
        ZoneCase{"VolumeSwitchedOffAndOnAroundTheBall", {0, 0, 0}, {2, 2, 2}, {0, 0, 0}, 0, true,
                 [](PhysicsTest&, Object& zone, Object&, int step) {
                     if (step == 5) zone.getComponent<BoxCollider>()->setEnabled(false);  // no leave message
                     if (step == 10) zone.getComponent<BoxCollider>()->setEnabled(true);
                 },
                 {}, 15, {"triggerEnter Ball", "triggerStay Ball", "triggerEnter Ball", "triggerStay Ball"}},
        ZoneCase{"BallTeleportedInAndOut", {0, 0, 0}, {2, 2, 2}, {-40, 0, 0}, 0, true,
                 [](PhysicsTest&, Object&, Object& ball, int step) {
                     if (step == 5) ball.transform().setPosition({0, 0, 0});
                     if (step == 10) ball.transform().setPosition({40, 0, 0});
                 },
                 {}, 15, kThrough},
        ZoneCase{"VolumeDestroyedByItsOwnEnter", {0, 0, 0}, {2, 2, 2}, {-3, 0, 0}, 0.2f, false, {},
                 [](World& w, Object& zone, Object&, const std::string&) { w.destroy(zone); }, 30,
                 {"triggerEnter Ball"}},
        ZoneCase{"BallDestroyedByTheEnter", {0, 0, 0}, {2, 2, 2}, {-3, 0, 0}, 0.2f, true, {},
                 [](World& w, Object&, Object& ball, const std::string&) { w.destroy(ball); }, 30,
                 {"triggerEnter Ball"}}),
    [](const ::testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.name); });

// One collider of a body with two (a compound inside) is reported as itself, with the body's
// object hearing it too, and the volume keeps it while the body sleeps inside.
TEST_F(PhysicsTest, AnOffsetColliderOfABodyEntersAsItself) {
    ground();
    Object& zone = trigger("Pad", {0, 1, 0}, {3, 2, 3});
    auto& zoneLog = zone.addComponent<Recorder>();
    Object& cart = world.createObject("Cart");
    cart.transform().setPosition({0, 3, 0});
    cart.addComponent<Rigidbody>().freezeRotation = true;
    auto& mast = cart.addComponent<BoxCollider>();  // high above the pad, never in it
    mast.size = {0.3f, 0.3f, 0.3f};
    mast.center = {0, 2.5f, 0};
    auto& cartLog = cart.addComponent<Recorder>();
    Object& leg = world.createObject("Leg", &cart.transform());
    leg.transform().setLocalPosition({0.4f, -0.5f, 0});
    leg.addComponent<BoxCollider>().size = {0.5f, 1, 0.5f};
    runFor(4);
    ASSERT_TRUE(cart.getComponent<Rigidbody>()->isSleeping());
    EXPECT_EQ(zoneLog.folded(), (std::vector<std::string>{"triggerEnter Leg", "triggerStay Leg"}));
    EXPECT_EQ(cartLog.count("triggerEnter Pad"), 1);
    size_t before = zoneLog.log.size();
    physicsSteps(5);
    EXPECT_EQ(zoneLog.log.size(), before + 5);
}

}  // namespace
}  // namespace ir::test

namespace ir::test {
namespace {

// A box corner a centimetre into a box volume is inside, as Bullet's box test has it; a distance
// test on margin-rounded corners would keep it out until the next step.
TEST_F(PhysicsTest, ABoxCornerJustInsideAVolumeEnters) {
    Object& zone = trigger("Zone", {0, 0, 0}, {2, 2, 2});
    auto& zoneLog = zone.addComponent<Recorder>();
    struct Placement {
        float depth;  // how far the corner reaches past the volume's face
        bool inside;
    };
    for (Placement p : {Placement{0.01f, true}, Placement{-0.01f, false}}) {
        SCOPED_TRACE(p.depth);
        zoneLog.log.clear();
        Object& cart = world.createObject("Cart");
        cart.transform().setPosition({1 + std::sqrt(0.5f) - p.depth, 0, 0});
        cart.transform().setRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
        cart.addComponent<Rigidbody>().isKinematic = true;
        Object& crate = world.createObject("Crate", &cart.transform());
        crate.addComponent<BoxCollider>().size = {1, 1, 1};
        Object& ballast = world.createObject("Ballast", &cart.transform());  // two solids: a compound
        ballast.transform().setLocalPosition({2, 0, 2});
        ballast.addComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        physicsSteps(1);
        EXPECT_EQ(zoneLog.count("triggerEnter Crate"), p.inside ? 1 : 0);
        world.destroy(cart);
        physicsSteps(1);
    }
}

}  // namespace
}  // namespace ir::test

namespace ir::test {
namespace {

// A kinematic body whose collider is a triangle mesh goes through a volume on the general
// contact test (no distance test for meshes): in once, out once.
TEST_F(PhysicsTest, AKinematicMeshBodyCrossesAVolume) {
    Object& zone = trigger("Zone", {0, 0, 0}, {2, 2, 2});
    auto& zoneLog = zone.addComponent<Recorder>();
    Object& ramp = world.createObject("Ramp");
    ramp.addComponent<Rigidbody>().isKinematic = true;
    ramp.addComponent<MeshCollider>().setProceduralShape("box");
    for (int i = 0; i < 40; ++i) {
        ramp.transform().setPosition({-4 + 0.2f * float(i), 0, 0});
        physicsSteps(1);
    }
    const std::vector<std::string> through = {"triggerEnter Ramp", "triggerStay Ramp", "triggerExit Ramp"};
    EXPECT_EQ(zoneLog.folded(), through);
}

}  // namespace
}  // namespace ir::test
