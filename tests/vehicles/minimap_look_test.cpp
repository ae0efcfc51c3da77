// The minimap's markers (hidden ones are not shown; placement turns with the target) and the
// look input and cursor layer.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/vehicles/look_input.h"
#include "platform/vehicles/minimap.h"
#include "platform/vehicles/register.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

// Builds a live world with a minimap and markers, or a look input and cursor component, changes
// them and reads the results back. Marker lists come straight from visibleMarkers(), while the
// map's camera and the look values are read after step() has run a frame. The closing test looks
// the vehicle components up by name in the class registry.
class MinimapTest : public WorldTest {
protected:
    MinimapTest() { registerVehiclesClasses(); }
    MinimapMarker& marker(const char* name, glm::vec3 at) {
        auto& o = world.createObject(name);
        o.transform().setPosition(at);
        return o.addComponent<MinimapMarker>();
    }
    Minimap& map(Object& target) {
        auto& m = world.createObject("miniMap").addComponent<Minimap>();
        m.target = &target;
        return m;
    }
    // Matches a blip to its marker by address. The result points into the caller's vector, so that
    // vector has to outlive any use of the blip; calls that pass a fresh list only compare the
    // result with null.
    static const MinimapBlip* find(const std::vector<MinimapBlip>& blips, const MinimapMarker& m) {
        for (auto& b : blips)
            if (b.marker.get() == &m) return &b;
        return nullptr;
    }
};

TEST_F(MinimapTest, HiddenAndInactiveMarkersAreNotShown) {
    auto& player = world.createObject("player");
    auto& m = map(player);
    auto& a = marker("objective", {0, 0, 30});
    auto& b = marker("enemy", {10, 0, 0});
    auto& c = marker("ring", {-10, 0, 0});
    EXPECT_EQ(m.visibleMarkers().size(), 3u);
    // Two separate ways to disappear: the marker's own hidden state and an inactive owner object.
    // Only "objective" is left of the three.
    b.Hide();
    c.object().setActive(false);
    auto blips = m.visibleMarkers();
    EXPECT_EQ(blips.size(), 1u);
    EXPECT_NE(find(blips, a), nullptr);
    EXPECT_EQ(find(blips, b), nullptr);
    // Goes by method name through the owner object, so this covers the message route as well as
    // the effect of Show.
    b.object().sendMessage("Show");
    EXPECT_NE(find(m.visibleMarkers(), b), nullptr);
    m.target.reset();
    EXPECT_TRUE(m.visibleMarkers().empty()) << "no target, no map";
}

TEST_F(MinimapTest, MarkersArePlacedAroundTheTargetAndTurnWithIt) {
    auto& player = world.createObject("player");
    player.transform().setPosition({100, 0, 100});
    auto& m = map(player);
    // The map's edge lies at 1, half the view size from the centre, so a marker 25 m away lands at
    // 25 / 50 = 0.5.
    m.viewSize = 100;
    auto& ahead = marker("ahead", {100, 0, 125});  // 25 m along +z
    auto& east = marker("east", {125, 0, 100});    // 25 m along +x
    // 300 m ahead would be 300 / 50 = 6, far outside the map, which makes this the marker for the
    // edge rules.
    auto& far = marker("far", {100, 0, 400});
    struct Case {
        float yaw;
        glm::vec2 ahead, east;
    };
    const Case cases[] = {
        {0, {0, 0.5f}, {0.5f, 0}},
        {90, {-0.5f, 0}, {0, 0.5f}},  // facing +x: east is straight up, +z is to the left
    };
    for (auto& k : cases) {
        // No frame is run after the turn, so the new placement must come from the target's
        // transform at the moment of the call.
        player.transform().setEulerAngles({0, k.yaw, 0});
        auto blips = m.visibleMarkers();
        const MinimapBlip* a = find(blips, ahead);
        const MinimapBlip* e = find(blips, east);
        ASSERT_TRUE(a && e);
        EXPECT_NEAR(a->position.x, k.ahead.x, 1e-4) << k.yaw;
        EXPECT_NEAR(a->position.y, k.ahead.y, 1e-4) << k.yaw;
        EXPECT_NEAR(e->position.x, k.east.x, 1e-4) << k.yaw;
        EXPECT_NEAR(e->position.y, k.east.y, 1e-4) << k.yaw;
        const MinimapBlip* f = find(blips, far);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->clamped);
        // The edge that is hit depends on the heading: the top at yaw 0, the left side at yaw 90.
        // Taking the larger coordinate covers both.
        EXPECT_NEAR(std::max(std::abs(f->position.x), std::abs(f->position.y)), 1, 1e-4);
    }
    step();  // the map's camera sits above the target, looking down, its up along the heading
    EXPECT_NEAR(glm::distance(m.transform().position(), glm::vec3(100, m.viewHeight, 100)), 0, 1e-3);
    EXPECT_NEAR(m.transform().forward().y, -1, 1e-4);
    // The player still has the 90 degree yaw of the last case, so the heading, and with it the
    // camera's up, is +x.
    EXPECT_NEAR(glm::distance(m.transform().up(), glm::vec3(1, 0, 0)), 0, 1e-3);
    // Without clamping, a marker beyond the edge is dropped from the list instead of being pinned
    // to the border.
    m.clampToEdge = false;
    EXPECT_EQ(find(m.visibleMarkers(), far), nullptr);
    m.SetTarget(&far.object());
    EXPECT_EQ(m.viewCenter(), far.transform().position());
}

