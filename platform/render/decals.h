// Marks laid flat on surfaces: scorches where something burst, tyre marks where a car slid.
// Each style (one texture) is a fixed pool of quads, reused oldest first once full, so a long
// fight costs no more than a short one. A mark keeps its opacity for most of its life and fades
// out over its last `fade` seconds, on the scaled clock (a paused game freezes them). All marks
// of a style share one mesh and texture and draw as one instanced, alpha-blended batch, and
// cast no shadows. Marks belong to the scene they were made in: a scene change clears them.
// A mark may be laid on a part of a moving body (a dent in a car's door): it keeps its place
// and turn on that part as it moves, hides while the part is hidden, and goes when the part is
// destroyed.
#pragma once
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/loop/world.h"
#include "platform/object/reflect.h"

namespace ir {

class MeshRenderer;

struct DecalStyle {
    std::string texture;  // PNG under the content root; its alpha is the mark's shape
    Color colour{1, 1, 1, 0.9f};  // tint; alpha is the opacity of a fresh mark
    int capacity = 32;    // marks of this style at once (at least 1)
    float life = 20;      // seconds from placing to gone
    float fade = 5;       // the last seconds of life, over which it fades out
};

class Decals : public Subsystem {
public:
    // How far a mark sits off its surface, so the two never fight over depth.
    static constexpr float kLift = 0.04f;

    explicit Decals(World& world) : m_world(world) {}

    // Lays a mark centred on `point` of a surface facing `normal`; `size` is its width across
    // and its length along `along` (laid onto the surface). The first mark of a texture sets
    // up its pool with `style`. A mark on top of a live one at least as large renews that one.
    void place(const DecalStyle& style, const glm::vec3& point, const glm::vec3& normal, const glm::vec3& along,
               glm::vec2 size);
    // The same on `part`, given in world space now: the mark rides on the part from then on.
    void placeOn(const DecalStyle& style, Object& part, const glm::vec3& point, const glm::vec3& normal,
                 const glm::vec3& along, glm::vec2 size);
    // Marks of this texture still showing.
    int liveCount(const std::string& texture) const;
    // The opacity of each showing mark of this texture, oldest first (tests and tools).
    std::vector<float> opacities(const std::string& texture) const;

    void lateFrame(float dt) override;
    void sceneChanged() override;

private:
    struct Mark {
        Handle<Object> object;
        Handle<MeshRenderer> renderer;
        float age = 0;
        bool live = false;
        // On a body: the part it rides on and its placement in that part's own space.
        Handle<Object> part;
        bool attached = false;
        glm::vec3 localPoint{0}, localNormal{0, 1, 0}, localAlong{0, 0, 1};
    };
    struct Pool {
        DecalStyle style;
        std::vector<Mark> marks;  // in the order they were first made
        size_t next = 0;          // the slot the next mark takes once the pool is full
    };
    Pool& pool(const DecalStyle& style);
    Mark& slot(Pool& pool);
    // Lays `m` on a surface, fresh.
    void lay(Pool& pool, Mark& m, const glm::vec3& point, const glm::vec3& normal, const glm::vec3& along,
             glm::vec2 size);
    // Moves a mark on a body to where its part is now; false when the part is gone.
    bool follow(Mark& m);
    float opacity(const Pool& pool, const Mark& m) const;

    World& m_world;
    std::unordered_map<std::string, Pool> m_pools;
};

// The world's decals (installed with the renderer), or nullptr.
Decals* decals(World& world);

}  // namespace ir
