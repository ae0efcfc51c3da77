// The OpenGL backend: OpenGL ES 3.0 or OpenGL 3.3 core through libepoxy. Meshes and textures are
// uploaded on first use; all instance data of a frame goes up in one buffer; each batch is one
// instanced draw. Passes: shadow map, then per camera sky, opaque, water, translucent,
// particles (into an offscreen picture at a render scale below one, then stretched over the
// screen); the overlay last, at the screen's full size.
#include "platform/render/gl.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <unordered_map>

#include "platform/log/log.h"
#include "platform/render/backend.h"
#include "platform/render/font.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/image.h"
#include "platform/render/mesh.h"

namespace ir {
namespace {

const char* levelDefine(int level) { return level == 1 ? "#define FINE\n" : level == 2 ? "#define CHEAP\n" : ""; }

// Filtering of the bound 2D texture, clamped at its edges (render targets, the shadow map, the
// glyph atlas: nothing that tiles).
void sampleClamped(GLint filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

constexpr int kShadowSize = 1024;  // until a plan asks for another size
// Cells along each side of the water's grid: the full level's, the low level's (a quarter of the
// vertices, which a software rasteriser shades on the thread that draws) and the minimap's at
// the low level, seen from high above.
constexpr int kWaterGrid = 64, kWaterGridLow = 32, kWaterGridMap = 8;
constexpr int kSkyGrid = 24;
constexpr uint64_t kErrorCheckFrames = 256;  // frames between checks for OpenGL errors

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

struct Texture {
    GLuint id = 0;
};

// The offscreen picture the views draw into at a render scale below one: colour and depth
// textures, made again when the size changes.
struct SceneTarget {
    GLuint fbo = 0, colour = 0, depth = 0;
    glm::ivec2 size{0};
    bool failed = false;  // could not be made (logged once): the views draw straight to the screen
};

class Program {
public:
    GLuint id = 0;
    GLint loc(const char* name) {
        auto it = m_locs.find(name);
        if (it != m_locs.end()) return it->second;
        GLint l = glGetUniformLocation(id, name);
        m_locs.emplace(name, l);
        return l;
    }
    void set(const char* n, const glm::mat4& m) { glUniformMatrix4fv(loc(n), 1, GL_FALSE, glm::value_ptr(m)); }
    void set(const char* n, const glm::vec4& v) { glUniform4fv(loc(n), 1, glm::value_ptr(v)); }
    void set(const char* n, const glm::vec3& v) { glUniform3fv(loc(n), 1, glm::value_ptr(v)); }
    void set(const char* n, const glm::vec2& v) { glUniform2fv(loc(n), 1, glm::value_ptr(v)); }
    void set(const char* n, float v) { glUniform1f(loc(n), v); }
    void set(const char* n, int v) { glUniform1i(loc(n), v); }

private:
    std::unordered_map<std::string, GLint> m_locs;
};

class GlBackend : public RenderBackend {
public:
    bool init();
    ~GlBackend() override;
    void drawSun(const FramePlan& plan, const ViewPlan& v, RenderStats& stats);
    static GpuMesh uploadGrid(int cells, glm::vec3 origin, glm::vec3 u, glm::vec3 v);
    bool isNull() const override { return false; }
    bool drawsScaled() const override { return !m_scene.failed; }
    std::string rendererName() const override { return m_renderer; }
    void execute(const FramePlan& plan, MeshLibrary& meshes, RenderStats& stats) override;

private:
    bool build(Program& p, const char* vs, const char* fs, bool common, const char* label,
               const std::string& defines = {});
    enum class Shadowing { None = 0, PerPixel = 1, PerVertex = 2 };
    Program& useMeshProgram(bool textured, Shadowing shadowing, const FramePlan& plan, const ViewPlan& v);
    static Shadowing shadowingOf(bool shadowedView, const Batch& b) {
        return !shadowedView ? Shadowing::None : b.pixelShadows ? Shadowing::PerPixel : Shadowing::PerVertex;
    }
    GLuint compile(GLenum type, const std::string& src, const char* label);
    GpuMesh* mesh(int id, MeshLibrary& lib);
    GLuint texture(int id, MeshLibrary& lib);
    GLuint imageTexture(const std::string& path);
    GLuint loadTexture(const std::string& path);
    void setInstanceAttributes(GLsizeiptr offset);
    void drawBatch(const Batch& b, GLsizeiptr offset, MeshLibrary& lib, bool textured, RenderStats& stats);
    void setEnvironment(Program& p, const FramePlan& plan, const ViewPlan& v);
    void drawView(const FramePlan& plan, const ViewPlan& v, size_t viewIndex, MeshLibrary& lib, RenderStats& stats);
    // `onScenePicture`: the scene was drawn offscreen, so depth-tested items read its depth.
    void drawOverlay(const FramePlan& plan, bool onScenePicture, RenderStats& stats);
    bool sceneTarget(glm::ivec2 size);
    void stretchScene(const FramePlan& plan, RenderStats& stats);

    bool m_es = false;
    std::string m_header;
    std::string m_renderer;
    // The shaders by level: the fast path, the full quality level's, the low graphics level's.
    enum Level { kFast = 0, kFine = 1, kCheap = 2 };
    static Level levelOf(const FramePlan& plan) { return plan.fine ? kFine : plan.cheap ? kCheap : kFast; }
    Program m_meshVariants[18];  // index: textured + 2 * shadowing + 6 * level
    Program m_waterVariants[3];  // index: level
    bool m_meshFailed[18] = {}, m_waterFailed[3] = {};  // variants of the other levels that did not build
    bool buildMeshVariant(int index);
    bool buildWaterVariant(int index);
    Program& variantOr(Program* variants, bool* failed, int wanted, int fast, bool (GlBackend::*build)(int));
    Program m_depth, m_sky, m_sun, m_particles, m_overlay;
    Program m_stretch;
    Program m_overlayOnScene;  // world-space items tested against the scene picture's depth
    SceneTarget m_scene;
    GLuint m_emptyVao = 0;
    std::unordered_map<int, GpuMesh> m_meshes;
    std::unordered_map<int, GLuint> m_textures;
    std::unordered_map<std::string, GLuint> m_images;
    GLuint m_white = 0;
    GLuint m_instanceVbo = 0;
    GLuint m_shadowFbo = 0, m_shadowTex = 0;
    int m_shadowSize = kShadowSize;
    GpuMesh m_waterGrid, m_waterGridLow, m_waterGridMap, m_skyGrid;
    GLuint m_sunVao = 0;
    GLuint m_particleVao = 0, m_particleQuad = 0, m_particleVbo = 0;
    GLuint m_overlayVao = 0, m_overlayVbo = 0, m_atlasTex = 0;
    std::vector<InstanceData> m_frameInstances;
    std::vector<GLsizeiptr> m_offsets;  // per batch, in plan order: shadow casters, then views
    int m_preparedPrograms = 0;         // mesh variants whose view uniforms are set
    size_t m_shadowView = 0;            // the view that receives shadows
};

GLuint GlBackend::compile(GLenum type, const std::string& src, const char* label) {
    GLuint s = glCreateShader(type);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        logError(std::string("shader ") + label + ": " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

bool GlBackend::build(Program& p, const char* vs, const char* fs, bool common, const char* label,
                      const std::string& defines) {
    // Meshes and water light per vertex, so their vertex stages get the shared lighting code too.
    bool commonVs = std::string(label) == "mesh" || std::string(label) == "water";
    GLuint v = compile(GL_VERTEX_SHADER, m_header + defines + (commonVs ? shaders::kCommon : "") + vs, label);
    GLuint f = compile(GL_FRAGMENT_SHADER, m_header + defines + (common ? shaders::kCommon : "") + fs, label);
    if (!v || !f) return false;
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        logError(std::string("shader program ") + label + ": " + log);
        return false;
    }
    return true;
}

bool GlBackend::buildMeshVariant(int i) {
    const int shadowing = (i % 6) / 2;
    std::string defines = std::string(i & 1 ? "#define TEXTURED\n" : "") +
                          (shadowing == 1 ? "#define SHADOWED\n" : shadowing == 2 ? "#define VERTEX_SHADOWED\n" : "") +
                          levelDefine(i / 6);
    return build(m_meshVariants[i], shaders::kMeshVertex, shaders::kMeshFragment, true, "mesh", defines);
}

bool GlBackend::buildWaterVariant(int i) {
    return build(m_waterVariants[i], shaders::kWaterVertex, shaders::kWaterFragment, true, "water", levelDefine(i));
}

// A variant of another level than the fast one, built on first use; where it fails to build
// (logged), the fast one.
Program& GlBackend::variantOr(Program* variants, bool* failed, int wanted, int fast, bool (GlBackend::*build)(int)) {
    if (!variants[wanted].id && !failed[wanted] && !(this->*build)(wanted)) failed[wanted] = true;
    return variants[wanted].id ? variants[wanted] : variants[fast];
}

bool GlBackend::init() {
    m_es = !glIsDesktop();
    int version = glVersionNumber();
    if ((m_es && version < 30) || (!m_es && version < 33)) {
        logWarning("OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
                   " is too old: the renderer needs OpenGL ES 3.0 or OpenGL 3.3");
        return false;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    m_renderer = renderer ? renderer : "";
    m_header = m_es ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
                    : "#version 330 core\n";
    // The other levels' variants are built when first drawn: a software rasteriser takes tens
    // of milliseconds per program, which a level load at another level should not pay.
    for (int i = 0; i < 6; ++i)
        if (!buildMeshVariant(i)) return false;
    if (!buildWaterVariant(0)) return false;
    if (!build(m_depth, shaders::kDepthVertex, shaders::kDepthFragment, false, "depth") ||
        !build(m_sky, shaders::kSkyVertex, shaders::kSkyFragment, false, "sky") ||
        !build(m_sun, shaders::kSunVertex, shaders::kSunFragment, false, "sun") ||
        !build(m_particles, shaders::kParticleVertex, shaders::kParticleFragment, false, "particles") ||
        !build(m_overlay, shaders::kOverlayVertex, shaders::kOverlayFragment, false, "overlay") ||
        !build(m_overlayOnScene, shaders::kOverlayVertex, shaders::kOverlayFragment, false, "overlay",
               "#define SCENE_DEPTH\n") ||
        !build(m_stretch, shaders::kStretchVertex, shaders::kStretchFragment, false, "stretch"))
        return false;
    glGenVertexArrays(1, &m_emptyVao);
    // Whether this context can draw into an offscreen picture is known before the first frame
    // asks for one (drawsScaled).
    sceneTarget({16, 16});

    glGenBuffers(1, &m_instanceVbo);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The shadow map: a depth texture compared in the shader (2x2 filtered by the sampler).
    glGenTextures(1, &m_shadowTex);
    glBindTexture(GL_TEXTURE_2D, m_shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    sampleClamped(GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &m_shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowTex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        logWarning("shadow map framebuffer incomplete: shadows are off");
        glDeleteFramebuffers(1, &m_shadowFbo);
        m_shadowFbo = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // The water grid: kWaterGrid² cells over the unit square in x-z, for the wave displacement;
    // the sky grid covers the screen in normalised device coordinates, for its per-vertex colour.
    m_waterGrid = uploadGrid(kWaterGrid, {-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1});
    m_waterGridLow = uploadGrid(kWaterGridLow, {-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1});
    m_waterGridMap = uploadGrid(kWaterGridMap, {-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1});
    m_skyGrid = uploadGrid(kSkyGrid, {-1, -1, 0}, {2, 0, 0}, {0, 2, 0});

    // Particles: one quad, instanced with position, size and colour.
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glGenVertexArrays(1, &m_particleVao);
    glBindVertexArray(m_particleVao);
    glGenBuffers(1, &m_particleQuad);
    glBindBuffer(GL_ARRAY_BUFFER, m_particleQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    // The sun's quad shares the corners, without instance data.
    glGenVertexArrays(1, &m_sunVao);
    glBindVertexArray(m_sunVao);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindVertexArray(m_particleVao);
    glGenBuffers(1, &m_particleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_particleVbo);
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard), nullptr);
    glVertexAttribDivisor(4, 1);
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard), reinterpret_cast<void*>(offsetof(Billboard, colour)));
    glVertexAttribDivisor(8, 1);

    glGenVertexArrays(1, &m_overlayVao);
    glBindVertexArray(m_overlayVao);
    glGenBuffers(1, &m_overlayVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_overlayVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, colour)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, depth)));
    glGenTextures(1, &m_atlasTex);
    glBindTexture(GL_TEXTURE_2D, m_atlasTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    sampleClamped(GL_LINEAR);
    glBindVertexArray(0);
    return glGetError() == GL_NO_ERROR;
}

// cells² quads over the parallelogram origin + [0,1]·u + [0,1]·v; positions only.
GpuMesh GlBackend::uploadGrid(int cells, glm::vec3 origin, glm::vec3 u, glm::vec3 v) {
    std::vector<glm::vec3> positions;
    std::vector<uint32_t> indices;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) positions.push_back(origin + u * (float(i) / cells) + v * (float(j) / cells));
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            uint32_t a = uint32_t(j * (cells + 1) + i), b = a + 1, c = a + cells + 1, d = c + 1;
            indices.insert(indices.end(), {a, c, d, a, d, b});
        }
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(glm::vec3)), positions.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    g.indexCount = GLsizei(indices.size());
    return g;
}

