// The HUD's guidance: where the objective arrow sits and points for objectives around the
// camera, the distance text, the shapes it is drawn with, and minimap symbols that keep their
// size on screen at any zoom.
#include <gtest/gtest.h>

#include "platform/render/register.h"
#include "platform/render/render.h"
#include "platform/ui/layout.h"
#include "platform/ui/register.h"
#include "platform/ui/translations.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicles/minimap.h"
#include "platform/vehicles/register.h"
#include "screens/hud_shape.h"
#include "screens/minimap_icons.h"
#include "screens/objective_arrow.h"
#include "screens/register.h"
#include "tests/support/world_fixture.h"

namespace {
using namespace ir;
using screens::HudShape;

class Hud : public test::WorldTest {
protected:
    Hud() {
        registerRenderClasses();
        registerUiClasses();
        registerVehiclesClasses();
        registerScreensClasses();
        installUi(world).setScreenSize({1280, 720});
        Object& cam = world.createObject("Camera");
        camera = &cam.addComponent<Camera>();  // at the origin, looking along +z
    }
    screens::EdgePointer towards(glm::vec3 p) {
        return screens::pointTowards(*camera, {1280, 720}, UiRect{{0, 0}, {1280, 720}}, p, 70);
    }
    Camera* camera = nullptr;
};

TEST_F(Hud, ArrowSitsOnTheEdgeTowardsAnObjectiveOffScreenAndPointsDownForOneBehind) {
    struct Case {
        const char* name;
        glm::vec3 at;
        glm::vec2 expectAt;   // pixels; a negative coordinate: not checked
        float expectTurn;     // degrees clockwise from up
    } cases[] = {
        {"behind", {0, 0, -50}, {640, 70}, 180},
        {"far right", {200, 0, 10}, {1210, -1}, 90},
        {"far left", {-200, 0, 10}, {70, -1}, -90},
        {"high above", {0, 300, 10}, {640, 650}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const screens::EdgePointer p = towards(k.at);
        EXPECT_FALSE(p.onScreen);
        EXPECT_NEAR(p.rotation, k.expectTurn, 1);
        if (k.expectAt.x >= 0) {
            EXPECT_NEAR(p.position.x, k.expectAt.x, 1);
        }
        if (k.expectAt.y >= 0) {
            EXPECT_NEAR(p.position.y, k.expectAt.y, 1);
        }
    }
    // Behind and to the left: on the lower half, pointing down and to the left.
    const screens::EdgePointer back = towards({-30, 0, -40});
    EXPECT_FALSE(back.onScreen);
    EXPECT_LT(back.position.x, 640);
    EXPECT_GT(back.rotation < 0 ? back.rotation + 360 : back.rotation, 180);
    EXPECT_LT(back.rotation < 0 ? back.rotation + 360 : back.rotation, 270);
}

// A phone held sideways: a notch on the left, rounded corners, a home bar at the bottom. The
// arrow keeps the margin from the safe area's edge on every side, and an objective the camera
// sees under the notch gets the arrow, not the marker.
TEST_F(Hud, TheArrowStaysInsideAnAsymmetricSafeArea) {
    const glm::ivec2 screen{2400, 1080};
    const UiRect safe{{132, 63}, {2400 - 44, 1080 - 20}};  // insets left 132, top 20, right 44, bottom 63
    const float margin = 70;
    struct Case {
        const char* name;
        glm::vec3 at;
        int side;  // the side it must touch: 0 left, 1 bottom, 2 right, 3 top
    } cases[] = {
        {"left", {-400, 0, 10}, 0},      {"right", {400, 0, 10}, 2},      {"above", {0, 400, 10}, 3},
        {"behind", {0, 0, -50}, 1},      {"below", {0, -400, 10}, 1},     {"behind left", {-60, 0, -20}, 0},
        {"up and right", {500, 100, 10}, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const screens::EdgePointer p = screens::pointTowards(*camera, screen, safe, k.at, margin);
        ASSERT_FALSE(p.onScreen);
        EXPECT_GE(p.position.x, safe.min.x + margin - 0.5f);
        EXPECT_LE(p.position.x, safe.max.x - margin + 0.5f);
        EXPECT_GE(p.position.y, safe.min.y + margin - 0.5f);
        EXPECT_LE(p.position.y, safe.max.y - margin + 0.5f);
        const float edge[] = {safe.min.x + margin, safe.min.y + margin, safe.max.x - margin, safe.max.y - margin};
        EXPECT_NEAR(k.side % 2 == 0 ? p.position.x : p.position.y, edge[k.side], 0.5f);
    }
    // Seen by the camera but under the notch: the arrow at the left edge.
    const float aspect = 2400.0f / 1080.0f, halfWidth = std::tan(glm::radians(camera->fieldOfView * 0.5f)) * aspect;
    const screens::EdgePointer notch = screens::pointTowards(*camera, screen, safe, {-0.95f * halfWidth * 10, 0, 10}, margin);
    EXPECT_FALSE(notch.onScreen);
    EXPECT_NEAR(notch.position.x, safe.min.x + margin, 0.5f);
    EXPECT_TRUE(screens::pointTowards(*camera, screen, safe, {0, 0, 10}, margin).onScreen);
}

TEST_F(Hud, AnObjectiveAheadIsOnScreenWhereTheCameraSeesIt) {
    EXPECT_TRUE(towards({0, 0, 40}).onScreen);
    EXPECT_NEAR(towards({0, 0, 40}).position.x, 640, 0.5f);
    EXPECT_NEAR(towards({0, 0, 40}).position.y, 360, 0.5f);
    const screens::EdgePointer right = towards({5, 0, 40});
    EXPECT_TRUE(right.onScreen);
    EXPECT_GT(right.position.x, 700);
    // Turning the camera round puts the same point behind it.
    camera->transform().setEulerAngles({0, 180, 0});
    EXPECT_FALSE(towards({0, 0, 40}).onScreen);
    EXPECT_NEAR(towards({0, 0, 40}).rotation, 180, 1);
}

TEST_F(Hud, DistanceReadsInMetresThenKilometres) {
    std::string error;
    ASSERT_TRUE(translations().loadText(R"({"languages": ["zh", "en"], "texts": {
        "hud.metres": {"zh": "{0} 米", "en": "{0} m"}, "hud.kilometres": {"zh": "{0} 公里", "en": "{0} km"}}})",
                                        error)) << error;
    translations().setLanguage("en");
    EXPECT_EQ(screens::distanceText(84.6f), "85 m");
    EXPECT_EQ(screens::distanceText(1234), "1.2 km");
    translations().setLanguage("zh");
    EXPECT_EQ(screens::distanceText(84.6f), "85 米");
}

