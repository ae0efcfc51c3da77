// The frame plan that the render system builds from the scene each frame, and the backend
// interface that executes it. Both backends count draw calls by the same rules (one call per
// batch per pass), so headless runs report the figures a GPU run would.
#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/render/render.h"

namespace ir {

class MeshLibrary;
class FontAtlas;

// Per-instance data, laid out as the instanced vertex attributes read it.
struct InstanceData {
    glm::mat4 model{1};
    glm::vec4 colour{1};
    glm::vec4 emissive{0};
    // Texture coordinates: x, y scale the model's (w = 0), or are the metres one repeat of the
    // texture covers when they come from the world position (w = 1); z is the strength of the
    // ground's large-scale colour variation (MeshRenderer::groundVariation).
    glm::vec4 uv{1, 1, 0, 0};
};

// Every instance of one mesh with one texture, drawn with one instanced call.
struct Batch {
    int mesh = -1;
    int texture = -1;
    bool translucent = false;
    bool pixelShadows = true;  // in a shadowed view: looked up per pixel, else per vertex
    std::vector<InstanceData> instances;
};

struct WaterDraw {
    glm::mat4 model{1};  // scales the unit grid to the surface's size
    glm::vec4 colour{1};
    float waveHeight = 0, waveLength = 1, waveSpeed = 0;
};

struct ViewPlan {
    glm::mat4 view{1}, projection{1};
    glm::vec3 eye{0};
    glm::ivec4 viewport{0};  // x, y, width, height in pixels
    CameraClear clear = CameraClear::Sky;
    bool sunInView = false;  // with the sky: the sun's disc is on or near the screen (one more draw)
    glm::vec4 clearColour{0};
    std::vector<Batch> batches;  // opaque first, then translucent
    std::vector<WaterDraw> water;
    bool drawParticles = true;
    // The low graphics level's corner view (the minimap): the ground only, its water on a
    // coarse grid (see GraphicsQuality).
    bool groundOnly = false;
};

struct ShadowPlan {
    bool enabled = false;
    int resolution = 1024;  // texels along each side of the map
    glm::mat4 viewProjection{1};
    std::vector<Batch> casters;
};

struct EnvironmentPlan {
    glm::vec3 sky{0}, horizon{0}, ground{0}, ambient{0}, fogColour{0};
    bool fog = false;
    float fogStart = 0, fogEnd = 1;
    glm::vec3 lightDirection{0, -1, 0};  // the way the light travels
    glm::vec3 lightColour{0};
};

struct FramePlan {
    glm::ivec2 target{0};
    // The pixels the cameras' views are drawn at: the target, or fewer at a render scale below
    // one, where the views go to an offscreen picture that is then stretched over the target
    // (one more draw call) before the overlay is drawn at the target's full size.
    glm::ivec2 scene{0};
    bool scaled() const { return scene != target; }
    bool fine = false;  // the full quality level: soft shadow edges and the tone curve
    bool cheap = false; // the low graphics level's pixel path (see GraphicsQuality)
    FontAtlas* font = nullptr;  // lays out the overlay's text
    float time = 0;
    EnvironmentPlan environment;
    ShadowPlan shadow;
    std::vector<ViewPlan> views;
    std::vector<Billboard> billboards;
    OverlayList overlay;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual bool isNull() const = 0;
    // Whether it can draw the views smaller and stretch them (FramePlan::scene); if not, every
    // plan has the scene at the target's size.
    virtual bool drawsScaled() const { return true; }
    // The driver's renderer string (GL_RENDERER); empty without a device.
    virtual std::string rendererName() const { return {}; }
    virtual void execute(const FramePlan& plan, MeshLibrary& meshes, RenderStats& stats) = 0;
};

// Counts what a GPU backend would draw for `plan`, without a device.
std::unique_ptr<RenderBackend> makeNullBackend();
// The OpenGL (ES 3.0 / 3.3 core) backend; nullptr (logged) when the current context lacks it.
std::unique_ptr<RenderBackend> makeGlBackend();

// The default sources: the UI system's draw list (world-space canvases projected through
// `camera`, under the screen-space ones), and the particles of every playing ParticleSystem
// (when the particle module is part of the build).
void overlayFromUi(World& world, OverlayList& out, const Camera* camera, glm::ivec2 target);
void billboardsFromParticles(World& world, std::vector<Billboard>& out);
// The session notice (RenderSystem::setNotice): the text on a dark box at the bottom centre of
// the screen, over everything else.
void appendNotice(OverlayList& out, const std::string& text, glm::ivec2 target);

// Draw calls the overlay needs: one per run of items sharing a texture and a clip rectangle
// (rectangles and text share the font atlas; each image is its own texture).
bool sharesOverlayRun(const OverlayItem& previous, const OverlayItem& item);
int overlayDrawCalls(const OverlayList& overlay);

}  // namespace ir