// Cursor lock and visibility are static state that outlives a test's world, so they are reset both
// before and after each test.
class LookInputTest : public WorldTest {
protected:
    LookInputTest() {
        registerVehiclesClasses();
        Cursor::setLocked(false);
        Cursor::setVisible(true);
    }
    ~LookInputTest() override {
        Cursor::setLocked(false);
        Cursor::setVisible(true);
    }
};

TEST_F(LookInputTest, ReadsTheLookAxesAndTheMouseOnlyWhileLocked) {
    auto& li = world.createObject("cam").addComponent<LookInput>();
    li.sensitivity = 2;
    li.mouseSensitivity = 0.5f;
    input(world).setAxis("Mouse X", 0.75f);
    input(world).setAxis("Mouse Y", -0.5f);
    // The cursor is still unlocked, so this motion must not count: the results are the axes alone,
    // 0.75 * 2 = 1.5 and -0.5 * 2 = -1.
    input(world).addMouseDelta({10, 4});
    step();
    EXPECT_FLOAT_EQ(li.horizontal(), 1.5f);
    EXPECT_FLOAT_EQ(li.vertical(), -1);
    Cursor::setLocked(true);
    // Mouse motion has its own factor and is added to the axes: 10 * 0.5 = 5 and 4 * 0.5 = 2. The
    // motion from the unlocked frame must not turn up late.
    input(world).addMouseDelta({10, 4});
    step();
    EXPECT_FLOAT_EQ(li.horizontal(), 1.5f + 5);
    EXPECT_FLOAT_EQ(li.vertical(), -1 + 2);
    li.invertY = true;
    step();  // mouse motion is per frame: gone in the next one
    EXPECT_FLOAT_EQ(li.horizontal(), 1.5f);
    EXPECT_FLOAT_EQ(li.vertical(), 1);
    // Scaled, this would give 0.02; the dead zone makes it exactly zero, hence the exact
    // comparison.
    input(world).setAxis("Mouse X", 0.01f);  // under the dead zone
    step();
    EXPECT_EQ(li.horizontal(), 0);
}

TEST_F(LookInputTest, TouchCursorSetsLockAndVisibility) {
    auto& tc = world.createObject("cursor").addComponent<TouchCursor>();
    // Both values are the opposite of what the fixture sets, so the checks can't pass unless the
    // component acts.
    tc.lockOnStart = true;
    tc.visibleOnStart = false;
    step();
    EXPECT_TRUE(Cursor::locked());
    EXPECT_FALSE(Cursor::visible());
    tc.object().sendMessage("Unlock");
    tc.object().sendMessage("Show");
    EXPECT_FALSE(tc.locked());
    EXPECT_TRUE(tc.visible());
}

TEST(VehicleClasses, EveryComponentIsNameableWithItsFieldsAndMethods) {
    registerVehiclesClasses();
    struct Case {
        const char* cls;
        std::vector<const char*> fields, methods;
    };
    const Case cases[] = {
        {"CarController", {"controlEnabled", "wheels", "topSpeed"}, {}},
        {"CarCameraRig", {"target", "distance", "height"}, {"Retarget", "SetTarget"}},
        {"AeroplaneController", {"body", "wheels", "stallSpeed"}, {"SetThrottle"}},
        {"AeroplaneUserControl", {"invertPitch"}, {"SetThrottle"}},
        {"AeroplaneAudio", {"engineSource", "windSource"}, {}},
        {"ThirdPersonCharacter", {"walkSpeed"}, {}},
        {"ThirdPersonUserControl", {"cameraTransform", "horizontalInput"}, {}},
        {"FollowCamera", {"target", "distance", "height", "damping"}, {"SetTarget"}},
        {"AutoCameraRig", {"target"}, {"SetTarget"}},
        {"Minimap", {"target"}, {"SetTarget"}},
        {"MinimapMarker", {"hidden"}, {"Hide", "Show"}},
        {"LookInput", {"sensitivity"}, {}},
        {"TouchCursor", {"lockOnStart"}, {"Lock", "Unlock", "Show", "Hide"}},
    };
    for (const auto& k : cases) {
        const ClassInfo* ci = findClass(k.cls);
        // The pointer is dereferenced below, so a missing class ends the test here, while missing
        // fields and methods are all reported.
        ASSERT_NE(ci, nullptr) << k.cls;
        EXPECT_TRUE(ci->isBehaviour) << k.cls;
        for (auto* f : k.fields) EXPECT_NE(ci->findField(f), nullptr) << k.cls << "." << f;
        for (auto* m : k.methods) EXPECT_NE(ci->findMethod(m), nullptr) << k.cls << "." << m;
    }
}

}  // namespace
}  // namespace ir::test
