// Agents on a mesh baked from the scene's static colliders: walking around an obstacle and
// stopping at the stopping distance, staying off the mesh, stopping and resuming, warping,
// and the bake cache.
#include <cmath>
#include <cstring>

#include "platform/nav/nav.h"
#include "platform/nav/register.h"
#include "platform/physics/physics.h"
#include "platform/physics/register.h"
#include "platform/scene/scene.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

class NavTest : public WorldTest {
protected:
    NavTest() {
        registerPhysicsClasses();
        registerNavClasses();
        nav = &installNav(world);
        nav->invalidate();  // each test bakes afresh (the cache is per process)
    }
    Object& staticBox(const std::string& name, glm::vec3 pos, glm::vec3 size) {
        Object& o = world.createObject(name);
        o.transform().setPosition(pos);
        o.addComponent<BoxCollider>().size = size;
        return o;
    }
    // A 30 x 30 floor with its top at y = 0 and a wall across the middle (x -6..6, z -0.5..0.5).
    void arena() {
        staticBox("Floor", {0, -0.5f, 0}, {30, 1, 30});
        staticBox("Wall", {0, 1, 0}, {12, 2, 1});
    }
    NavMeshAgent& agent(glm::vec3 pos) {
        Object& o = world.createObject("Walker");
        o.transform().setPosition(pos);
        return o.addComponent<NavMeshAgent>();
    }
    NavSystem* nav = nullptr;
};

TEST_F(NavTest, AgentWalksAroundAnObstacleAndStopsAtItsStoppingDistance) {
    arena();
    NavMeshAgent& a = agent({0, 0, -5});
    a.speed = 4;
    a.stoppingDistance = 1.5f;
    ASSERT_TRUE(a.isOnNavMesh());
    ASSERT_TRUE(a.setDestination({0, 0, 5}));
    EXPECT_TRUE(a.hasPath());
    float widest = 0;
    bool crossedWall = false;
    for (int i = 0; i < 60 * 12; ++i) {
        step(1);
        glm::vec3 p = a.transform().position();
        widest = std::max(widest, std::fabs(p.x));
        if (std::fabs(p.z) < 0.5f && std::fabs(p.x) < 6) crossedWall = true;
    }
    glm::vec3 p = a.transform().position();
    EXPECT_FALSE(crossedWall);
    EXPECT_GT(widest, 6.0f);  // it went round the end of the wall
    float left = glm::length(glm::vec3(p.x, 0, p.z - 5));
    EXPECT_LE(left, 1.5f + 0.1f);
    EXPECT_GE(left, 1.0f);  // stopped at the distance, not on the target
    EXPECT_NEAR(p.y, 0.0f, 0.1f);  // on the floor, not a cell above it
    EXPECT_LE(a.remainingDistance(), 1.5f + 1e-3f);
    EXPECT_LT(glm::length(a.velocity()), 0.2f);
    EXPECT_TRUE(a.hasPath());
    // It turned to face where it walked: ending up heading roughly +z or sideways, not -z.
    EXPECT_GT(glm::dot(a.transform().forward(), glm::vec3(0, 0, 1)), -0.5f);
}

TEST_F(NavTest, RemainingDistanceFollowsThePathNotTheStraightLine) {
    arena();
    NavMeshAgent& a = agent({0, 0, -3});
    ASSERT_TRUE(a.setDestination({0, 0, 3}));
    step(2);
    // Around the wall's end: at least 2 * sqrt(6^2 + 3^2) ~ 13.4, far more than the straight 6.
    EXPECT_GT(a.remainingDistance(), 12.5f);
    std::vector<glm::vec3> corners;
    bool complete = false;
    ASSERT_TRUE(NavMesh::calculatePath(world, {0, 0, -3}, {0, 0, 3}, corners, &complete));
    EXPECT_TRUE(complete);
    EXPECT_GE(corners.size(), 3u);
}

TEST_F(NavTest, AgentOffTheMeshIgnoresDestinationsUntilWarped) {
    arena();
    NavMeshAgent& a = agent({100, 0, 100});
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_FALSE(a.setDestination({0, 0, 5}));
    EXPECT_FALSE(a.hasPath());
    step(30);
    EXPECT_EQ(a.transform().position(), glm::vec3(100, 0, 100));
    EXPECT_FALSE(a.warp({200, 0, 0}));
    ASSERT_TRUE(a.warp({3, 0, -5}));
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_NEAR(a.transform().position().x, 3.0f, 0.05f);
    EXPECT_TRUE(a.setDestination({3, 0, -10}));
    runFor(3);
    EXPECT_NEAR(a.transform().position().z, -10.0f, 0.3f);
}