TEST_F(Hud, ShapesTurnAboutTheirMiddleAndTheRingLightsItsShare) {
    Object& o = world.createObject("Shape");
    auto& s = o.addComponent<HudShape>();
    const UiRect r{{90, 90}, {110, 110}};
    s.shape = HudShape::Shape::Triangle;
    EXPECT_NEAR(s.quads(r)[0][2].y, 110, 1e-3) << "the tip points up";
    s.rotation = 90;
    EXPECT_NEAR(s.quads(r)[0][2].x, 110, 1e-3) << "turned clockwise, the tip points right";
    EXPECT_NEAR(s.quads(r)[0][2].y, 100, 1e-3);
    s.rotation = 180;
    EXPECT_NEAR(s.quads(r)[0][2].y, 90, 1e-3);

    s.shape = HudShape::Shape::Ring;
    s.rotation = 0;
    s.unlitColor = {0, 0, 0, 0};
    for (float fill : {0.0f, 0.25f, 0.5f, 1.0f}) {
        s.fill = fill;
        UiCanvasBatch batch;
        s.populate(batch, r, 1, MonospaceMeasurer());
        EXPECT_EQ(batch.items.size(), size_t(fill * 40)) << fill;
        for (auto& item : batch.items) EXPECT_TRUE(item.quad.cornered);
    }
    s.fill = 0.25f;  // the first quarter lies clockwise from the top: to the upper right
    UiCanvasBatch batch;
    s.populate(batch, r, 1, MonospaceMeasurer());
    for (auto& item : batch.items) {
        EXPECT_GE(item.quad.rect.min.x, 99.99f);
        EXPECT_GE(item.quad.rect.min.y, 99.99f);
    }
}

TEST_F(Hud, MinimapSymbolsKeepTheirSizeOnScreenAtAnyZoom) {
    Object& canvas = world.createObject("HUD");
    canvas.addComponent<RectTransform>();
    canvas.addComponent<Canvas>();
    Object& mapObject = world.createObject("Minimap");
    auto& map = mapObject.addComponent<Minimap>();
    Object& player = world.createObject("Player");
    player.addComponent<MinimapMarker>().icon = "arrow";
    map.target = &player;
    Object& enemy = world.createObject("Enemy");
    enemy.transform().setPosition({0, 0, 30});  // 30 m ahead
    enemy.addComponent<MinimapMarker>().color = {1, 0.2f, 0.2f, 1};
    Object& holder = world.createObject("Icons", &canvas.transform());
    holder.addComponent<RectTransform>().stretchToParent();
    auto& icons = holder.addComponent<screens::MinimapIcons>();
    icons.minimap = &mapObject;
    icons.icons = &holder;
    for (int i = 0; i < 3; ++i) {
        Object& icon = world.createObject("Icon", &holder.transform());
        icon.addComponent<RectTransform>();
        icon.addComponent<HudShape>();
    }
    const UiRect rect = icons.mapRect();
    auto iconOf = [&](int i) -> Object& { return holder.transform().children()[i]->object(); };
    float enemySizes[2], enemyRise[2];
    const float zooms[] = {150, 600};
    for (int z = 0; z < 2; ++z) {
        map.viewSize = zooms[z];
        step();
        ASSERT_TRUE(iconOf(0).activeSelf());
        ASSERT_TRUE(iconOf(1).activeSelf());
        EXPECT_FALSE(iconOf(2).activeSelf()) << "unused symbols are hidden";
        // The enemy first, the player's arrow last (drawn on top), in the map's middle.
        const UiRect e = iconOf(0).getComponent<HudShape>()->screenRect();
        const UiRect p = iconOf(1).getComponent<HudShape>()->screenRect();
        EXPECT_NEAR(p.center().x, rect.center().x, 0.5f);
        EXPECT_NEAR(p.center().y, rect.center().y, 0.5f);
        EXPECT_EQ(iconOf(1).getComponent<HudShape>()->shape, HudShape::Shape::Triangle);
        enemySizes[z] = e.size().x;
        enemyRise[z] = e.center().y - rect.center().y;
        EXPECT_GT(enemyRise[z], 0) << "ahead is up the map";
    }
    EXPECT_NEAR(enemySizes[0], enemySizes[1], 1e-3) << "the same size on screen zoomed in or out";
    EXPECT_GT(enemySizes[0], 10);
    EXPECT_NEAR(enemyRise[0], enemyRise[1] * 4, 1) << "zoomed out four times, the enemy is four times nearer the middle";
}

}  // namespace
