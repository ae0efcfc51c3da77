// The render system: gathers the scene's cameras, meshes, light, settings and water once per
// frame into a plan of instanced batches, culled per camera, and hands it to the backend.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <unordered_map>

#include "platform/render/backend.h"
#include "platform/render/font.h"
#include "platform/log/log.h"
#include "platform/render/mesh.h"
#include "platform/render/render.h"
#include "platform/ui/ui_system.h"

namespace ir {
namespace {

// The UI lays text out with the metrics of the font the overlay draws it with.
class FontMeasurer final : public TextMeasurer {
public:
    explicit FontMeasurer(std::shared_ptr<FontAtlas> font) : m_font(std::move(font)) { m_font->ensureLoaded(); }
    float advance(char32_t cp, float fontSize, std::string_view) const override {
        return m_font->advance(uint32_t(cp), fontSize);
    }
    float lineHeight(float fontSize, std::string_view) const override { return m_font->lineHeight(fontSize); }

private:
    std::shared_ptr<FontAtlas> m_font;
};

glm::vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }
glm::vec4 rgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }

struct Item {
    Object* object;  // for this frame's draw list only
    int mesh, texture, layer;
    bool castShadows, translucent;
    InstanceData instance;
    glm::vec3 centre;
    float radius;
};

struct Gathered {
    std::vector<Camera*> cameras;
    std::vector<Item> items;
    std::vector<WaterSurface*> water;
    Light* light = nullptr;
    RenderSettings* settings = nullptr;
};