GlBackend::~GlBackend() {
    // The context may already be gone when the world is torn down after the window; GL objects
    // die with their context, so nothing is deleted here.
}

GpuMesh* GlBackend::mesh(int id, MeshLibrary& lib) {
    if (auto it = m_meshes.find(id); it != m_meshes.end()) return it->second.vao ? &it->second : nullptr;
    GpuMesh& g = m_meshes[id];
    const MeshData* d = lib.get(id);
    if (!d) return nullptr;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d->vertices.size() * sizeof(Vertex)), d->vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, colour)));
    glEnableVertexAttribArray(10);
    glVertexAttribPointer(10, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, emissive)));
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d->indices.size() * 4), d->indices.data(), GL_STATIC_DRAW);
    g.indexCount = GLsizei(d->indices.size());
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    for (GLuint a : {4, 5, 6, 7, 8, 9, 11}) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return &g;
}

// Level 0 and every smaller level down to 1x1, each the 2x2 average of the one above. Made on the
// CPU: a software GL generates mipmaps with a blit shader it first has to compile, which costs a
// level's first frame more than the whole upload.
void uploadMipChain(std::vector<unsigned char> level, int w, int h) {
    for (int l = 0;; ++l) {
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        if (w == 1 && h == 1) break;
        int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        std::vector<unsigned char> next(size_t(nw) * size_t(nh) * 4);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x)
                for (int c = 0; c < 4; ++c) {
                    int x1 = std::min(2 * x + 1, w - 1), y1 = std::min(2 * y + 1, h - 1);
                    auto at = [&](int px, int py) { return int(level[(size_t(py) * size_t(w) + size_t(px)) * 4 + size_t(c)]); };
                    next[(size_t(y) * size_t(nw) + size_t(x)) * 4 + size_t(c)] =
                        static_cast<unsigned char>((at(2 * x, 2 * y) + at(x1, 2 * y) + at(2 * x, y1) + at(x1, y1) + 2) / 4);
                }
        level = std::move(next);
        w = nw;
        h = nh;
    }
}

