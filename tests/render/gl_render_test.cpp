// Real pixels through the OpenGL backend in an SDL window (run under Xvfb; skipped without a
// display): a red box ahead of the camera fills the centre, a minimap camera draws its corner,
// overlay text renders ink, shadows darken the ground, and the GPU's draw calls match the plan.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "platform/render/backend.h"
#include "platform/render/decals.h"
#include "platform/render/register.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/ui/register.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "tests/render/gltf_fixture.h"
#include "tests/support/world_fixture.h"

namespace ir {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 320, kHeight = 240;

struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // (x, y) with the origin bottom-left, like the screen.
    glm::ivec3 at(int x, int y) const {
        size_t i = (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

class GlRender : public test::WorldTest {
protected:
    static void SetUpTestSuite() {
        if (!Window::displayAvailable()) return;
        window = new Window;
        WindowOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.vsync = false;
        if (!window->open(o)) {
            delete window;
            window = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }
    void SetUp() override {
        if (!window) GTEST_SKIP() << "no display: run under xvfb-run";
        installRender(world, false);
        ASSERT_NE(renderer(world), nullptr);
        ASSERT_FALSE(renderer(world)->headless()) << "the GL backend did not start";
    }
    Object& camera(glm::vec3 at, glm::vec3 euler = {0, 0, 0}) {
        Object& o = world.createObject("Camera");
        o.transform().setPosition(at);
        o.transform().setEulerAngles(euler);
        o.addComponent<Camera>();
        return o;
    }
    Object& shape(const char* mesh, glm::vec3 at, Color colour, glm::vec3 scale = {1, 1, 1}) {
        Object& o = world.createObject(mesh);
        o.transform().setPosition(at);
        o.transform().setLocalScale(scale);
        o.addComponent<MeshFilter>().mesh = mesh;
        o.addComponent<MeshRenderer>().colour = colour;
        return o;
    }
    // One frame drawn and read back through a PNG file.
    Frame frame() {
        window->pumpEvents(world);
        step();
        fs::path file = fs::temp_directory_path() / ("ir_render_" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(window->screenshot(file));
        window->present();
        Frame img;
        int n = 0;
        unsigned char* p = stbi_load(file.string().c_str(), &img.w, &img.h, &n, 4);
        if (p) {
            img.rgba.assign(p, p + size_t(img.w) * size_t(img.h) * 4);
            stbi_image_free(p);
        }
        // IR_RENDER_SHOTS=<folder> keeps each test's frame for looking at.
        if (const char* keep = std::getenv("IR_RENDER_SHOTS")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            fs::copy_file(file, fs::path(keep) / (std::string(info->name()) + ".png"), fs::copy_options::overwrite_existing);
        }
        fs::remove(file);
        EXPECT_EQ(img.w, window->drawableSize().x);
        return img;
    }
    // The pixel where the main camera draws a point of the world.
    glm::ivec2 onScreen(glm::vec3 p) {
        Camera* c = renderer(world)->mainCamera();
        glm::vec4 q = c->projectionMatrix(window->drawableSize()) * c->viewMatrix() * glm::vec4(p, 1);
        return glm::ivec2((glm::vec2(q) / q.w * 0.5f + 0.5f) * glm::vec2(window->drawableSize()));
    }
    void healthBarBehindAWall();
    static Window* window;
};
Window* GlRender::window = nullptr;

bool reddish(glm::ivec3 c) { return c.r > 120 && c.g < 60 && c.b < 60; }

TEST_F(GlRender, ARedBoxAheadOfTheCameraIsRedInTheCentre) {
    camera({0, 0, -5});
    shape("box", {0, 0, 0}, {1, 0, 0, 1}, {2, 2, 2});
    Object& sun = world.createObject("Sun");
    sun.transform().setEulerAngles({40, 20, 0});
    sun.addComponent<Light>();
    Frame img = frame();
    ASSERT_FALSE(img.rgba.empty());
    glm::ivec3 centre = img.at(img.w / 2, img.h / 2);
    EXPECT_TRUE(reddish(centre)) << centre.r << "," << centre.g << "," << centre.b;
    // The corner shows the sky, not the box: bluish.
    glm::ivec3 corner = img.at(4, img.h - 4);
    EXPECT_GT(corner.b, corner.r);
    EXPECT_EQ(renderer(world)->lastFrameStats().instances, 1);
}

TEST_F(GlRender, AMinimapCameraDrawsIntoItsCorner) {
    camera({0, 0, -5});
    shape("box", {0, 0, 0}, {1, 0, 0, 1}, {2, 2, 2});
    world.createObject("Sun").addComponent<Light>();
    // A top-down camera in the top-right corner over a green ground, clearing to black.
    Object& mini = camera({0, 50, 100}, {90, 0, 0});
    auto* c = mini.getComponent<Camera>();
    c->viewportPosition = {0.7f, 0.7f};
    c->viewportSize = {0.3f, 0.3f};
    c->depth = 1;
    c->orthographic = true;
    c->orthographicSize = 10;
    c->clearFlags = CameraClear::SolidColour;
    c->clearColour = {0, 0, 0, 1};
    shape("plane", {0, 0, 100}, {0, 1, 0, 1}, {10, 1, 10});
    Frame img = frame();
    ASSERT_FALSE(img.rgba.empty());
    EXPECT_TRUE(reddish(img.at(img.w / 2, img.h / 2)));
    glm::ivec3 mapCentre = img.at(int(img.w * 0.85f), int(img.h * 0.85f));
    EXPECT_GT(mapCentre.g, 100);
    EXPECT_LT(mapCentre.r, 80);
    // Just inside the corner's edge the plane is out of the ortho view: the clear colour.
    glm::ivec3 edge = img.at(img.w - 2, img.h - 2);
    EXPECT_LT(edge.r + edge.g + edge.b, 30);
    EXPECT_EQ(renderer(world)->lastFrameStats().views, 2);
}

TEST_F(GlRender, ChineseOverlayTextRendersInk) {
    renderer(world)->setOverlaySource([](OverlayList& out, glm::ivec2 screen) {
        OverlayItem bg;
        bg.min = {0, 0};
        bg.max = glm::vec2(screen);
        bg.colour = {0.1f, 0.1f, 0.3f, 1};
        out.push_back(bg);
        OverlayItem t;
        t.kind = OverlayItem::Kind::Text;
        t.text = "任务 1";
        t.min = {0, 0};
        t.max = glm::vec2(screen);
        t.fontSize = 48;
        t.colour = {1, 1, 1, 1};
        out.push_back(t);
    });
    Frame img = frame();
    ASSERT_FALSE(img.rgba.empty());
    glm::ivec3 background = img.at(2, 2);
    int ink = 0, left = 0;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            glm::ivec3 c = img.at(x, y);
            if (c.r > 200 && c.g > 200 && c.b > 200) {
                ++ink;
                if (x < img.w / 2) ++left;
            }
        }
    EXPECT_LT(background.r, 50);
    EXPECT_GT(ink, 200);   // strokes of three glyphs at 48 px
    EXPECT_GT(left, 100);  // the two Chinese glyphs sit left of the centre
    EXPECT_EQ(renderer(world)->lastFrameStats().drawCalls,
              1);  // background and text share the atlas
}

// The UI system's own widgets reach the screen: a panel image and a centred Chinese label.
TEST_F(GlRender, UiWidgetsAreDrawnOnTopOfTheScene) {
    UiSystem& ui = installUi(world);
    camera({0, 0, -5});
    world.createObject("Sun").addComponent<Light>();
    shape("box", {0, 0, 0}, {1, 0, 0, 1}, {2, 2, 2});
    Object& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>().uiScaleMode = Canvas::ScaleMode::ConstantPixelSize;
    canvas.addComponent<RectTransform>();
    Object& panel = world.createObject("Panel", &canvas.transform());
    auto& rt = panel.addComponent<RectTransform>();
    rt.sizeDelta = {200, 80};
    panel.addComponent<Image>().color = {0, 0, 0.6f, 1};
    Object& label = world.createObject("Label", &panel.transform());
    label.addComponent<RectTransform>().stretchToParent();
    auto& text = label.addComponent<Text>();
    text.text = "任务 1";
    text.fontSize = 40;
    text.alignment = Text::Anchor::MiddleCenter;
    text.color = {1, 1, 0, 1};
    frame();  // the first frame installs the font's metrics for the layout
    Frame img = frame();
    ASSERT_FALSE(img.rgba.empty());
    EXPECT_EQ(ui.screenSize(), glm::vec2(window->drawableSize()));
    int ink = 0, panelBlue = 0;
    for (int y = img.h / 2 - 40; y < img.h / 2 + 40; ++y)
        for (int x = img.w / 2 - 100; x < img.w / 2 + 100; ++x) {
            glm::ivec3 c = img.at(x, y);
            if (c.r > 200 && c.g > 200 && c.b < 80) ++ink;
            if (c.b > 120 && c.r < 40) ++panelBlue;
        }
    EXPECT_GT(ink, 150);
    EXPECT_GT(panelBlue, 5000);
    // Outside the panel the red box still shows.
    EXPECT_TRUE(reddish(img.at(img.w / 2, img.h / 2 + 50)));
    // The glyphs sit where the UI measured them: the label's ink is centred on the panel.
    int minX = img.w, maxX = 0;
    for (int y = img.h / 2 - 40; y < img.h / 2 + 40; ++y)
        for (int x = 0; x < img.w; ++x) {
            glm::ivec3 c = img.at(x, y);
            if (c.r > 200 && c.g > 200 && c.b < 80) minX = std::min(minX, x), maxX = std::max(maxX, x);
        }
    EXPECT_NEAR((minX + maxX) / 2.0, img.w / 2.0, 6);
}

TEST_F(GlRender, ParticlesAreDrawnAsBillboards) {
    camera({0, 0, -5});
    renderer(world)->setParticleSource([](std::vector<Billboard>& out) {
        for (int i = 0; i < 50; ++i) out.push_back({{float(i % 10) * 0.3f - 1.5f, float(i / 10) * 0.3f - 0.6f, 0}, 0.25f, {1, 0.8f, 0, 1}});
    });
    Frame img = frame();
    ASSERT_FALSE(img.rgba.empty());
    int orange = 0;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            glm::ivec3 c = img.at(x, y);
            if (c.r > 200 && c.g > 120 && c.b < 100) ++orange;
        }
    EXPECT_GT(orange, 500);
}

// At both graphics levels (the low one works the fog out per vertex).
TEST_F(GlRender, FogTakesDistantThingsTowardsItsColour) {
    camera({0, 1, 0});
    Object& settings = world.createObject("Settings");
    auto& rs = settings.addComponent<RenderSettings>();
    rs.fogStart = 10;
    rs.fogEnd = 100;
    rs.fogColour = {0, 1, 0, 1};
    world.createObject("Sun").addComponent<Light>();
    shape("box", {-3, 1, 8}, {1, 0, 0, 1}, {3, 3, 1});
    shape("box", {60, 1, 95}, {1, 0, 0, 1}, {60, 60, 1});
    for (GraphicsQuality q : {GraphicsQuality::High, GraphicsQuality::Low}) {
        renderer(world)->setGraphicsQuality(q);
        Frame img = frame();
        ASSERT_FALSE(img.rgba.empty());
        auto pixel = [&](glm::vec3 p) {
            glm::ivec2 at = onScreen(p);
            return img.at(at.x, at.y);
        };
        glm::ivec3 nearBox = pixel({-3, 1, 7.5f}), farBox = pixel({40, 1, 94.5f});
        EXPECT_TRUE(reddish(nearBox)) << nearBox.g << " at level " << int(q);
        EXPECT_GT(farBox.g, 180) << farBox.r << " at level " << int(q);
        EXPECT_LT(farBox.r, 100) << " at level " << int(q);
    }
}

// A field seen from above: by default the grid-shaped "ground" draws as the plain plane does;
// with its ground variation it is tinted in patches, yellower (drier) here and greener there.
TEST_F(GlRender, GroundVariationTintsAFieldInPatchesAndIsOffByDefault) {
    camera({0, 200, 0}, {90, 0, 0});
    auto field = [&](const char* mesh, float variation) {
        Object& f = shape(mesh, {0, 0, 0}, {0.5f, 0.6f, 0.4f, 1}, {400, 1, 400});
        f.getComponent<MeshRenderer>()->groundVariation = variation;
        Frame img = frame();
        f.setActive(false);
        return img;
    };
    Frame plain = field("plane", 0), ground = field("ground", 0), tinted = field("ground", 1);
    ASSERT_FALSE(plain.rgba.empty());
    int same = 0, lo = 999, hi = -999;
    for (int y = 20; y < kHeight - 20; y += 10)
        for (int x = 20; x < kWidth - 20; x += 10) {
            glm::ivec3 p = plain.at(x, y), g = ground.at(x, y), t = tinted.at(x, y);
            same = std::max(same, std::abs((g.r + g.g + g.b) - (p.r + p.g + p.b)));
            lo = std::min(lo, (t.r - t.b) - (p.r - p.b));
            hi = std::max(hi, (t.r - t.b) - (p.r - p.b));
        }
    EXPECT_LE(same, 3);
    EXPECT_GT(hi - lo, 8) << "no patches: the tint is the same everywhere";
}

TEST_F(GlRender, TexturesColourTheirMeshesAndAMissingOneDrawsWhite) {
    fs::path root = fs::temp_directory_path() / ("ir_tex_" + std::to_string(::getpid()));
    fs::create_directories(root / "textures");
    std::vector<uint8_t> green(8 * 8 * 4);
    for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
    ASSERT_TRUE(stbi_write_png((root / "textures/green.png").string().c_str(), 8, 8, 4, green.data(), 32));
    fs::path previous = contentRoot();
    setContentRoot(root);
    camera({0, 0, -5});
    world.createObject("Sun").addComponent<Light>();
    Object& a = shape("box", {-1.2f, 0, 0}, {1, 1, 1, 1}, {2, 2, 2});
    a.getComponent<MeshRenderer>()->texture = "textures/green.png";
    Object& b = shape("box", {1.2f, 0, 0}, {1, 1, 1, 1}, {2, 2, 2});
    b.getComponent<MeshRenderer>()->texture = "textures/missing.png";
    Frame img = frame();
    frame();
    setContentRoot(previous);
    fs::remove_all(root);
    ASSERT_FALSE(img.rgba.empty());
    glm::ivec3 left = img.at(img.w / 2 - img.w / 8, img.h / 2), right = img.at(img.w / 2 + img.w / 8, img.h / 2);
    EXPECT_GT(left.g, 150);
    EXPECT_LT(left.r, 60);
    EXPECT_GT(right.r, 150);
    EXPECT_GT(right.b, 150);
    EXPECT_EQ(logs.count(LogLevel::Warning, "missing.png"), 1);
}

TEST_F(GlRender, AStandingBoxCastsItsShadowAwayFromTheSun) {
    camera({0, 20, -20}, {45, 0, 0});
    Object& sun = world.createObject("Sun");
    sun.transform().setEulerAngles({45, 90, 0});  // from the left, slanting down along +x
    sun.addComponent<Light>();
    world.createObject("Settings").addComponent<RenderSettings>().fog = false;
    shape("plane", {0, 0, 0}, {1, 1, 1, 1}, {60, 1, 60});
    shape("box", {0, 2, 0}, {1, 0, 0, 1}, {2, 4, 2});
    Frame img = frame();
    ASSERT_FALSE(img.rgba.empty());
    auto pixel = [&](glm::vec3 p) {
        glm::ivec2 at = onScreen(p);
        return img.at(at.x, at.y);
    };
    // The box is 4 m tall and the sun 45 degrees high: the shadow runs 4 m past its right side.
    glm::ivec3 shaded = pixel({3, 0, 0}), ahead = pixel({3, 0, -4}), left = pixel({-3, 0, 0});
    EXPECT_LT(shaded.g * 4, ahead.g * 3) << shaded.g << " vs " << ahead.g;
    EXPECT_LT(shaded.g * 4, left.g * 3) << shaded.g << " vs " << left.g;
}

// At both graphics levels (the low one lights the water per vertex only).
TEST_F(GlRender, WaterIsTranslucentAndItsWavesMove) {
    camera({0, 6, -6}, {45, 0, 0});
    world.createObject("Sun").addComponent<Light>();
    shape("plane", {0, -1, 0}, {1, 0, 0, 1}, {40, 1, 40});  // a red floor under the water
    Object& w = world.createObject("Water");
    auto& water = w.addComponent<WaterSurface>();
    water.size = {40, 40};
    water.colour = {0, 0.2f, 1, 0.6f};
    water.waveHeight = 0.3f;
    for (GraphicsQuality q : {GraphicsQuality::High, GraphicsQuality::Low}) {
        renderer(world)->setGraphicsQuality(q);
        Frame a = frame();
        runFor(0.5);
        Frame b = frame();
        ASSERT_FALSE(a.rgba.empty());
        glm::ivec3 c = a.at(a.w / 2, a.h / 2);
        EXPECT_GT(c.b, c.g) << "at level " << int(q);
        EXPECT_GT(c.r, 20) << "the red floor shows through at level " << int(q);
        int changed = 0;
        for (int y = 0; y < a.h; y += 4)
            for (int x = 0; x < a.w; x += 4) changed += a.at(x, y) != b.at(x, y);
        EXPECT_GT(changed, 20) << "at level " << int(q);
    }
}

TEST_F(GlRender, AGltfModelIsDrawnInItsMaterialColour) {
    fs::path root = fs::temp_directory_path() / ("ir_model_" + std::to_string(::getpid()));
    fs::create_directories(root / "models");
    TriangleModel model;
    std::ofstream(root / "models/tri.glb", std::ios::binary) << model.glb();
    fs::path previous = contentRoot();
    setContentRoot(root);
    // The triangle spans x 0..1, y 2..3 and faces +z, the model's front: seen from in front.
    camera({0.3f, 2.3f, 3}, {0, 180, 0});
    Object& sun = world.createObject("Sun");
    sun.transform().setEulerAngles({0, 180, 0});  // shining on the model's front
    sun.addComponent<Light>();
    shape("models/tri.glb", {0, 0, 0}, {1, 1, 1, 1});
    Frame img = frame();
    setContentRoot(previous);
    fs::remove_all(root);
    ASSERT_FALSE(img.rgba.empty());
    EXPECT_TRUE(reddish(img.at(img.w / 2, img.h / 2)));
    EXPECT_EQ(renderer(world)->lastFrameStats().instances, 1);
}

// A health bar over an enemy is a world-space canvas: seen in the open, hidden behind a wall,
// also over a scene drawn at a smaller render scale.
TEST_F(GlRender, AWorldSpaceHealthBarIsHiddenByAWallInFrontOfIt) {
    installUi(world);
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        renderer(world)->setRenderScale(scale);
        healthBarBehindAWall();
        world.clearScene(false);
    }
}

void GlRender::healthBarBehindAWall() {
    camera({0, 0, 0});
    world.createObject("Sun").addComponent<Light>();
    Object& canvas = world.createObject("HealthBarCanvas");
    canvas.transform().setPosition({0, 0, 10});
    canvas.addComponent<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
    canvas.addComponent<RectTransform>().sizeDelta = {4, 2};
    Object& bar = world.createObject("Bar", &canvas.transform());
    bar.addComponent<RectTransform>().stretchToParent();
    bar.addComponent<Image>().color = {1, 0, 0, 1};
    Frame open = frame();
    ASSERT_FALSE(open.rgba.empty());
    EXPECT_TRUE(reddish(open.at(open.w / 2, open.h / 2)));

    shape("box", {0, 0, 5}, {0, 0.8f, 0, 1}, {8, 8, 0.5f});  // a green wall between them
    Frame hidden = frame();
    glm::ivec3 c = hidden.at(hidden.w / 2, hidden.h / 2);
    EXPECT_TRUE(c.g > c.r + 40) << c.r << "," << c.g << "," << c.b;
}

// At half the render scale the scene is drawn at half the width and height and stretched over
// the screen: the box still fills the centre and the sky the corner, while the overlay keeps the
// screen's own pixels (a rectangle's edge falls on an odd pixel, which a stretched picture
// could not give sharply). The null backend plans the same calls, the stretch included.
TEST_F(GlRender, AtHalfRenderScaleTheSceneIsStretchedUnderAFullSizeOverlay) {
    camera({0, 0, -5});
    shape("box", {0, 0, 0}, {1, 0, 0, 1}, {2, 2, 2});
    world.createObject("Sun").addComponent<Light>();
    renderer(world)->setOverlaySource([](OverlayList& out, glm::ivec2) {
        OverlayItem r;
        r.min = {0, 0};
        r.max = {51, 41};
        r.colour = {1, 1, 1, 1};
        out.push_back(r);
    });
    renderer(world)->setRenderScale(0.5f);
    Frame img = frame();
    ASSERT_FALSE(img.rgba.empty());
    const RenderStats gpu = renderer(world)->lastFrameStats();
    EXPECT_EQ(gpu.scene, glm::ivec2(img.w / 2, img.h / 2));
    EXPECT_TRUE(reddish(img.at(img.w / 2, img.h / 2)));
    glm::ivec3 corner = img.at(4, img.h - 4);
    EXPECT_GT(corner.b, corner.r);
    EXPECT_EQ(img.at(50, 40), glm::ivec3(255, 255, 255));
    EXPECT_NE(img.at(51, 20), glm::ivec3(255, 255, 255));
    EXPECT_NE(img.at(20, 41), glm::ivec3(255, 255, 255));

    RenderSystem counting(world, makeNullBackend());
    counting.setTargetSize(renderer(world)->targetSize());
    counting.setRenderScale(0.5f);
    counting.setOverlaySource([](OverlayList& out, glm::ivec2) { out.push_back(OverlayItem{}); });
    counting.render();
    EXPECT_EQ(counting.lastFrameStats().drawCalls, gpu.drawCalls);
    EXPECT_EQ(counting.lastFrameStats().scene, gpu.scene);
}

TEST_F(GlRender, ThreeHundredBoxesDrawWithinTheBudgetAndMatchThePlan) {
    camera({0, 20, -40}, {25, 0, 0});
    Object& sun = world.createObject("Sun");
    sun.transform().setEulerAngles({50, 30, 0});
    sun.addComponent<Light>();
    for (int i = 0; i < 300; ++i)
        shape(i % 2 ? "box" : "cylinder", {float(i % 20) * 2 - 20, 0.5f, float(i / 20) * 2}, {float(i % 3) / 2, 0.5f, 1, 1});
    shape("plane", {0, 0, 0}, {0.4f, 0.5f, 0.4f, 1}, {100, 1, 100});
    Object& water = world.createObject("Water");
    water.transform().setPosition({0, 0.2f, 60});
    water.addComponent<WaterSurface>();
    Frame img = frame();
    ASSERT_FALSE(img.rgba.empty());
    RenderStats gpu = renderer(world)->lastFrameStats();
    EXPECT_LE(gpu.drawCalls, 200);
    EXPECT_GT(gpu.instances, 250);

    // A second render system on the same world with the null backend plans the same calls.
    RenderSystem* gpuRenderer = renderer(world);
    RenderStats planned;
    {
        RenderSystem counting(world, makeNullBackend());
        counting.setTargetSize(gpuRenderer->targetSize());
        counting.render();
        planned = counting.lastFrameStats();
    }
    EXPECT_EQ(planned.drawCalls, gpu.drawCalls);
    EXPECT_EQ(planned.instances, gpu.instances);
}

// Looking into the sun: a bright disc at the centre of the sky, hidden by what stands in front.
TEST_F(GlRender, TheSunIsABrightDiscInTheSkyUnlessSomethingCoversIt) {
    Object& sun = world.createObject("Sun");
    sun.transform().setEulerAngles({30, 0, 0});
    sun.addComponent<Light>();
    camera({0, 0, 0}, {-30, 180, 0});
    Frame open = frame();
    ASSERT_FALSE(open.rgba.empty());
    glm::ivec3 disc = open.at(open.w / 2, open.h / 2), sky = open.at(open.w / 2 + open.w / 4, open.h / 2);
    EXPECT_GT(disc.r + disc.g + disc.b, 720) << disc.r << "," << disc.g << "," << disc.b;
    EXPECT_LT(sky.r + sky.g + sky.b, disc.r + disc.g + disc.b - 60);

    shape("box", -sun.transform().forward() * 10.0f, {1, 0, 0, 1}, {3, 3, 3});  // towards the sun
    Frame covered = frame();
    glm::ivec3 c = covered.at(covered.w / 2, covered.h / 2);  // the box's unlit side: dark red
    EXPECT_TRUE(c.r > c.g + 40 && c.r > c.b + 40 && c.r < 200) << c.r << "," << c.g << "," << c.b;
}

TEST_F(GlRender, ShadowsDarkenTheGroundUnderABox) {
    camera({0, 12, -6}, {60, 0, 0});
    Object& sun = world.createObject("Sun");
    sun.transform().setEulerAngles({90, 0, 0});  // straight down
    sun.addComponent<Light>();
    Object& settings = world.createObject("Settings");
    settings.addComponent<RenderSettings>().fog = false;
    shape("plane", {0, 0, 0}, {1, 1, 1, 1}, {40, 1, 40});
    shape("box", {0, 3, 4}, {1, 0, 0, 1}, {3, 0.2f, 3});  // a floating slab
    // Where the slab's shadow falls, seen past its edge? Use a point of the ground beside it
    // and one under it, both visible: the slab is thin and high, the camera looks down at it.
    Frame img = frame();
    ASSERT_FALSE(img.rgba.empty());
    // The shadow on the ground lies straight below the slab; the camera sees the ground under
    // the slab's near edge at z = 2.6 from above and in front.
    glm::ivec2 shaded = onScreen({0, 0, 3.0f}), lit = onScreen({8, 0, 3.0f});
    glm::ivec3 s = img.at(shaded.x, shaded.y), l = img.at(lit.x, lit.y);
    EXPECT_LT(s.r + s.g + s.b, (l.r + l.g + l.b) * 3 / 4) << "shaded " << s.r << " lit " << l.r;
}

// The full quality level against the fast one: the edge of a slab's shadow fades over more
// pixels, and two lamps brighter than white, which the fast level clips to the same white, keep
// their difference under the tone curve.
TEST_F(GlRender, TheFullQualityLevelSoftensShadowEdgesAndRollsOffHighlights) {
    camera({0, 12, -6}, {60, 0, 0});
    Object& sun = world.createObject("Sun");
    sun.transform().setEulerAngles({90, 0, 0});
    sun.addComponent<Light>();
    world.createObject("Settings").addComponent<RenderSettings>().fog = false;
    shape("plane", {0, 0, 0}, {1, 1, 1, 1}, {40, 1, 40});
    shape("box", {0, 3, 4}, {1, 0, 0, 1}, {3, 0.2f, 3});
    for (float x : {-6.0f, -4.0f})
        shape("box", {x, 0.5f, 0}, {1, 1, 1, 1}, {1, 1, 1}).getComponent<MeshRenderer>()->emissive =
            Color{x < -5 ? 1.0f : 2.0f, x < -5 ? 1.0f : 2.0f, x < -5 ? 1.0f : 2.0f, 1};
    struct Seen { int penumbra, lampDifference; };
    auto look = [&](ShadowQuality q) {
        renderer(world)->setShadowQuality(q);
        Frame img = frame();
        glm::ivec2 a = onScreen({-3, 0, 3.0f}), b = onScreen({0, 0, 3.0f});
        auto level = [&](int x) { glm::ivec3 p = img.at(x, a.y); return p.r + p.g + p.b; };
        const int lit = level(a.x), shaded = level(b.x);
        Seen seen{0, 0};
        for (int x = a.x; x <= b.x; ++x)
            if (level(x) < lit - 15 && level(x) > shaded + 15) ++seen.penumbra;
        glm::ivec2 dim = onScreen({-6, 0.5f, -0.5f}), bright = onScreen({-4, 0.5f, -0.5f});
        glm::ivec3 d = img.at(dim.x, dim.y), br = img.at(bright.x, bright.y);
        seen.lampDifference = (br.r + br.g + br.b) - (d.r + d.g + d.b);
        return seen;
    };
    const Seen fast = look(ShadowQuality::Fast), full = look(ShadowQuality::Full);
    EXPECT_GE(full.penumbra, 2 * fast.penumbra + 1) << "fast " << fast.penumbra << ", full " << full.penumbra;
    EXPECT_LE(fast.lampDifference, 1);
    EXPECT_GE(full.lampDifference, 12);
}

}  // namespace
}  // namespace ir

