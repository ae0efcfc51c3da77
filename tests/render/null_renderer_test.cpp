// What the render system plans each frame, checked through the null backend: instancing keeps a
// busy scene within the draw-call budget, cameras draw in depth order into their viewports,
// culling drops what no camera sees, and disabled or inactive parts draw nothing.
#include <gtest/gtest.h>

#include "platform/particles/register.h"
#include "platform/render/backend.h"
#include "platform/render/register.h"
#include "platform/render/render.h"
#include "platform/ui/register.h"
#include "platform/ui/ui.h"
#include "tests/support/world_fixture.h"

namespace ir {
namespace {

class NullRenderer : public test::WorldTest {
protected:
    void SetUp() override {
        installRender(world, true);
        r = renderer(world);
        ASSERT_NE(r, nullptr);
    }
    Object& camera(glm::vec3 at, float depth = 0) {
        Object& o = world.createObject("Camera");
        o.transform().setPosition(at);
        auto& c = o.addComponent<Camera>();
        c.depth = depth;
        return o;
    }
    // A minimap: an orthographic camera looking straight down, drawn in the top right corner.
    Camera& minimapCamera() {
        Object& mini = camera({0, 80, 0}, 1);
        mini.transform().setEulerAngles({90, 0, 0});
        auto& m = *mini.getComponent<Camera>();
        m.viewportPosition = {0.72f, 0.68f};
        m.viewportSize = {0.26f, 0.3f};
        m.orthographic = true;
        m.orthographicSize = 60;
        return m;
    }
    Object& shape(const char* mesh, glm::vec3 at, Color colour = {1, 1, 1, 1}, const char* texture = "") {
        Object& o = world.createObject(mesh);
        o.transform().setPosition(at);
        o.addComponent<MeshFilter>().mesh = mesh;
        auto& mr = o.addComponent<MeshRenderer>();
        mr.colour = colour;
        mr.texture = texture;
        return o;
    }
    const RenderStats& frame() {
        step();
        return r->lastFrameStats();
    }
    RenderSystem* r = nullptr;
};

TEST_F(NullRenderer, ThreeHundredBoxesAndAMinimapStayWithinTheDrawCallBudget) {
    camera({0, 10, -60});
    minimapCamera().clearFlags = CameraClear::SolidColour;
    Object& sun = world.createObject("Sun");
    sun.transform().setEulerAngles({50, 30, 0});
    sun.addComponent<Light>();
    const char* shapes[] = {"box", "cylinder", "sphere", "capsule", "wedge"};
    const char* textures[] = {"", "", "textures/a.png"};
    for (int i = 0; i < 300; ++i)
        shape(shapes[i % 5], {float(i % 20) * 3 - 30, 0.5f, float(i / 20) * 3}, {1, 0, 0, 1}, textures[i % 3]);
    shape("plane", {0, 0, 0}).transform().setLocalScale({200, 1, 200});

    const RenderStats& s = frame();
    EXPECT_EQ(s.views, 2);
    EXPECT_GT(s.instances, 300);  // most boxes in both views
    EXPECT_GT(s.shadowCasters, 0);
    // Per view: the sky or a clear, one call per shape-and-texture pair; plus shadow casters.
    EXPECT_LE(s.drawCalls, 200);
    EXPECT_LE(s.drawCalls, 2 * (1 + 5 * 2 + 1) + 6);
}

// One mesh as small props and as a large building: the fast shadow quality draws the two
// apart (the building's shadows per pixel, the props' per vertex), full draws them together,
// off plans no shadow pass at all and keeps them together.
TEST_F(NullRenderer, ShadowQualityLevelsSplitLargeReceiversFromSmallThings) {
    camera({0, 10, -60});
    world.createObject("Sun").addComponent<Light>().transform().setEulerAngles({50, 30, 0});
    for (int i = 0; i < 4; ++i) shape("box", {float(i) * 3 - 6, 0.5f, 0});
    shape("box", {0, 10, 30}).transform().setLocalScale({20, 20, 20});
    struct Case {
        ShadowQuality quality;
        int mainPassCalls;  // besides the sky
        bool casters;
    };
    for (const Case& c : {Case{ShadowQuality::Full, 1, true}, Case{ShadowQuality::Fast, 2, true},
                          Case{ShadowQuality::Off, 1, false}}) {
        r->setShadowQuality(c.quality);
        const RenderStats& s = frame();
        EXPECT_EQ(s.instances, 5) << int(c.quality);
        EXPECT_EQ(s.shadowCasters > 0, c.casters) << int(c.quality);
        EXPECT_EQ(s.drawCalls, 1 + c.mainPassCalls + (c.casters ? 1 : 0)) << int(c.quality);
    }
}

// The low graphics level's minimap: a corner camera draws only the opaque things at least a few
// metres across (the ground, a building), not the car-sized box nor the see-through sheet;
// the main view still draws all four, and the high level's minimap too.
TEST_F(NullRenderer, AtTheLowGraphicsLevelTheMinimapDrawsOnlyTheGround) {
    camera({0, 10, -60});
    minimapCamera();
    shape("plane", {0, 0, 0}).transform().setLocalScale({200, 1, 200});
    shape("box", {0, 10, 30}).transform().setLocalScale({20, 20, 20});
    shape("box", {0, 0.5f, 0}).transform().setLocalScale({2, 1, 4});
    shape("box", {10, 1, 0}, {0.5f, 0.5f, 0.5f, 0.3f}).transform().setLocalScale({30, 2, 0.1f});
    r->recordDrawList(true);
    frame();  // the minimap follows its camera's placement from the first frame on
    struct Case {
        GraphicsQuality quality;
        ShadowQuality shadows;
        bool groundOnly;
    };
    for (const Case& c : {Case{GraphicsQuality::Low, ShadowQuality::Fast, true}, Case{GraphicsQuality::Low, ShadowQuality::Full, false},
                          Case{GraphicsQuality::High, ShadowQuality::Fast, false}}) {
        r->setGraphicsQuality(c.quality);
        r->setShadowQuality(c.shadows);
        const int instances = frame().instances;
        ASSERT_EQ(r->mainViewObjects().size(), 4u) << "the main view draws everything";
        const int minimap = instances - 4;
        if (c.groundOnly) EXPECT_EQ(minimap, 2) << "the ground and the building";
        else EXPECT_GT(minimap, 2) << int(c.quality) << " " << int(c.shadows);
    }
}

TEST(GraphicsQuality, SoftwareRasterisersAndWeakGpusAreLowEnd) {
    struct Case {
        const char* renderer;
        bool lowEnd;
    };
    for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
                          Case{"Software Rasterizer", true}, Case{"Google SwiftShader", true},
                          Case{"Mali-T720", true}, Case{"Adreno (TM) 306", true},
                          Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false}, Case{"Mali-G78", false},
                          Case{"Adreno (TM) 650", false}, Case{"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
                          Case{"AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6)", false}, Case{"", false}})
        EXPECT_EQ(isLowEndRenderer(c.renderer), c.lowEnd) << c.renderer;
}

