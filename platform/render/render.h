// The 3D view: cameras, meshes with materials, one directional light with shadows, sky, ambient
// light and fog, water surfaces, particles as billboards, and the UI overlay drawn on top. Scene
// code only sets fields on these components; the RenderSystem gathers them once per frame into a
// plan of instanced batches that a backend executes (OpenGL ES 3.0 feature set, or the null
// backend of headless runs, which counts the same draw calls without a device).
#pragma once
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop/world.h"
#include "platform/object/reflect.h"

namespace ir {

class RenderBackend;
class MeshLibrary;
class FontAtlas;

// What the camera clears its viewport to before drawing.
enum class CameraClear { Sky = 0, SolidColour = 1, DepthOnly = 2, Nothing = 3 };

// A view into the scene. Enabled cameras on active objects draw in ascending `depth` (equal
// depths in scene order), each into its viewport rectangle, given in fractions of the screen
// with the origin bottom-left: a minimap is a second camera with depth 1 and a viewport of
// (0.72, 0.68) + (0.26, 0.3) that clears to a solid colour. A camera that covers the screen and
// clears it (sky or solid colour) hides every camera below it, so those are not drawn at all.
class Camera : public Behaviour {
    IR_COMPONENT(Camera)
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 20;  // half the view height in metres, for orthographic cameras
    CameraClear clearFlags = CameraClear::Sky;
    Color clearColour{0.19f, 0.3f, 0.47f, 1};
    float depth = 0;
    glm::vec2 viewportPosition{0, 0};  // fractions of the screen, origin bottom-left
    glm::vec2 viewportSize{1, 1};
    int cullingMask = -1;  // bit n set: objects on layer n are drawn
    // Moves the eye by this much in the camera's own axes (metres) for drawing only, on top of
    // wherever the camera's rig put it: a shake that never fights the rig. Not scene data.
    glm::vec3 viewOffset{0};

    static void reflect(Reflector<Camera>& r);

    // Matrices for a target of `pixels` (the whole screen; the viewport is applied inside).
    // The view matrix flips z so the left-handed scene maps onto GL's right-handed clip space.
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix(glm::ivec2 pixels) const;
    float aspect(glm::ivec2 pixels) const;
};

// The shape a MeshRenderer draws: a procedural mesh by name ("box", "cylinder", "sphere",
// "capsule", "plane", "wedge"), or a glTF 2.0 file under the content root ("models/car.glb",
// "models/tree.gltf"). Every procedural shape fits a 1 m cube centred on the origin, except the
// capsule (radius 0.5, height 2, like a standing person) and the plane (1 x 1 in x-z, facing +y).
// The wedge is a ramp: full height at +z, sloping down to the ground at -z.
class MeshFilter : public Component {
    IR_COMPONENT(MeshFilter)
public:
    std::string mesh = "box";
    static void reflect(Reflector<MeshFilter>& r);
};

// Draws its object's MeshFilter mesh with a simple lit material: colour (multiplied with the
// texture and any vertex colours from the model), an optional texture (a PNG or JPEG under the
// content root; without one, the model's own), and an emissive colour added after lighting
// (lamps, markers, muzzle flashes). The texture lies on the mesh's own coordinates scaled by
// `textureScale`, or, with `worldTexture`, on the world plane each face faces most, one repeat
// per `textureScale` metres: ground, roads and walls keep their texel size at any size.
// `groundVariation` (0 to 1) tints the surface, lusher here and drier there, in patches tens of
// metres across that follow the world position, so a field's repeating texture does not show
// its tiles; it is worked out per vertex, so it wants a mesh with vertices across the field
// (the "ground" shape: the plane as a 12 x 12 grid, few enough triangles to stay cheap to set up).
class MeshRenderer : public Behaviour {
    IR_COMPONENT(MeshRenderer)
public:
    Color colour{1, 1, 1, 1};
    std::string texture;
    glm::vec2 textureScale{1, 1};
    bool worldTexture = false;
    float groundVariation = 0;
    Color emissive{0, 0, 0, 1};
    bool castShadows = true;

    static void reflect(Reflector<MeshRenderer>& r);
};

// The scene's sun: shines along its object's forward axis. The first enabled one is used.
class Light : public Behaviour {
    IR_COMPONENT(Light)
public:
    Color colour{1, 0.96f, 0.88f, 1};
    float intensity = 0.85f;  // with the default ambient light, a white face towards the sun stays just below white
    bool shadows = true;
    float shadowDistance = 80;  // metres around the camera's focus that receive shadows