namespace ir {
namespace {

// A scorch laid on a light ground, seen from above: dark in its middle, the ground unchanged
// beyond its edge, and drawn in one call however many marks there are.
TEST_F(GlRender, ADecalDarkensTheGroundUnderItOnly) {
    camera({0, 12, 0}, {90, 0, 0});
    Object& sun = world.createObject("Sun");
    sun.transform().setEulerAngles({60, 30, 0});
    sun.addComponent<Light>();
    shape("plane", {0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}, {40, 1, 40});
    const DecalStyle style{"textures/scorch.png", {0.1f, 0.1f, 0.1f, 0.9f}, 8, 30, 5};
    decals(world)->place(style, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4, 4});
    decals(world)->place(style, {-5, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 2});
    Frame img = frame();
    ASSERT_FALSE(img.rgba.empty());
    glm::ivec3 middle = img.at(img.w / 2, img.h / 2);
    glm::ivec3 ground = img.at(img.w / 2, img.h - 10);  // 5 m away: bare ground
    EXPECT_LT(middle.r + middle.g + middle.b, (ground.r + ground.g + ground.b) / 2)
        << middle.r << " against " << ground.r;
    EXPECT_GT(ground.r, 100);
}

// A dent laid on the face of a box that then moves aside: dark where the face's middle went, the
// face bare where the dent was laid, so the mark is drawn where its part is and not left behind.
TEST_F(GlRender, ADentOnABodyIsDrawnWhereTheBodyMoved) {
    camera({0, 0, -5});
    Object& sun = world.createObject("Sun");
    sun.transform().setEulerAngles({20, 10, 0});
    sun.addComponent<Light>();
    Object& box = shape("box", {0, 0, 0}, {0.85f, 0.85f, 0.85f, 1}, {2, 2, 2});
    const DecalStyle style{"textures/dent.png", {1, 1, 1, 0.95f}, 8, 30, 5};
    decals(world)->placeOn(style, box, {0, 0, -1}, {0, 0, -1}, {0, 1, 0}, {0.8f, 0.8f});
    box.transform().setPosition({0.8f, 0, 0});
    Frame img = frame();
    ASSERT_FALSE(img.rgba.empty());
    // 0.8 m to the side, 4 m away, with a 60° view across 240 pixels: about 42 pixels.
    const int side = int(std::lround(0.8 / 4 * (img.h / 2) / std::tan(glm::radians(30.0))));
    glm::ivec3 dent = img.at(img.w / 2 + side, img.h / 2);
    glm::ivec3 bare = img.at(img.w / 2, img.h / 2);
    EXPECT_LT(dent.r + dent.g + dent.b, (bare.r + bare.g + bare.b) / 2) << dent.r << " against " << bare.r;
    EXPECT_GT(bare.r, 100);
}

}  // namespace
}  // namespace ir
