// The draw list the renderer reads: canvases in sorting order, graphics in hierarchy order
// (parents under children), sprites with their uv, filled images cut to their fill amount, and
// nothing from inactive objects, disabled graphics or disabled canvases.
#include "tests/ui/ui_fixture.h"

namespace ir::test {
namespace {

// Flattens the draw list into one string per item in drawing order, so a test can compare content
// and order at once. Quads give their texture, and texts their wording after "text:".
std::vector<std::string> drawnTextures(const UiDrawList& list) {
    std::vector<std::string> out;
    for (const auto& c : list.canvases)
        for (const auto& item : c.items)
            out.push_back(item.kind == UiDrawItem::Kind::Quad ? item.quad.texture : "text:" + item.text.text);
    return out;
}

TEST_F(UiTest, DrawListFollowsSortingAndHierarchyOrder) {
    // Top is created before Back although it has to be drawn after it, so creation order cannot
    // produce the expected result by accident.
    Object& top = makeCanvas("Top", 3);
    Object& back = makeCanvas("Back", -1);
    Object& panel = makeRect(back, "Panel", {0, 0}, {100, 100});
    panel.addComponent<Image>().sprite = "ui/panel.png";
    Object& icon = makeRect(panel, "Icon", {0, 0}, {10, 10});
    icon.addComponent<Image>().sprite = "ui/icon.png";
    Object& label = makeRect(panel, "Label", {0, 0}, {100, 20});
    label.addComponent<Text>().text = "hi";
    makeRect(top, "Cover", {0, 0}, {10, 10}).addComponent<Image>().sprite = "ui/cover.png";
    // Three ways of being left out follow: an inactive object, a disabled image and a disabled
    // canvas. The canvas has the highest sorting order, 9, so if it were drawn its image would
    // show up at the end.
    Object& hidden = makeRect(back, "Hidden", {0, 0}, {10, 10});
    hidden.addComponent<Image>().sprite = "ui/hidden.png";
    hidden.setActive(false);
    Object& off = makeRect(back, "Off", {0, 0}, {10, 10});
    off.addComponent<Image>().sprite = "ui/off.png";
    off.getComponent<Image>()->setEnabled(false);
    Object& other = makeCanvas("Disabled", 9);
    makeRect(other, "X", {0, 0}, {10, 10}).addComponent<Image>().sprite = "ui/x.png";
    other.getComponent<Canvas>()->setEnabled(false);
    step();
    // Back, at -1, comes first: the panel, then its children in the order they were added. Top, at
    // 3, follows.
    EXPECT_EQ(drawnTextures(sys.drawList()),
              (std::vector<std::string>{"ui/panel.png", "ui/icon.png", "text:hi", "ui/cover.png"}));
    EXPECT_EQ(sys.drawList().screenSize, glm::vec2(1280, 720));
}

TEST_F(UiTest, FilledImageIsCutToItsFillAmount) {
    struct Case {
        Image::FillMethod method;
        Image::FillOrigin origin;
        float amount;
        UiRect rect;
        glm::vec4 uv;
    };
    // The bar is 200 wide and 100 high. Filled to 0.25 from the right it keeps x from 150 to 200,
    // and its uv starts at 0.75: rectangle and uv are cut alike, so the picture is cropped and not
    // squeezed. An amount of 1.7 counts as 1.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, Image::FillOrigin::LeftOrBottom, 0.25f, {{0, 0}, {50, 100}}, {0, 0, 0.25f, 1}},
        {Image::FillMethod::Horizontal, Image::FillOrigin::RightOrTop, 0.25f, {{150, 0}, {200, 100}}, {0.75f, 0, 1, 1}},
        {Image::FillMethod::Vertical, Image::FillOrigin::LeftOrBottom, 0.5f, {{0, 0}, {200, 50}}, {0, 0, 1, 0.5f}},
        {Image::FillMethod::Horizontal, Image::FillOrigin::LeftOrBottom, 1.7f, {{0, 0}, {200, 100}}, {0, 0, 1, 1}},
    };
    Object& canvas = makeCanvas();
    auto& img = makeRect(canvas, "Bar", {0, 0}, {200, 100}).addComponent<Image>();
    img.type = Image::Type::Filled;
    img.color = {1, 0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillAmount = c.amount;
        // Rebuilds the list without running a frame. The reference taken below is used up before
        // the next rebuild replaces the items.
        sys.rebuildDrawList();
        const auto& q = sys.drawList().canvases.at(0).items.at(0).quad;
        EXPECT_EQ(q.rect, c.rect);
        EXPECT_EQ(q.uv, c.uv);
        EXPECT_EQ(q.color, (Color{1, 0, 0, 1}));
        // No sprite was set, yet the quad is drawn: it has an empty texture name and shows the
        // plain colour.
        EXPECT_TRUE(q.texture.empty());
    }
    img.fillAmount = 0;  // empty: nothing drawn
    sys.rebuildDrawList();
    // The canvas keeps its entry even with nothing in it; at(0) would throw otherwise.
    EXPECT_TRUE(sys.drawList().canvases.at(0).items.empty());
}

TEST_F(UiTest, UiClassesLoadFromSceneFiles) {
    auto roots = build(R"({"objects": [{"name": "HUD", "components": [
        {"type": "Canvas", "sortingOrder": 2, "referenceResolution": [800, 600], "matchWidthOrHeight": 1}],
      "children": [
        {"name": "Stick", "components": [{"type": "RectTransform", "sizeDelta": [120, 120]},
           {"type": "Image", "sprite": "ui/base.png", "color": [1, 1, 1, 0.5]},
           {"type": "Joystick", "handleRange": 0.8, "deadZone": 0.1}],
         "children": [{"name": "Knob", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
        {"name": "Fire", "components": [{"type": "RectTransform"}, {"type": "Image"},
           {"type": "VirtualButton", "buttonName": "FireMissile"}]},
        {"name": "Look", "components": [{"type": "RectTransform"}, {"type": "TouchPad", "sensitivity": 0.2}]},
        {"name": "Safe", "components": [{"type": "RectTransform"}, {"type": "SafeArea"}]},
        {"name": "Title", "components": [{"type": "RectTransform"},
           {"type": "Text", "text": "任务", "fontSize": 32, "alignment": 4, "color": "#ff4444ff"}]}]}]})");
    ASSERT_EQ(roots.size(), 1u);
    Object& hud = *roots[0];
    EXPECT_EQ(hud.getComponent<Canvas>()->sortingOrder, 2);
    // matchWidthOrHeight 1 follows the height alone: a 720 high screen over a reference of 600
    // gives 1.2.
    EXPECT_FLOAT_EQ(hud.getComponent<Canvas>()->scaleFactor(), 720.0f / 600.0f);
    auto* stick = hud.transform().find("Stick")->object().getComponent<Joystick>();
    EXPECT_FLOAT_EQ(stick->handleRange, 0.8f);
    // The base image of the joystick is the Image on its own object, not the one on the Knob
    // child.
    EXPECT_EQ(stick->baseImage()->sprite, "ui/base.png");
    EXPECT_EQ(hud.transform().find("Fire")->object().getComponent<VirtualButton>()->buttonName, "FireMissile");
    auto* title = hud.transform().find("Title")->object().getComponent<Text>();
    // The scene file gives the alignment as a number, and 4 is the middle centre.
    EXPECT_EQ(title->alignment, Text::Anchor::MiddleCenter);
    // Length counts characters, not bytes: these two take six bytes in UTF-8.
    EXPECT_EQ(title->length(), 2u);
}

using UiInstalledLate = WorldTest;

// Uses the plain world fixture, since here the scene has to exist before installUi() is called.
// The UI must pick up canvases and buttons that were created without it.
TEST_F(UiInstalledLate, UiInstalledAfterTheSceneStillDrawsAndRoutesIt) {
    Object& o = world.createObject("Canvas");
    o.addComponent<Canvas>().uiScaleMode = Canvas::ScaleMode::ConstantPixelSize;
    Object& b = world.createObject("B", &o.transform());
    auto& rt = b.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    b.addComponent<Image>();
    auto& button = b.addComponent<Button>();
    int clicks = 0;
    button.onClick.addListener([&] { ++clicks; });
    UiSystem& sys = installUi(world);
    // Installing again returns the system already there, so callers need not check first.
    EXPECT_EQ(&installUi(world), &sys);
    step();
    // One item, from the Image; the Button draws nothing of its own.
    EXPECT_EQ(sys.drawList().itemCount(), 1u);
    EXPECT_TRUE(sys.tap("/Canvas/B"));
    step();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace ir::test