    static void reflect(Reflector<Light>& r);
};

// Sky, ambient light and fog for the whole scene; the first enabled one is used, defaults
// otherwise. Fog is linear in the distance from the camera.
class RenderSettings : public Behaviour {
    IR_COMPONENT(RenderSettings)
public:
    Color skyColour{0.33f, 0.55f, 0.85f, 1};
    Color horizonColour{0.78f, 0.86f, 0.93f, 1};
    Color groundColour{0.36f, 0.38f, 0.36f, 1};
    Color ambientColour{0.38f, 0.42f, 0.48f, 1};
    bool fog = true;
    Color fogColour{0.72f, 0.8f, 0.88f, 1};
    float fogStart = 120;
    float fogEnd = 600;

    static void reflect(Reflector<RenderSettings>& r);
};

// A rectangle of water centred on its object, in its x-z plane, with moving waves. Drawn
// translucent after the opaque scene.
class WaterSurface : public Behaviour {
    IR_COMPONENT(WaterSurface)
public:
    glm::vec2 size{100, 100};  // metres along x and z
    Color colour{0.1f, 0.35f, 0.5f, 0.8f};
    float waveHeight = 0.15f;  // metres
    float waveLength = 8;      // metres
    float waveSpeed = 1;       // metres per second

    static void reflect(Reflector<WaterSurface>& r);
};

// One camera-facing particle quad, in world space.
struct Billboard {
    glm::vec3 position{0};
    float size = 0.2f;  // metres, edge length
    Color colour{1, 1, 1, 1};
};

// The UI overlay in screen pixels, origin bottom-left, drawn in list order over every camera.
struct OverlayItem {
    enum class Kind { Rect, Image, Text };
    Kind kind = Kind::Rect;
    glm::vec2 min{0}, max{0};  // the rectangle; text is laid out inside it
    Color colour{1, 1, 1, 1};
    std::string image;          // Image: a texture under the content root
    glm::vec4 uv{0, 0, 1, 1};   // Image: u0, v0 (bottom-left), u1, v1 (top-right)
    std::string text;           // Text: UTF-8
    float fontSize = 24;        // Text: em size in pixels (a Chinese character is this wide)
    int alignX = 0, alignY = 0; // Text: -1 left/bottom, 0 centre, 1 right/top
    bool wrap = false;          // Text: break lines at the rectangle's width
    glm::vec2 clipMin{-1e9f}, clipMax{1e9f};  // scissor rectangle (masks, scroll views)
    // Rect and Image: drawn through these corners (bottom-left, bottom-right, top-right,
    // top-left of the uv square) instead of the rectangle, which then only bounds them.
    bool cornered = false;
    std::array<glm::vec2, 4> corners{};
    // A world-space canvas item (a health bar over an enemy): its depth in the main camera's
    // view, -1..1, tested against the scene so walls hide it. Below -1: drawn over everything.
    float depth = -2;
    bool depthTested() const { return depth >= -1; }
};
using OverlayList = std::vector<OverlayItem>;

// What one frame drew; the null backend counts the same calls a GPU would receive.
// How shadows are drawn, the settings' quality levels. Fast, the default, looks up the shadow
// map per pixel only on large receivers (ground, runways, buildings), where a shadow's edge
// crosses big faces, and per vertex on everything smaller (vehicles, robots, props): the lookup
// is a good share of a frame on software GL and small phone GPUs. Full is the graphics' full
// quality level: shadows per pixel everywhere with soft edges, a tone curve that rolls bright
// colours off instead of clipping them, and (chosen when the window opens, so from the next
// start) 4x multisampled edges. Off draws no shadows.
enum class ShadowQuality { Off = 0, Fast = 1, Full = 2 };

// The settings' graphics level. Low is the pixel path for software rasterisers and weak GPUs,
// which pay for every instruction of every pixel: fog from a value each vertex works out (exact
// for fog by view depth), the water's highlight per vertex on a coarser grid, and a minimap
// that draws only the land, roads, buildings and water under its markers (nothing small or
// see-through, no particles). High is the
// full path. Shadows stay, per the shadow setting, at both levels; the shadow setting's Full
// level draws the full path whatever this says.
enum class GraphicsQuality { Low = 0, High = 1 };
// Whether a GL renderer (GL_RENDERER) is a software rasteriser or a GPU too weak for the full
// path: the default graphics level follows it.
bool isLowEndRenderer(std::string_view renderer);

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;     // mesh instances drawn in the main passes, after culling
    int views = 0;         // cameras drawn
    int shadowCasters = 0;
    int overlayItems = 0;
    int billboards = 0;
    // Wall time of the frame's drawing on this thread: building the plan (gathering, culling,
    // batching, shadows, overlay) and handing it to the backend (the GL calls; nothing headless).
    double planMs = 0;
    double submitMs = 0;
    glm::ivec2 scene{0};  // pixels the views were drawn at (see RenderSystem::setRenderScale)
};