TEST_F(NullRenderer, CullingDropsWhatTheCameraCannotSee) {
    camera({0, 0, 0});  // looks along +z
    shape("box", {0, 0, 10});
    shape("box", {0, 0, -10});   // behind
    shape("box", {0, 0, 2000});  // past the far plane
    shape("box", {500, 0, 10});  // far off to the side
    EXPECT_EQ(frame().instances, 1);
}

TEST_F(NullRenderer, LayersCamerasAndDisabledPartsDecideWhatIsDrawn) {
    Object& cam = camera({0, 0, 0});
    Object& a = shape("box", {0, 0, 10});
    Object& b = shape("sphere", {1, 0, 10});
    b.setLayer(5);
    EXPECT_EQ(frame().instances, 2);

    cam.getComponent<Camera>()->cullingMask = ~(1 << 5);
    EXPECT_EQ(frame().instances, 1);

    a.getComponent<MeshRenderer>()->setEnabled(false);
    EXPECT_EQ(frame().instances, 0);

    cam.getComponent<Camera>()->cullingMask = -1;
    b.setActive(false);
    EXPECT_EQ(frame().instances, 0);
    a.getComponent<MeshRenderer>()->setEnabled(true);
    EXPECT_EQ(frame().instances, 1);

    cam.getComponent<Camera>()->setEnabled(false);
    const RenderStats& s = frame();
    EXPECT_EQ(s.views, 0);
    EXPECT_EQ(s.drawCalls, 0);
}

TEST_F(NullRenderer, CamerasPaintedOverByAFullScreenCameraAreNotDrawn) {
    EXPECT_EQ(r->mainCamera(), nullptr);
    Object& back = camera({0, 0, 0}, -1);
    Object& inset = camera({0, 0, 0}, 0);
    inset.getComponent<Camera>()->viewportSize = {0.3f, 0.3f};
    Object& front = camera({0, 0, 0}, 1);
    Object& map = camera({0, 0, 0}, 2);
    map.getComponent<Camera>()->viewportPosition = {0.7f, 0.7f};
    map.getComponent<Camera>()->viewportSize = {0.3f, 0.3f};
    shape("box", {0, 0, 10});
    EXPECT_EQ(r->mainCamera(), front.getComponent<Camera>());
    EXPECT_EQ(frame().views, 2);  // front and the map; back and the inset would be painted over
    front.getComponent<Camera>()->clearFlags = CameraClear::DepthOnly;  // draws over what is there
    EXPECT_EQ(frame().views, 4);
    EXPECT_EQ(r->mainCamera(), back.getComponent<Camera>());
    front.getComponent<Camera>()->clearFlags = CameraClear::Sky;
    front.setActive(false);
    EXPECT_EQ(r->mainCamera(), back.getComponent<Camera>());
    EXPECT_EQ(frame().views, 3);
}