TEST_F(NavTest, StoppedAgentHoldsAndResumesItsPath) {
    arena();
    NavMeshAgent& a = agent({-10, 0, -8});
    a.speed = 3;
    a.acceleration = 100;
    ASSERT_TRUE(a.setDestination({10, 0, -8}));
    runFor(1);
    float x1 = a.transform().position().x;
    EXPECT_NEAR(x1, -7.0f, 0.5f);  // about 3 m in a second
    a.isStopped = true;
    runFor(1);
    float x2 = a.transform().position().x;
    EXPECT_LT(x2 - x1, 0.3f);
    EXPECT_TRUE(a.hasPath());
    a.isStopped = false;
    runFor(8);
    EXPECT_NEAR(a.transform().position().x, 10.0f, 0.2f);
}

TEST_F(NavTest, DisabledAgentStopsAndMovingItsObjectWarps) {
    arena();
    NavMeshAgent& a = agent({-10, 0, -8});
    ASSERT_TRUE(a.setDestination({10, 0, -8}));
    runFor(0.5);
    a.setEnabled(false);
    EXPECT_FALSE(a.isOnNavMesh());
    glm::vec3 held = a.transform().position();
    runFor(0.5);
    EXPECT_EQ(a.transform().position(), held);
    a.setEnabled(true);
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_FALSE(a.hasPath());
    a.transform().setPosition({5, 0, 8});  // written from outside
    step(2);
    EXPECT_NEAR(a.transform().position().x, 5.0f, 0.05f);
    EXPECT_NEAR(a.transform().position().z, 8.0f, 0.05f);
}

// Aiming code turns the walker every frame; only moving its object counts as a warp.
class Aimer : public Behaviour {
    IR_COMPONENT(Aimer)
public:
    void update() override { transform().lookAt({0, 0, 50}); }
    static void reflect(Reflector<Aimer>&) {}
};

TEST_F(NavTest, TurningTheAgentsObjectDoesNotInterruptItsWalk) {
    arena();
    NavMeshAgent& a = agent({-10, 0, -8});
    a.object().addComponent<Aimer>();
    a.speed = 3;
    a.acceleration = 100;
    ASSERT_TRUE(a.setDestination({10, 0, -8}));
    runFor(2);
    EXPECT_NEAR(a.transform().position().x, -4.0f, 0.5f);
    EXPECT_NEAR(glm::length(a.velocity()), 3.0f, 0.2f);
}

TEST_F(NavTest, BakesAreCachedByTheirInput) {
    arena();
    NavMeshAgent& a = agent({0, 0, -5});
    ASSERT_TRUE(a.isOnNavMesh());
    EXPECT_EQ(nav->bakeCount(), 1u);
    EXPECT_GT(nav->polygonCount(), 0u);

    Object* wall = world.find("Wall");
    wall->setActive(false);  // the set of static colliders changed: a new bake
    runFor(2);
    EXPECT_EQ(nav->bakeCount(), 2u);
    EXPECT_TRUE(a.setDestination({0, 0, 5}));
    EXPECT_LT(a.remainingDistance(), 10.5f);

    wall->setActive(true);  // back to the first geometry: from the cache
    runFor(2);
    EXPECT_EQ(nav->bakeCount(), 2u);
    EXPECT_EQ(nav->cacheHitCount(), 1u);
    EXPECT_EQ(nav->agentCount(), 1u);
    EXPECT_TRUE(a.isOnNavMesh());
}

// A scene's first bake asked for by the frame loop runs in the background: the frame does not
// wait for it; it is installed at its due time, or at once when something queries the mesh.
TEST_F(NavTest, FirstBakeOfASceneRunsBesideItsFirstFrames) {
    for (bool query : {false, true}) {
        SCOPED_TRACE(query ? "queried early" : "installed when due");
        nav->invalidate();
        arena();
        NavMeshAgent& a = agent({-10, 0, -8});
        uint64_t bakes = nav->bakeCount();
        step(1);
        EXPECT_FALSE(nav->hasNavMesh());
        EXPECT_EQ(nav->agentCount(), 0u);
        if (query) {
            EXPECT_TRUE(a.setDestination({10, 0, -8}));  // waits for the bake
            EXPECT_TRUE(nav->hasNavMesh());
        } else {
            runFor(0.6);
            EXPECT_TRUE(nav->hasNavMesh());
            EXPECT_EQ(nav->agentCount(), 1u);
        }
        EXPECT_EQ(nav->bakeCount(), bakes + 1);
        world.clearScene(false);
        world.notifySceneChanged();
    }
}