GLuint GlBackend::loadTexture(const std::string& path) {
    ImageData image;
    std::string error;
    if (!loadContentImage(path, image, error)) {
        logWarning("texture '" + path + "': " + error + "; drawn white");
        return m_white;
    }
    const int w = image.width, h = image.height;
    // Image rows run top to bottom; GL's texture rows bottom to top.
    std::vector<unsigned char> flipped(image.rgba.size());
    for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[size_t(h - 1 - y) * size_t(w) * 4], &image.rgba[size_t(y) * size_t(w) * 4], size_t(w) * 4);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    uploadMipChain(flipped, w, h);
    // The nearest mip level, filtered within it: a software rasteriser pays for each level read.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return id;
}

GLuint GlBackend::texture(int id, MeshLibrary& lib) {
    if (id < 0) return m_white;
    if (auto it = m_textures.find(id); it != m_textures.end()) return it->second;
    GLuint t = loadTexture(lib.texturePath(id));
    m_textures.emplace(id, t);
    return t;
}

GLuint GlBackend::imageTexture(const std::string& path) {
    if (path.empty()) return m_white;
    if (auto it = m_images.find(path); it != m_images.end()) return it->second;
    GLuint t = loadTexture(path);
    m_images.emplace(path, t);
    return t;
}

void GlBackend::setInstanceAttributes(GLsizeiptr offset) {
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    for (GLuint a = 0; a < 6; ++a)
        glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(offset + GLsizeiptr(a * sizeof(glm::vec4))));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(offset + GLsizeiptr(offsetof(InstanceData, uv))));
}

