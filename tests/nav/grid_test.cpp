// The walkable grid the browser build navigates with, on its own: what counts as ground (a
// step within the climb, not a ledge above it, nothing under a low roof) and where paths go.
#include <gtest/gtest.h>

#include "platform/nav/grid.h"

namespace ir::detail {
namespace {

struct Geometry {
    std::vector<glm::vec3> verts;
    std::vector<int> tris;
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        int i = int(verts.size());
        verts.insert(verts.end(), {a, b, c, d});
        tris.insert(tris.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
    }
    void box(glm::vec3 lo, glm::vec3 hi) {
        quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z});  // top
        quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z});
        quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z});
        quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z});
        quad({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z});
    }
};

TEST(NavGrid, StepsWithinTheClimbAreGroundLedgesAndLowRoofsAreNot) {
    Geometry g;
    g.quad({-12, 0, -12}, {12, 0, -12}, {12, 0, 12}, {-12, 0, 12});
    g.box({2, 0, -3}, {8, 0.3f, 3});        // a step up within the climb (0.4)
    g.box({-8, 0, -3}, {-2, 1.0f, 3});      // a ledge above it
    g.box({-3, 1.2f, 5}, {3, 1.4f, 10});    // a roof too low to walk under
    auto grid = NavGrid::bake(g.verts, g.tris, BakeSettings{});
    ASSERT_TRUE(grid);
    glm::vec3 start, p;
    int from = grid->nearest({0, 0, -8}, {0.5f, 0.5f, 0.5f}, start);
    ASSERT_GE(from, 0);
    struct Case {
        const char* what;
        glm::vec3 target;
        bool reached;
    } cases[] = {{"the top of the step", {5, 0.3f, 0}, true},
                 {"the top of the ledge", {-5, 1.0f, 0}, false},
                 {"the top of the roof", {0, 1.4f, 7.5f}, false},
                 {"the far corner, past the roof", {10, 0, 11}, true}};
    for (const Case& c : cases) {
        int to = grid->nearest(c.target, {0.5f, 0.5f, 0.5f}, p);
        ASSERT_GE(to, 0) << c.what;
        std::vector<glm::vec3> corners;
        bool complete = false;
        ASSERT_TRUE(grid->findPath(from, start, to, p, corners, complete)) << c.what;
        EXPECT_EQ(complete, c.reached) << c.what;
        if (c.reached) {
            EXPECT_NEAR(corners.back().y, c.target.y, 0.05f) << c.what;
        }
    }
    EXPECT_LT(grid->nearest({0, 0, 7.5f}, {0.5f, 0.5f, 0.5f}, p), 0) << "ground under the low roof";
}

}  // namespace
}  // namespace ir::detail