TEST_F(NullRenderer, UnknownMeshesAreLoggedOnceAndSkipped) {
    camera({0, 0, 0});
    shape("teapot", {0, 0, 10});
    shape("box", {0, 0, 10});
    EXPECT_EQ(frame().instances, 1);
    EXPECT_EQ(frame().instances, 1);
    EXPECT_EQ(logs.count(LogLevel::Warning, "teapot"), 1);
}

TEST_F(NullRenderer, CameraMatricesFollowTheLeftHandedScene) {
    Object& o = camera({1, 2, 3});
    o.transform().setEulerAngles({0, 90, 0});  // yaw right: looks along +x
    auto* c = o.getComponent<Camera>();
    glm::mat4 vp = c->projectionMatrix({800, 600}) * c->viewMatrix();
    auto ndc = [&](glm::vec3 p) {
        glm::vec4 q = vp * glm::vec4(p, 1);
        return glm::vec3(q) / q.w;
    };
    glm::vec3 ahead = ndc({11, 2, 3});
    EXPECT_NEAR(ahead.x, 0, 1e-4f);
    EXPECT_NEAR(ahead.y, 0, 1e-4f);
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);
    // +z of the world is to the camera's left once it looks along +x; up stays up.
    EXPECT_LT(ndc({11, 2, 4}).x, 0);
    EXPECT_GT(ndc({11, 3, 3}).y, 0);
    // Behind the camera is outside the volume.
    glm::vec4 behind = vp * glm::vec4(-9, 2, 3, 1);
    EXPECT_LT(behind.w, 0);
}

TEST_F(NullRenderer, LivingParticlesBecomeOneBillboardCallPerView) {
    installParticles(world);
    camera({0, 0, -10});
    Object& fx = world.createObject("Sparks");
    auto& ps = fx.addComponent<ParticleSystem>();
    ps.emission.rateOverTime = 0;
    ps.emission.bursts = {{0, 25, 1}};
    ps.startLifetime = 10;
    ps.play();
    step(3);
    const RenderStats& s = frame();
    EXPECT_EQ(s.billboards, ps.particleCount());
    EXPECT_EQ(s.billboards, 25);
    EXPECT_EQ(s.drawCalls, 2);  // the sky and the particles
    ps.stopAndClear();
    EXPECT_EQ(frame().billboards, 0);
}

TEST_F(NullRenderer, WorldSpaceCanvasesShowOnlyInFrontOfTheCamera) {
    installUi(world);
    Object& cam = camera({0, 0, 0});
    Object& canvas = world.createObject("HealthBarCanvas");
    canvas.transform().setPosition({0, 2, 10});
    canvas.addComponent<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
    canvas.addComponent<RectTransform>().sizeDelta = {2, 0.3f};
    Object& bar = world.createObject("Bar", &canvas.transform());
    bar.addComponent<RectTransform>().stretchToParent();
    bar.addComponent<Image>().color = {1, 0, 0, 1};
    EXPECT_EQ(frame().overlayItems, 1);
    OverlayList list;
    overlayFromUi(world, list, cam.getComponent<Camera>(), {1280, 720});
    ASSERT_EQ(list.size(), 1u);
    // 2 m wide at 10 m with a 60 degree vertical view: about 2 / 11.5 of the screen's height.
    glm::vec2 centre = (list[0].min + list[0].max) * 0.5f;
    EXPECT_NEAR(centre.x, 640, 2);
    EXPECT_GT(centre.y, 360 + 50);
    EXPECT_NEAR(list[0].max.x - list[0].min.x, 2 / (2 * 10 * std::tan(glm::radians(30.0f))) * 720, 3);
    cam.transform().setEulerAngles({0, 180, 0});
    EXPECT_EQ(frame().overlayItems, 0);
}

TEST_F(NullRenderer, OverlayRunsShareOneCallPerTextureAndClip) {
    OverlayList list(4);
    list[0].kind = OverlayItem::Kind::Rect;
    list[1].kind = OverlayItem::Kind::Text;
    list[2].kind = OverlayItem::Kind::Image;
    list[2].image = "ui/stick.png";
    list[3].kind = OverlayItem::Kind::Rect;
    EXPECT_EQ(overlayDrawCalls(list), 3);
    list[3].clipMax = {100, 100};
    list.push_back(list[3]);
    EXPECT_EQ(overlayDrawCalls(list), 3);
    list.push_back(list[0]);
    EXPECT_EQ(overlayDrawCalls(list), 4);
}

}  // namespace
}  // namespace ir