void GlBackend::drawBatch(const Batch& b, GLsizeiptr offset, MeshLibrary& lib, bool textured, RenderStats& stats) {
    GpuMesh* g = mesh(b.mesh, lib);
    if (!g || b.instances.empty()) return;
    glBindVertexArray(g->vao);
    setInstanceAttributes(offset);
    if (textured) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture(b.texture, lib));
    }
    glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.instances.size()));
    ++stats.drawCalls;
}

void GlBackend::setEnvironment(Program& p, const FramePlan& plan, const ViewPlan& v) {
    const EnvironmentPlan& e = plan.environment;
    p.set("uViewProj", v.projection * v.view);
    p.set("uLightDir", -e.lightDirection);
    p.set("uLightColour", e.lightColour);
    p.set("uAmbient", e.ambient);
    p.set("uGround", e.ground);
    p.set("uFogColour", e.fogColour);
    p.set("uFog", glm::vec3(e.fogStart, e.fogEnd, e.fog ? 1.0f : 0.0f));
    p.set("uEye", v.eye);
}

Program& GlBackend::useMeshProgram(bool textured, Shadowing shadowing, const FramePlan& plan, const ViewPlan& v) {
    const int fast = (textured ? 1 : 0) + 2 * int(shadowing), level = levelOf(plan);
    Program& p = level != kFast ? variantOr(m_meshVariants, m_meshFailed, fast + 6 * level, fast, &GlBackend::buildMeshVariant)
                                : m_meshVariants[fast];
    const int index = int(&p - m_meshVariants);
    glUseProgram(p.id);
    if (!(m_preparedPrograms & (1 << index))) {
        m_preparedPrograms |= 1 << index;
        setEnvironment(p, plan, v);
        // From clip space (-1..1) to texture space (0..1).
        glm::mat4 bias = glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
        p.set("uShadowMatrix", bias * plan.shadow.viewProjection);
        p.set("uTexture", 0);
        p.set("uShadowMap", 1);
    }
    return p;
}

