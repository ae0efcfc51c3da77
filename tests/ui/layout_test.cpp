// Layout: anchors, pivot, size and position place rectangles in their parent; canvases scale
// with the screen from their reference resolution; scale and safe areas; world-space canvases.
#include "tests/ui/ui_fixture.h"

namespace ir::test {
namespace {

// Compares with a small tolerance, because anchors and scales go through float arithmetic.
void expectRect(const UiRect& r, glm::vec2 min, glm::vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

TEST_F(UiTest, AnchorsPivotSizeAndPositionPlaceTheRectangle) {
    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot, pos, size;
        glm::vec2 min, max;  // inside a parent at (100, 100)-(500, 300)
    };
    // In the stretched case the anchors span the parent's full 400 by 200, and the negative size
    // takes 20 and 40 off. That leaves 380 by 160 around the centre (300, 200), so (110, 120) to
    // (490, 280). With equal anchors the size is the rectangle's own.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {250, 175}, {350, 225}},
        {"top-right corner, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {390, 240}, {490, 290}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {110, 120}, {490, 280}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 30}, {100, 105}, {500, 135}},
        {"left half moved", {0, 0}, {0.5f, 1}, {0, 0}, {10, 0}, {0, 0}, {110, 100}, {310, 300}},
    };
    Object& canvas = makeCanvas();
    Object& parent = makeRect(canvas, "Parent", {100, 100}, {400, 200});
    Object& child = world.createObject("Child", &parent.transform());
    auto& rt = child.addComponent<RectTransform>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.pos;
        rt.sizeDelta = c.size;
        // Read straight after the fields change, with no frame between: the rectangle must follow
        // its current values.
        expectRect(rt.screenRect(), c.min, c.max);
    }
}

TEST_F(UiTest, CanvasScalesWithTheScreenFromItsReferenceResolution) {
    struct Case {
        glm::vec2 screen;
        float match;
        float scale;
    };
    // At 2560 by 720 the width ratio is 2 and the height ratio 1. A match of 0.5 averages their
    // logarithms, which gives the square root of 2 and not 1.5.
    const Case cases[] = {
        {{1280, 720}, 0.5f, 1},
        {{2560, 1440}, 0.5f, 2},
        {{2560, 720}, 0, 2},     // follows the width
        {{2560, 720}, 1, 1},     // follows the height
        {{2560, 720}, 0.5f, std::sqrt(2.0f)},  // log-blended
    };
    Object& o = world.createObject("Canvas");
    auto& canvas = o.addComponent<Canvas>();
    canvas.referenceResolution = {1280, 720};
    Object& panel = world.createObject("Panel", &o.transform());
    auto& rt = panel.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {1, 0};
    rt.pivot = {1, 0};
    rt.sizeDelta = {100, 100};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.x);
        canvas.matchWidthOrHeight = c.match;
        // The canvas must take up the new size at once, as no frame runs before the checks.
        sys.setScreenSize(c.screen);
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);
        // Anchored bottom-right: it stays in the corner and grows with the scale.
        expectRect(rt.screenRect(), {c.screen.x - 100 * c.scale, 0}, {c.screen.x, 100 * c.scale});
    }
}

TEST_F(UiTest, LocalScaleScalesARectangleAboutItsPivotAndItsChildren) {
    Object& canvas = makeCanvas();
    Object& panel = makeRect(canvas, "Panel", {100, 100}, {200, 100});
    panel.getComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    // With the pivot in the middle, the position names the centre; this keeps the panel where
    // makeRect() put it.
    panel.getComponent<RectTransform>()->anchoredPosition = {200, 150};  // centre
    panel.transform().setLocalScale({2, 2, 1});
    // The size doubles from 200 by 100 to 400 by 200 around (200, 150), which stays in place.
    expectRect(screenRectOf(panel), {0, 50}, {400, 250});
    Object& child = makeRect(panel, "Child", {10, 10}, {20, 20});
    // The child's offset and size double too: 10 becomes 20 from the panel's corner (0, 50), and
    // 20 becomes 40.
    expectRect(screenRectOf(child), {20, 70}, {60, 110});
}

TEST_F(UiTest, SafeAreaFitsItsPanelToTheUncoveredScreen) {
    Object& canvas = makeCanvas();
    Object& panel = world.createObject("Safe", &canvas.transform());
    panel.addComponent<RectTransform>();
    panel.addComponent<SafeArea>();
    // Leaves 80 free at the left and right and 30 at the top of the 1280 by 720 screen. The panel
    // is fitted during the next frame.
    sys.setSafeArea({{80, 0}, {1200, 690}});
    step();
    expectRect(screenRectOf(panel), {80, 0}, {1200, 690});
}

TEST_F(UiTest, WorldSpaceCanvasDrawsInCanvasUnitsAndTakesNoPointers) {
    Object& bar = world.createObject("HealthBar");
    auto& canvas = bar.addComponent<Canvas>();
    canvas.renderMode = Canvas::RenderMode::WorldSpace;
    auto& crt = bar.addComponent<RectTransform>();
    crt.sizeDelta = {200, 20};
    bar.transform().setPosition({5, 2, 0});
    bar.transform().setLocalScale({0.01f, 0.01f, 0.01f});
    Object& fill = world.createObject("Fill", &bar.transform());
    fill.addComponent<RectTransform>().stretchToParent();
    auto& img = fill.addComponent<Image>();
    img.type = Image::Type::Filled;
    img.fillAmount = 0.25f;
    auto& s = fill.addComponent<Slider>();
    step();
    const UiDrawList& list = sys.drawList();
    ASSERT_EQ(list.canvases.size(), 1u);
    const UiCanvasBatch& b = list.canvases[0];
    EXPECT_TRUE(b.worldSpace);
    // The fourth column of a glm matrix holds the translation, so this is the object's x position.
    EXPECT_NEAR(b.worldMatrix[3][0], 5, 1e-5f);
    ASSERT_EQ(b.items.size(), 1u);
    // The origin is the canvas centre, so its 200 by 20 reach from (-100, -10) to (100, 10), and a
    // quarter fill ends at -50. The object's scale of 0.01 does not show in these numbers.
    expectRect(b.items[0].quad.rect, {-100, -10}, {-50, 10});
    // A ray through the middle of the screen finds nothing, although a world-space image and
    // slider exist.
    EXPECT_TRUE(sys.raycastAll({640, 360}).empty());
    s.setValue(0.3f);  // values work the same off screen
    EXPECT_FLOAT_EQ(s.value(), 0.3f);
}

}  // namespace
}  // namespace ir::test