// Planes of the view volume (inward normals), from the combined matrix.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (auto& p : planes) p /= glm::length(glm::vec3(p));
    }
    bool sees(const glm::vec3& c, float r) const {
        for (auto& p : planes)
            if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

float maxScale(const glm::mat4& m) {
    return std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

// Groups items into batches keyed by mesh, texture and translucency; opaque batches first.
// Batches and their instances keep the order in which items were added.
class Batcher {
public:
    // `apart`: the item goes in a batch of its own kind (the very large ones, drawn last).
    // `pixelShadows`: its batch looks shadows up per pixel.
    void add(const Item& it, bool byTexture, bool apart = false, bool pixelShadows = true) {
        uint64_t key = (uint64_t(uint32_t(it.mesh)) << 35) | (uint64_t(uint32_t(byTexture ? it.texture + 1 : 0)) << 3) |
                       (uint64_t(pixelShadows) << 2) | (uint64_t(apart) << 1) | uint64_t(it.translucent);
        auto [pos, fresh] = m_index.try_emplace(key, m_batches.size());
        if (fresh) m_batches.push_back({it.mesh, byTexture ? it.texture : -1, it.translucent, pixelShadows, {}});
        m_batches[pos->second].instances.push_back(it.instance);
    }
    std::vector<Batch> take() {
        std::stable_partition(m_batches.begin(), m_batches.end(), [](const Batch& b) { return !b.translucent; });
        return std::move(m_batches);
    }

private:
    std::unordered_map<uint64_t, size_t> m_index;
    std::vector<Batch> m_batches;
};

}  // namespace

RenderSystem::RenderSystem(World& world, std::unique_ptr<RenderBackend> backend)
    : m_world(world),
      m_backend(std::move(backend)),
      m_meshes(std::make_unique<MeshLibrary>()),
      m_font(std::make_shared<FontAtlas>()) {
    liveRenderers().push_back(this);
}

RenderSystem::~RenderSystem() { std::erase(liveRenderers(), this); }

std::vector<RenderSystem*>& RenderSystem::liveRenderers() {
    static std::vector<RenderSystem*> live;
    return live;
}

RenderSystem* renderer(World& world) { return world.subsystem<RenderSystem>(); }

FontAtlas& RenderSystem::font() { return *m_font; }

void RenderSystem::wantGl(bool contextIsCurrent) {
    m_wantsGl = true;
    if (contextIsCurrent) contextReady();
}

void RenderSystem::contextReady() {
    if (!m_wantsGl || !m_backend->isNull()) return;
    if (auto gl = makeGlBackend()) m_backend = std::move(gl);
    else logWarning("no usable OpenGL context: drawing nothing (null renderer)");
}

void RenderSystem::contextLost() {
    // GL objects die with their context; the GL backend deletes none of them.
    if (!m_backend->isNull()) m_backend = makeNullBackend();
    m_measurerInstalled = false;
}

bool RenderSystem::headless() const { return m_backend->isNull(); }
std::string RenderSystem::rendererName() const { return m_backend->rendererName(); }

bool isLowEndRenderer(std::string_view renderer) {
    // Mesa's and other software rasterisers, and GPUs from before the phones the game targets.
    static constexpr std::string_view kLowEnd[] = {"llvmpipe", "softpipe", "swrast", "software", "swiftshader",
                                                   "basic render", "mali-t6", "mali-t7", "adreno (tm) 3",
                                                   "adreno (tm) 4", "powervr rogue g6", "intel(r) hd graphics 2",
                                                   "intel(r) hd graphics 3"};
    std::string lower(renderer);
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    for (std::string_view word : kLowEnd)
        if (lower.find(word) != std::string::npos) return true;
    return false;
}
void RenderSystem::setTargetSize(glm::ivec2 pixels) { m_target = glm::max(pixels, glm::ivec2(1)); }
void RenderSystem::sceneChanged() {}

void RenderSystem::setRenderScale(float scale) {
    m_renderScale = std::isfinite(scale) ? std::clamp(scale, 0.5f, 1.0f) : 1.0f;
}

glm::ivec2 RenderSystem::sceneSize(glm::ivec2 target) const {
    if (m_renderScale >= 1 || !m_backend->drawsScaled()) return target;
    return glm::max(glm::ivec2(glm::round(glm::vec2(target) * m_renderScale)), glm::ivec2(1));
}

void RenderSystem::setOverlaySource(std::function<void(OverlayList&, glm::ivec2)> source) {
    m_overlaySource = std::move(source);
}
void RenderSystem::setParticleSource(std::function<void(std::vector<Billboard>&)> source) {
    m_particleSource = std::move(source);
}

namespace {

std::vector<Camera*> sortedCameras(std::vector<Camera*> cams) {
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return cams;
}

Gathered gather(World& world, MeshLibrary& meshes) {
    Gathered g;
    world.forEachActive([&](Object& o) {
        MeshFilter* filter = nullptr;
        MeshRenderer* renderer = nullptr;
        for (auto& c : o.components()) {
            Component* comp = c.get();
            if (auto* f = dynamic_cast<MeshFilter*>(comp)) filter = f;
            else if (auto* r = dynamic_cast<MeshRenderer*>(comp)) { if (r->enabled() && !renderer) renderer = r; }
            else if (auto* cam = dynamic_cast<Camera*>(comp)) { if (cam->enabled()) g.cameras.push_back(cam); }
            else if (auto* w = dynamic_cast<WaterSurface*>(comp)) { if (w->enabled()) g.water.push_back(w); }
            else if (auto* l = dynamic_cast<Light*>(comp)) { if (l->enabled() && !g.light) g.light = l; }
            else if (auto* s = dynamic_cast<RenderSettings*>(comp)) { if (s->enabled() && !g.settings) g.settings = s; }
        }
        if (!filter || !renderer) return;
        int mesh = meshes.find(filter->mesh);
        const MeshData* data = meshes.get(mesh);
        if (!data) return;
        Item it;
        it.mesh = mesh;
        // The renderer's texture, else the one the model's materials name.
        it.texture = renderer->texture.empty() ? meshes.meshTexture(mesh) : meshes.findTexture(renderer->texture);
        it.object = &o;
        it.layer = o.layer();
        it.castShadows = renderer->castShadows;
        it.translucent = renderer->colour.a < 0.999f;
        it.instance.model = o.transform().localToWorld();
        it.instance.colour = rgba(renderer->colour);
        it.instance.emissive = glm::vec4(rgb(renderer->emissive), 0);
        glm::vec2 tile = renderer->worldTexture ? glm::max(renderer->textureScale, glm::vec2(1e-3f)) : renderer->textureScale;
        it.instance.uv = glm::vec4(tile, std::clamp(renderer->groundVariation, 0.0f, 1.0f), renderer->worldTexture ? 1 : 0);
        it.centre = glm::vec3(it.instance.model * glm::vec4(data->boundsCentre(), 1));
        it.radius = data->boundingRadius() * maxScale(it.instance.model);
        g.items.push_back(it);
    });
    g.cameras = sortedCameras(std::move(g.cameras));
    return g;
}

EnvironmentPlan environmentOf(const Gathered& g) {
    RenderSettings defaults;
    const RenderSettings& s = g.settings ? *g.settings : defaults;
    EnvironmentPlan e;
    e.sky = rgb(s.skyColour);
    e.horizon = rgb(s.horizonColour);
    e.ground = rgb(s.groundColour);
    e.ambient = rgb(s.ambientColour);
    e.fog = s.fog;
    e.fogColour = rgb(s.fogColour);
    e.fogStart = s.fogStart;
    e.fogEnd = std::max(s.fogEnd, s.fogStart + 0.01f);
    if (g.light) {
        e.lightDirection = glm::normalize(g.light->transform().forward());
        e.lightColour = rgb(g.light->colour) * g.light->intensity;
    } else {
        e.lightDirection = glm::normalize(glm::vec3(0.3f, -1, 0.5f));
        e.lightColour = glm::vec3(0);
    }
    return e;
}

// An orthographic box along the light around the main camera's focus, snapped to shadow-map
// texels so shadows do not shimmer as the camera moves.
ShadowPlan shadowOf(const Gathered& g, const Camera* main) {
    ShadowPlan s;
    if (!g.light || !g.light->shadows || !main) return s;
    constexpr float kMapSize = 1024;  // the GL backend's shadow map
    float r = std::max(g.light->shadowDistance, 1.0f) * 0.5f;
    glm::vec3 dir = glm::normalize(g.light->transform().forward());
    glm::vec3 centre = main->transform().position() + main->transform().forward() * r * 0.8f;
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 rot = glm::lookAt(glm::vec3(0), dir, up);
    glm::vec3 c = glm::vec3(rot * glm::vec4(centre, 1));
    float texel = 2 * r / kMapSize;
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    float d = -c.z;
    s.viewProjection = glm::ortho(c.x - r, c.x + r, c.y - r, c.y + r, d - 4 * r, d + r) * rot;
    s.enabled = true;
    Batcher casters;
    for (const Item& it : g.items) {
        if (!it.castShadows || it.translucent) continue;
        glm::vec3 p = glm::vec3(rot * glm::vec4(it.centre, 1));
        if (std::abs(p.x - c.x) > r + it.radius || std::abs(p.y - c.y) > r + it.radius) continue;
        if (-p.z > d + r + it.radius || -p.z < d - 4 * r - it.radius) continue;
        casters.add(it, false);
    }
    s.casters = casters.take();
    return s;
}

}  // namespace

namespace {

bool coversScreen(const Camera& c) {
    return c.viewportPosition.x <= 0.001f && c.viewportPosition.y <= 0.001f && c.viewportSize.x >= 0.999f &&
           c.viewportSize.y >= 0.999f;
}

// Cameras drawn under a later one that covers the screen and clears it would be painted over:
// only that camera and the ones above it are drawn.
void dropHiddenCameras(std::vector<Camera*>& cams) {
    for (size_t i = cams.size(); i-- > 0;)
        if (coversScreen(*cams[i]) &&
            (cams[i]->clearFlags == CameraClear::Sky || cams[i]->clearFlags == CameraClear::SolidColour)) {
            cams.erase(cams.begin(), cams.begin() + std::ptrdiff_t(i));
            return;
        }
}

bool onLayer(uint32_t mask, int layer) { return layer < 0 || layer >= 32 || ((mask >> layer) & 1u); }

// One camera's part of the frame: its matrices and viewport, the batches of what it sees
// (culled by layer and view volume, sorted for the depth test or for blending), its water.
// `drawn`, when given, receives the objects of every item the view draws.
// `vertexShadows`: things smaller than a large receiver take their shadows per vertex.
// `groundOnly`: only opaque things at least kGroundOnly across (land, roads, buildings), for a
// map whose markers show the vehicles and props.
// The matrices follow the target's shape; the viewport is in the `scene` picture's pixels.
ViewPlan planView(const Camera& cam, const Gathered& g, glm::ivec2 target, glm::ivec2 scene, bool vertexShadows,
                  bool groundOnly, std::vector<Handle<Object>>* drawn) {
    ViewPlan v;
    v.view = cam.viewMatrix();
    v.projection = cam.projectionMatrix(target);
    v.eye = cam.transform().position();
    glm::vec2 p = glm::clamp(cam.viewportPosition, glm::vec2(0), glm::vec2(1));
    glm::vec2 sz = glm::clamp(cam.viewportSize, glm::vec2(0), glm::vec2(1) - p);
    v.viewport = {int(p.x * float(scene.x)), int(p.y * float(scene.y)), int(sz.x * float(scene.x)),
                  int(sz.y * float(scene.y))};
    v.clear = cam.clearFlags;
    v.clearColour = rgba(cam.clearColour);
    uint32_t mask = uint32_t(cam.cullingMask);
    Frustum frustum(v.projection * v.view);
    // Opaque things near to far, so hidden pixels fail the depth test early, with the very large
    // ones (ground, sea floor, runways) in batches of their own after everything else: drawn
    // first, they would be shaded under every building and vehicle standing on them.
    // Translucent ones far to near, so they blend in the right order.
    struct Visible {
        const Item* item;
        float key;
        bool large;
    };
    constexpr float kLarge = 40;  // metres of bounding radius
    // Things smaller than a pixel across are left out: the minimap's view over a whole town, or
    // a lamp far down the street, would cost vertex work and draw nothing visible.
    // Counted in the target's pixels, so a smaller scene picture drops nothing the full-size one shows.
    const float pixelsPerMetre = v.projection[1][1] * float(int(sz.y * float(target.y))) * 0.5f;  // at 1 m away
    const bool ortho = cam.orthographic;
    std::vector<Visible> visible;
    constexpr float kGroundOnly = 4;  // metres of bounding radius: more than a car or a tree
    for (const Item& it : g.items) {
        if (groundOnly && (it.translucent || it.radius < kGroundOnly)) continue;
        if (!onLayer(mask, it.layer) || !frustum.sees(it.centre, it.radius)) continue;
        glm::vec3 d = it.centre - v.eye;
        float distance2 = glm::dot(d, d);
        float across = 2 * it.radius * pixelsPerMetre;
        if (ortho ? across < 1 : across * across < distance2) continue;
        const bool large = !it.translucent && it.radius > kLarge;
        visible.push_back({&it, it.translucent ? -distance2 : distance2 + (large ? 1e12f : 0.0f), large});
    }
    std::sort(visible.begin(), visible.end(), [](const Visible& a, const Visible& b) { return a.key < b.key; });
    // Shadow receivers this large (bounding radius, metres) look shadows up per pixel at the
    // Fast quality: a building's wall or the ground has too few vertices to carry a shadow's edge.
    constexpr float kPixelShadowed = 8;
    Batcher batches;
    for (const Visible& vis : visible)
        batches.add(*vis.item, true, vis.large,
                    !vertexShadows || vis.item->radius >= kPixelShadowed);
    if (drawn)
        for (const Visible& vis : visible) drawn->push_back(vis.item->object);
    v.batches = batches.take();
    for (WaterSurface* w : g.water) {
        if (!onLayer(mask, w->object().layer())) continue;
        const Transform& t = w->transform();
        float radius = 0.5f * glm::length(w->size) + 2 * std::abs(w->waveHeight);
        if (!frustum.sees(t.position(), radius)) continue;
        WaterDraw d;
        d.model = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation()) *
                  glm::scale(glm::mat4(1), glm::vec3(w->size.x, 1, w->size.y));
        d.colour = rgba(w->colour);
        d.waveHeight = w->waveHeight;
        d.waveLength = std::max(w->waveLength, 0.1f);
        d.waveSpeed = w->waveSpeed;
        v.water.push_back(d);
    }
    v.drawParticles = onLayer(mask, 0) && !groundOnly;  // particles are drawn by cameras that see layer 0
    v.groundOnly = groundOnly;
    return v;
}

// Whether the sun's quad (about 7.5 degrees around the sun) can reach the view: the direction
// is in front of a perspective camera and projects within a margin of the screen.
bool sunInView(const ViewPlan& v, glm::vec3 towardsSun) {
    glm::vec4 clip = v.projection * v.view * glm::vec4(towardsSun, 0);
    if (clip.w <= 1e-4f) return false;
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    float margin = 1 + 0.3f * std::max(v.projection[0][0], v.projection[1][1]);
    return std::abs(ndc.x) <= margin && std::abs(ndc.y) <= margin;
}

}  // namespace