void GlBackend::drawView(const FramePlan& plan, const ViewPlan& v, size_t viewIndex, MeshLibrary& lib,
                         RenderStats& stats) {
    ++stats.views;
    glViewport(v.viewport.x, v.viewport.y, v.viewport.z, v.viewport.w);
    glEnable(GL_SCISSOR_TEST);
    glScissor(v.viewport.x, v.viewport.y, v.viewport.z, v.viewport.w);
    glDepthMask(GL_TRUE);
    const EnvironmentPlan& e = plan.environment;
    if (v.clear == CameraClear::SolidColour) {
        glClearColor(v.clearColour.r, v.clearColour.g, v.clearColour.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (v.clear != CameraClear::Nothing) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view matrix mirrors z, so outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    // Shadows only in the first full view (the main camera's); the minimap goes without.
    bool shadows = plan.shadow.enabled && m_shadowFbo && viewIndex == m_shadowView;
    m_preparedPrograms = 0;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_shadowTex);
    size_t batchBase = plan.shadow.casters.size();
    for (size_t i = 0; i < viewIndex; ++i) batchBase += plan.views[i].batches.size();
    size_t firstTranslucent = v.batches.size();
    for (size_t i = 0; i < v.batches.size(); ++i)
        if (v.batches[i].translucent) {
            firstTranslucent = i;
            break;
        }
    for (size_t i = 0; i < firstTranslucent; ++i) {
        useMeshProgram(v.batches[i].texture >= 0, shadowingOf(shadows, v.batches[i]), plan, v);
        drawBatch(v.batches[i], m_offsets[batchBase + i], lib, true, stats);
        stats.instances += int(v.batches[i].instances.size());
    }

    // The sky goes after the opaque scene, only where nothing was drawn (depth still at the far
    // plane), so no pixel is shaded twice.
    if (v.clear == CameraClear::Sky) {
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glUseProgram(m_sky.id);
        m_sky.set("uInvViewProj", glm::inverse(v.projection * v.view));
        m_sky.set("uSky", e.sky);
        m_sky.set("uHorizon", e.horizon);
        m_sky.set("uGroundSky", e.fog ? e.fogColour : e.horizon);
        m_sky.set("uSunDir", -e.lightDirection);
        m_sky.set("uSunColour", e.lightColour);
        m_sky.set("uEyeSky", v.eye);
        glBindVertexArray(m_skyGrid.vao);
        glDrawElements(GL_TRIANGLES, m_skyGrid.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        if (v.sunInView) drawSun(plan, v, stats);
        glEnable(GL_CULL_FACE);
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (!v.water.empty()) {
        glDisable(GL_CULL_FACE);
        const int level = levelOf(plan);
        Program& water = level != kFast ? variantOr(m_waterVariants, m_waterFailed, level, 0, &GlBackend::buildWaterVariant)
                                        : m_waterVariants[0];
        glUseProgram(water.id);
        setEnvironment(water, plan, v);
        water.set("uHorizonWater", e.horizon);
        const GpuMesh& grid = v.groundOnly ? m_waterGridMap : plan.cheap ? m_waterGridLow : m_waterGrid;
        glBindVertexArray(grid.vao);
        for (const WaterDraw& w : v.water) {
            water.set("uModel", w.model);
            water.set("uWave", glm::vec4(w.waveHeight, w.waveLength, w.waveSpeed, plan.time));
            water.set("uWaterColour", w.colour);
            glDrawElements(GL_TRIANGLES, grid.indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
        }
        glEnable(GL_CULL_FACE);
    }
    if (firstTranslucent < v.batches.size()) {
        for (size_t i = firstTranslucent; i < v.batches.size(); ++i) {
            useMeshProgram(v.batches[i].texture >= 0, shadowingOf(shadows, v.batches[i]), plan, v);
            drawBatch(v.batches[i], m_offsets[batchBase + i], lib, true, stats);
            stats.instances += int(v.batches[i].instances.size());
        }
    }
    if (v.drawParticles && !plan.billboards.empty()) {
        glUseProgram(m_particles.id);
        glDisable(GL_CULL_FACE);
        m_particles.set("uViewProj", v.projection * v.view);
        glm::mat4 inv = glm::inverse(v.view);
        m_particles.set("uRight", glm::vec3(inv[0]));
        m_particles.set("uUp", glm::vec3(inv[1]));
        glBindVertexArray(m_particleVao);
        glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, GLsizei(plan.billboards.size()));
        ++stats.drawCalls;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlBackend::drawSun(const FramePlan& plan, const ViewPlan& v, RenderStats& stats) {
    glm::vec3 toSun = -plan.environment.lightDirection;
    glm::vec3 right = glm::normalize(glm::cross(toSun, std::abs(toSun.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0)));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glUseProgram(m_sun.id);
    m_sun.set("uViewProj", v.projection * v.view);
    m_sun.set("uSunDir", toSun);
    m_sun.set("uSunRight", right);
    m_sun.set("uSunUp", glm::cross(right, toSun));
    m_sun.set("uSunColour", plan.environment.lightColour);
    glBindVertexArray(m_sunVao);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    ++stats.drawCalls;
    glDisable(GL_BLEND);
}

void GlBackend::drawOverlay(const FramePlan& plan, bool onScenePicture, RenderStats& stats) {
    stats.overlayItems = int(plan.overlay.size());
    if (plan.overlay.empty()) return;
    FontAtlas& font = *plan.font;
    bool wantsText = false;
    for (auto& it : plan.overlay) wantsText |= it.kind == OverlayItem::Kind::Text;
    if (wantsText) font.ensureLoaded();
    font.beginFrame();

    // One vertex list; runs of items that share a texture and clip become one draw.
    struct Run {
        GLuint texture;
        bool mask, depthTested;
        glm::vec2 clipMin, clipMax;
        size_t first, count;
    };
    std::vector<OverlayVertex> verts;
    std::vector<Run> runs;
    const OverlayItem* prev = nullptr;
    for (const OverlayItem& it : plan.overlay) {
        bool image = it.kind == OverlayItem::Kind::Image;
        if (!prev || !sharesOverlayRun(*prev, it))
            runs.push_back({image ? imageTexture(it.image) : m_atlasTex, !image, it.depthTested(), it.clipMin, it.clipMax,
                            verts.size(), 0});
        prev = &it;
        size_t firstVertex = verts.size();
        glm::vec4 c{it.colour.r, it.colour.g, it.colour.b, it.colour.a};
        if (it.kind == OverlayItem::Kind::Text) {
            font.layout(it, verts);
        } else {
            glm::vec2 uv0 = image ? glm::vec2(it.uv.x, it.uv.y) : font.whiteUv();
            glm::vec2 uv1 = image ? glm::vec2(it.uv.z, it.uv.w) : font.whiteUv();
            const std::array<glm::vec2, 4> at = it.cornered ? it.corners
                : std::array<glm::vec2, 4>{it.min, {it.max.x, it.min.y}, it.max, {it.min.x, it.max.y}};
            OverlayVertex q[4] = {{at[0], uv0, c}, {at[1], {uv1.x, uv0.y}, c}, {at[2], uv1, c}, {at[3], {uv0.x, uv1.y}, c}};
            verts.insert(verts.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
        }
        if (it.depthTested())
            for (size_t i = firstVertex; i < verts.size(); ++i) verts[i].depth = it.depth;
        runs.back().count = verts.size() - runs.back().first;
    }
    if (font.takeDirty()) {
        glBindTexture(GL_TEXTURE_2D, m_atlasTex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontAtlas::kSize, FontAtlas::kSize, GL_RED, GL_UNSIGNED_BYTE,
                        font.pixels().data());
    }
    glViewport(0, 0, plan.target.x, plan.target.y);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    for (Program* p : {&m_overlay, &m_overlayOnScene}) {
        glUseProgram(p->id);
        p->set("uScreen", glm::vec2(plan.target));
        p->set("uTexture", 0);
        if (p == &m_overlayOnScene) p->set("uSceneDepth", 1);
    }
    if (onScenePicture) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_scene.depth);
    }
    glBindVertexArray(m_overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(OverlayVertex)), verts.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const Run& r : runs) {
        glm::ivec2 a = glm::max(glm::ivec2(glm::floor(r.clipMin)), glm::ivec2(0));
        glm::ivec2 b = glm::min(glm::ivec2(glm::ceil(r.clipMax)), plan.target);
        // Counted even when clipped away or empty, so the figure matches the null backend's.
        ++stats.drawCalls;
        if (b.x <= a.x || b.y <= a.y || r.count == 0) continue;
        glScissor(a.x, a.y, b.x - a.x, b.y - a.y);
        // World-space items are hidden by what stands in front of them, and write no depth.
        const bool onScene = r.depthTested && onScenePicture;
        if (r.depthTested && !onScene) glEnable(GL_DEPTH_TEST);
        else glDisable(GL_DEPTH_TEST);
        Program& p = onScene ? m_overlayOnScene : m_overlay;
        glUseProgram(p.id);
        glBindTexture(GL_TEXTURE_2D, r.texture);
        p.set("uMask", r.mask ? 1.0f : 0.0f);
        glDrawArrays(GL_TRIANGLES, GLint(r.first), GLsizei(r.count));
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Makes (or remakes, at a new size) the offscreen scene picture; false if it cannot be made.
bool GlBackend::sceneTarget(glm::ivec2 size) {
    if (m_scene.failed) return false;
    if (m_scene.fbo && m_scene.size == size) return true;
    if (!m_scene.fbo) {
        glGenFramebuffers(1, &m_scene.fbo);
        glGenTextures(1, &m_scene.colour);
        glGenTextures(1, &m_scene.depth);
    }
    m_scene.size = size;
    glBindTexture(GL_TEXTURE_2D, m_scene.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    sampleClamped(GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, m_scene.depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    sampleClamped(GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_scene.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_scene.colour, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_scene.depth, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        logWarning("render scale: the offscreen picture cannot be made; drawing at the full size");
        m_scene.failed = true;
    }
    return complete;
}

// The scene picture over the whole screen, filtered. Its depth stays in the picture, where the
// overlay's world-space items look it up (m_overlayOnScene): copying it to the screen would cost
// a second full-screen pass on a software rasteriser.
void GlBackend::stretchScene(const FramePlan& plan, RenderStats& stats) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, plan.target.x, plan.target.y);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(m_stretch.id);
    m_stretch.set("uScene", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_scene.colour);
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats.drawCalls;
}

void GlBackend::execute(const FramePlan& plan, MeshLibrary& lib, RenderStats& stats) {
    stats.billboards = int(plan.billboards.size());
    // At a render scale below one the views go to the offscreen picture.
    const bool scaled = plan.scaled() && sceneTarget(plan.scene);
    const GLuint sceneFbo = scaled ? m_scene.fbo : 0;
    // All instance data of the frame in one upload; offsets per batch in plan order.
    m_frameInstances.clear();
    m_offsets.clear();
    auto addBatches = [&](const std::vector<Batch>& batches) {
        for (const Batch& b : batches) {
            m_offsets.push_back(GLsizeiptr(m_frameInstances.size() * sizeof(InstanceData)));
            m_frameInstances.insert(m_frameInstances.end(), b.instances.begin(), b.instances.end());
        }
    };
    addBatches(plan.shadow.casters);
    for (const ViewPlan& v : plan.views) addBatches(v.batches);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_frameInstances.size() * sizeof(InstanceData)), m_frameInstances.data(),
                 GL_STREAM_DRAW);
    if (!plan.billboards.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, m_particleVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(plan.billboards.size() * sizeof(Billboard)), plan.billboards.data(),
                     GL_STREAM_DRAW);
    }

    if (plan.shadow.enabled && m_shadowFbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
        if (plan.shadow.resolution != m_shadowSize) {
            // The settings changed the map's size: the texture is specified again, the
            // framebuffer keeps it attached.
            m_shadowSize = plan.shadow.resolution;
            glBindTexture(GL_TEXTURE_2D, m_shadowTex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, m_shadowSize, m_shadowSize, 0, GL_DEPTH_COMPONENT,
                         GL_UNSIGNED_INT, nullptr);
        }
        glViewport(0, 0, m_shadowSize, m_shadowSize);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        // A one-texel border stays at the far depth, so lookups clamped to the edge read lit.
        glEnable(GL_SCISSOR_TEST);
        glScissor(1, 1, m_shadowSize - 2, m_shadowSize - 2);
        // Closed meshes draw only the faces turned towards the light: the map keeps the nearest
        // depth, which is always on one of those, so the map is the same for half the fill.
        // Open ones (planes, open models) draw both sides, so they cast shadows from behind too.
        glCullFace(GL_BACK);
        glFrontFace(glm::determinant(glm::mat3(plan.shadow.viewProjection)) < 0 ? GL_CCW : GL_CW);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(m_depth.id);
        m_depth.set("uViewProj", plan.shadow.viewProjection);
        for (size_t i = 0; i < plan.shadow.casters.size(); ++i) {
            const MeshData* d = lib.get(plan.shadow.casters[i].mesh);
            if (d && d->closed) glEnable(GL_CULL_FACE);
            else glDisable(GL_CULL_FACE);
            drawBatch(plan.shadow.casters[i], m_offsets[i], lib, false, stats);
            stats.shadowCasters += int(plan.shadow.casters[i].instances.size());
        }
        glDisable(GL_CULL_FACE);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);

    m_shadowView = plan.views.size();
    for (size_t i = 0; i < plan.views.size(); ++i)
        if (plan.views[i].viewport.z >= plan.scene.x && plan.views[i].viewport.w >= plan.scene.y) {
            m_shadowView = i;
            break;
        }
    if (m_shadowView == plan.views.size()) m_shadowView = 0;
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, plan.scene.x, plan.scene.y);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    // A first camera over the whole screen fills every pixel itself (sky or clear colour).
    bool covered = !plan.views.empty() && plan.views[0].viewport == glm::ivec4(0, 0, plan.scene.x, plan.scene.y) &&
                   (plan.views[0].clear == CameraClear::Sky || plan.views[0].clear == CameraClear::SolidColour);
    if (!covered) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (size_t i = 0; i < plan.views.size(); ++i) drawView(plan, plan.views[i], i, lib, stats);
    glDisable(GL_SCISSOR_TEST);
    if (scaled) stretchScene(plan, stats);
    drawOverlay(plan, scaled, stats);
    glBindVertexArray(0);
    // Asking for errors waits for the GPU to finish the frame (in a browser, a round trip to
    // its GPU process), so it is asked on the first frame and then once every few seconds.
    static uint64_t frames = 0;
    if (frames++ % kErrorCheckFrames != 0) return;
    GLenum err = glGetError();
    static bool reported = false;
    if (err != GL_NO_ERROR && !reported) {
        reported = true;
        logWarning("OpenGL error " + std::to_string(err) + " during the frame");
    }
}

}  // namespace

std::unique_ptr<RenderBackend> makeGlBackend() {
    auto b = std::make_unique<GlBackend>();
    if (!b->init()) return nullptr;
    return b;
}

}  // namespace ir