class RenderSystem : public Subsystem {
public:
    RenderSystem(World& world, std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;

    void render() override;
    void sceneChanged() override;

    // Asks for the GL backend (installRender does); it starts now if a context is current,
    // else when the window reports one.
    void wantGl(bool contextIsCurrent);
    void contextReady();
    void contextLost();
    // Every render system that exists now, in creation order (the window's GL context is one
    // per process and tells them all when it comes and goes).
    static std::vector<RenderSystem*>& liveRenderers();

    // The size of the drawable in pixels; the window reports it on every resize.
    void setTargetSize(glm::ivec2 pixels);
    glm::ivec2 targetSize() const { return m_target; }
    bool headless() const;

    // Where UI and particles come from, called once per rendered frame. By default the UI
    // system's draw list (world-space canvases projected through the main camera, under the
    // screen-space ones) and the particles of every enabled ParticleSystem are drawn.
    void setOverlaySource(std::function<void(OverlayList&, glm::ivec2 screen)> source);
    // A line of text drawn over everything at the bottom of the screen for the rest of the session
    // (something the player must know, such as progress that is not being saved); empty: none.
    void setNotice(std::string text) { m_notice = std::move(text); }
    const std::string& notice() const { return m_notice; }
    void setParticleSource(std::function<void(std::vector<Billboard>&)> source);

    // What the last frame drew. Headless, a frame is planned only when its figures are asked
    // for (here, once per frame at most), so headless runs do not pay for drawing nothing.
    const RenderStats& lastFrameStats();
    // Headless, plan every frame at the render phase as a window would (benchmarks that count
    // the whole frame but the GPU's work).
    void setPlanEveryFrame(bool on) { m_planEveryFrame = on; }
    void setShadowQuality(ShadowQuality q) { m_shadowQuality = q; }
    ShadowQuality shadowQuality() const { return m_shadowQuality; }
    void setGraphicsQuality(GraphicsQuality q) { m_graphicsQuality = q; }
    GraphicsQuality graphicsQuality() const { return m_graphicsQuality; }
    // The GL driver's renderer string (GL_RENDERER); empty headless.
    std::string rendererName() const;
    // Texels along each side of the shadow map (the settings offer 1024 and 2048).
    void setShadowResolution(int texels) { m_shadowResolution = std::clamp(texels, 256, 4096); }
    int shadowResolution() const { return m_shadowResolution; }
    // The share of the target's width and height the 3D scene is drawn at, 0.5 to 1 (clamped):
    // below one, the cameras draw into a smaller picture that is stretched over the screen, and
    // the UI is still drawn at the screen's full size. A software rasteriser or a small phone
    // GPU pays for every pixel it shades, so 0.75 costs about half the pixels of 1.
    void setRenderScale(float scale);
    float renderScale() const { return m_renderScale; }
    // The pixels the views are drawn at for a target of `target` pixels (at least 1 x 1).
    glm::ivec2 sceneSize(glm::ivec2 target) const;
    // The draw list of the main camera's view (see mainCamera): with recording on, each frame
    // planned keeps the objects whose meshes it drew (culled, before the depth test), so tests
    // can tell what a screenshot of the frame shows. Off by default: it costs a list per frame.
    void recordDrawList(bool on) { m_recordDrawList = on; }
    const std::vector<Handle<Object>>& mainViewObjects() const { return m_mainViewObjects; }
    // The camera whose view fills the screen: the lowest full-screen camera that is drawn (see
    // Camera: those under a later full-screen camera that clears are not). nullptr if there is
    // none. Audio puts its listener here.
    Camera* mainCamera() const;
    MeshLibrary& meshes() { return *m_meshes; }
    // The overlay's font (loaded on first use; also measures text for the UI layout).
    FontAtlas& font();

private:
    void drawFrame();

    World& m_world;
    std::unique_ptr<RenderBackend> m_backend;
    std::unique_ptr<MeshLibrary> m_meshes;
    std::shared_ptr<FontAtlas> m_font;
    glm::ivec2 m_target{1280, 720};
    RenderStats m_stats;
    bool m_measurerInstalled = false;
    bool m_wantsGl = false;
    bool m_planPending = false;  // headless: a frame was rendered but not yet planned
    bool m_recordDrawList = false;
    std::vector<Handle<Object>> m_mainViewObjects;
    bool m_planEveryFrame = false;
    ShadowQuality m_shadowQuality = ShadowQuality::Fast;
    GraphicsQuality m_graphicsQuality = GraphicsQuality::High;
    int m_shadowResolution = 1024;
    float m_renderScale = 1;
    std::function<void(OverlayList&, glm::ivec2)> m_overlaySource;
    std::string m_notice;
    std::function<void(std::vector<Billboard>&)> m_particleSource;
};

// The render system of a world; nullptr before installRender.
RenderSystem* renderer(World& world);

}  // namespace ir