Camera* RenderSystem::mainCamera() const {
    std::vector<Camera*> cams;
    m_world.forEachActive([&](Object& o) {
        for (auto* c : o.getComponents<Camera>())
            if (c->enabled()) cams.push_back(c);
    });
    cams = sortedCameras(std::move(cams));
    dropHiddenCameras(cams);
    for (Camera* c : cams)
        if (coversScreen(*c)) return c;
    return nullptr;
}

void RenderSystem::render() {
    if (headless() && !m_planEveryFrame) {
        m_planPending = true;
        return;
    }
    drawFrame();
}

const RenderStats& RenderSystem::lastFrameStats() {
    if (m_planPending) {
        m_planPending = false;
        drawFrame();
    }
    return m_stats;
}

void RenderSystem::drawFrame() {
    if (!m_measurerInstalled && !headless())
        if (UiSystem* u = ui(m_world)) {
            if (m_font->ensureLoaded()) u->setTextMeasurer(std::make_shared<FontMeasurer>(m_font));
            m_measurerInstalled = true;
        }
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    FramePlan plan;
    plan.target = m_target;
    plan.scene = sceneSize(m_target);
    plan.time = float(m_world.time().time);
    Gathered g = gather(m_world, *m_meshes);
    plan.environment = environmentOf(g);

    dropHiddenCameras(g.cameras);
    const Camera* main = nullptr;
    for (Camera* cam : g.cameras)
        if (coversScreen(*cam)) {
            main = cam;
            break;
        }
    if (!main && !g.cameras.empty()) main = g.cameras.front();
    plan.fine = m_shadowQuality == ShadowQuality::Full;
    plan.cheap = !plan.fine && m_graphicsQuality == GraphicsQuality::Low;
    if (m_shadowQuality != ShadowQuality::Off) plan.shadow = shadowOf(g, main);
    plan.shadow.resolution = m_shadowResolution;
    m_mainViewObjects.clear();

    for (Camera* cam : g.cameras) {
        // At the low level a corner view (the minimap) draws only the ground under its markers.
        const bool groundOnly = plan.cheap && cam != main && !coversScreen(*cam);
        ViewPlan v = planView(*cam, g, m_target, plan.scene, plan.shadow.enabled && m_shadowQuality == ShadowQuality::Fast,
                              groundOnly, m_recordDrawList && cam == main ? &m_mainViewObjects : nullptr);
        v.sunInView = v.clear == CameraClear::Sky && sunInView(v, -plan.environment.lightDirection);
        if (v.viewport.z > 0 && v.viewport.w > 0) plan.views.push_back(std::move(v));
    }
    if (m_particleSource) m_particleSource(plan.billboards);
    else billboardsFromParticles(m_world, plan.billboards);
    if (m_overlaySource) m_overlaySource(plan.overlay, m_target);
    else overlayFromUi(m_world, plan.overlay, main, m_target);
    if (!m_notice.empty()) appendNotice(plan.overlay, m_notice, m_target);
    plan.font = m_font.get();

    m_stats = RenderStats{};
    m_stats.scene = plan.scene;
    auto planned = Clock::now();
    m_backend->execute(plan, *m_meshes, m_stats);
    m_stats.planMs = std::chrono::duration<double, std::milli>(planned - start).count();
    m_stats.submitMs = std::chrono::duration<double, std::milli>(Clock::now() - planned).count();
}

}  // namespace ir