TEST_F(NavTest, SettingsOfTheSceneShapeTheMesh) {
    arena();
    Object& s = world.createObject("Navigation");
    auto& settings = s.addComponent<NavMeshSettings>();
    glm::vec3 p;
    // The walkable area keeps the agent radius off the wall's face (z = -0.5).
    ASSERT_TRUE(NavMesh::samplePosition(world, {0, 0, -0.6f}, p, 3));
    EXPECT_NEAR(p.z, -0.5f - 0.5f, 0.2f);
    settings.agentRadius = 1.5f;
    step(1);
    ASSERT_TRUE(nav->ensureNavMesh());
    ASSERT_TRUE(NavMesh::samplePosition(world, {0, 0, -0.6f}, p, 3));
    EXPECT_NEAR(p.z, -0.5f - 1.5f, 0.3f);
    settings.agentSlope = 95;  // out of range: logged, default used
    nav->ensureNavMesh();
    EXPECT_EQ(logs.count(LogLevel::Warning, "bad agentSlope"), 1);
}

TEST_F(NavTest, NothingWalkableMeansNoMeshAndNoCrash) {
    staticBox("Pillar", {0, 5, 0}, {0.5f, 10, 0.5f});  // too narrow to stand on
    NavMeshAgent& a = agent({0, 10, 0});
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_FALSE(a.setDestination({1, 0, 0}));
    step(5);
    EXPECT_FALSE(nav->hasNavMesh());
}

}  // namespace
}  // namespace ir::test

namespace ir::test {
namespace {

// The walking enemy's set-up, read from a scene file: an agent with a kinematic body, a
// capsule and a detection sphere; its own colliders are not baked into the mesh.
TEST_F(NavTest, SceneFileAgentWithItsOwnCollidersWalks) {
    auto& scenes = world.addSubsystem(std::make_unique<SceneManager>(world));
    scenes.buildFromText(R"({ "objects": [
        { "name": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [30, 1, 30] } ] },
        { "name": "Navigation", "components": [ { "type": "NavMeshSettings", "agentRadius": 0.4, "agentClimb": 0.3 } ] },
        { "name": "Robot", "position": [-8, 0, 0], "components": [
            { "type": "NavMeshAgent", "speed": 5, "acceleration": 20, "stoppingDistance": 2 },
            { "type": "CapsuleCollider", "radius": 0.5, "height": 2, "center": [0, 1, 0] },
            { "type": "SphereCollider", "radius": 6, "isTrigger": true } ] }
    ] })", "robot.json");
    auto* agent = world.find("Robot")->getComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_EQ(agent->speed, 5.0f);
    glm::vec3 p;
    ASSERT_TRUE(NavMesh::samplePosition(world, {-8, 0, 0}, p, 0.3f));  // no hole where it stands
    EXPECT_NEAR(p.x, -8.0f, 0.05f);
    ASSERT_TRUE(agent->setDestination({8, 0, 0}));
    runFor(6);
    EXPECT_NEAR(world.find("Robot")->transform().position().x, 6.0f, 0.15f);
}

}  // namespace
}  // namespace ir::test

namespace ir::test {
namespace {

// Two runs with a background re-bake in the middle end with the same placements, bit for bit.
std::vector<float> walkWithRebake() {
    World world;
    NavSystem& nav = installNav(world);
    auto box = [&](const char* name, glm::vec3 p, glm::vec3 s) {
        Object& o = world.createObject(name);
        o.transform().setPosition(p);
        o.addComponent<BoxCollider>().size = s;
        return &o;
    };
    box("Floor", {0, -0.5f, 0}, {30, 1, 30});
    Object* wall = box("Wall", {0, 1, 0}, {12, 2, 1});
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 6; ++i) {
        Object& o = world.createObject("Walker");
        o.transform().setPosition({float(i) * 2 - 5, 0, -6});
        agents.push_back(&o.addComponent<NavMeshAgent>());
        agents.back()->setDestination({float(5 - i * 2), 0, 6});
    }
    world.runFor(1.5);
    wall->setActive(false);
    world.runFor(3);
    EXPECT_EQ(nav.bakeCount(), 2u);
    std::vector<float> out;
    for (auto* a : agents) {
        glm::vec3 p = a->transform().position();
        out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
}

TEST(NavDeterminism, TwoRunsWithABackgroundRebakeMatchBitForBit) {
    setLogToStderr(false);
    registerNavClasses();
    {
        World w;  // start from an empty bake cache
        installNav(w).invalidate();
    }
    std::vector<float> a = walkWithRebake();
    {
        World w;
        installNav(w).invalidate();
    }
    std::vector<float> b = walkWithRebake();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    setLogToStderr(true);
}

}  // namespace
}  // namespace ir::test
