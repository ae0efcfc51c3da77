// Headless frame cost of a combat arena: 10 turrets, 4 helicopters and 8 walking robots around
// the player, with 40 projectiles in flight besides the ones the enemies fire; the argument
// multiplies all four (more rings of turrets, rows of helicopters and robots). One iteration is
// one 1/60 s frame of the whole loop (physics, enemies, navigation, animation, audio, particles).
// Run: build/<dir>/bench/combat/bench_combat --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <utility>

#include "app/engine_setup.h"
#include "combat/enemies.h"
#include "combat/projectiles.h"
#include "combat/walking_robot.h"
#include "core/game_manager.h"
#include "core/level_timer.h"
#include "platform/anim/register.h"
#include "platform/audio/register.h"
#include "platform/log/log.h"
#include "platform/nav/register.h"
#include "platform/particles/register.h"
#include "platform/physics/register.h"
#include "platform/ui/register.h"
#include "screens/ui_manager.h"

namespace {

using namespace ir;

// Builds a complete combat scene in code and times single frames of it. The benchmark registers
// the classes, installs the engine systems in a fresh world, has buildArena fill it, runs three
// seconds untimed and then steps it frame by frame. The small helpers make the child objects,
// animators and projectile templates that buildArena shares out among the enemies. Health values
// are set huge so that the cast stays the same size while it is measured.
Object& child(World& w, const char* name, Object& parent, glm::vec3 local) {
    Object& o = w.createObject(name, &parent.transform());
    o.transform().setLocalPosition(local);
    return o;
}

// Gives the object a controller built from JSON in memory, so no asset file is needed. It declares
// nine parameters and a single layer whose only state is Idle, with no transitions between states.
Animator& robotAnimator(Object& o) {
    Json j;
    j["parameters"] = Json::array();
    // Only the first entry spells out std::pair. That fixes the element type of the list, and the
    // bare braces after it convert to the same type.
    for (auto [n, t] : {std::pair{"StartWalk", "bool"}, {"Shoot", "bool"}, {"Move", "float"}, {"Reload", "bool"},
                        {"Electricuted", "bool"}, {"Dead", "trigger"}, {"Idle", "float"}, {"EnemyShoot", "bool"},
                        {"EnemyDead", "trigger"}})
        j["parameters"].push_back({{"name", n}, {"type", t}});
    j["layers"] = Json::array({Json{{"name", "Base"}, {"defaultState", "Idle"},
                                    {"states", Json::array({Json{{"name", "Idle"}}})}}});
    auto& a = o.addComponent<Animator>();
    a.setController(AnimatorController::fromJson(j, "arena controller"));
    return a;
}

// Makes the pattern that guns and Instantiate copy. The object is created dormant and completely
// set up before makeTemplate takes it. Gravity is off, so shots are not pulled down, and the
// lifetime is cut to a whole number: 2.5 would become 2.
Object& shotTemplate(World& w, const char* name, float lifetime) {
    Object& t = w.createDormantObject(name);
    t.addComponent<SphereCollider>().radius = 0.1f;
    t.addComponent<Rigidbody>().useGravity = false;
    auto& m = t.addComponent<combat::EnemyBulletMover>();
    m.Lifetime = int(lifetime);
    m.Speed = 60;
    w.makeTemplate(t);
    return t;
}

void buildArena(World& w, int scale) {
    Object& director = w.createObject("Director");
    auto& gm = director.addComponent<core::GameManager>();
    // The three director components must exist because others reach them through the director, but
    // they are disabled to keep their own frame callbacks out of the timing.
    gm.setEnabled(false);
    auto& ui = director.addComponent<screens::UIManager>();
    ui.setEnabled(false);
    auto& timer = director.addComponent<core::LevelTimer>();
    timer.setEnabled(false);
    gm.uiMan = &ui;
    gm.TimerScript = &timer;
    gm.playerHealth = 1e9f;
    gm.playStarted = true;
    Object& bar = w.createObject("HealthSlider");
    bar.addComponent<Slider>();
    gm.HealthSlider = &bar;

    Object& ground = w.createObject("Ground");
    // The box is one unit thick and centred half a unit down, which puts its top face at y = 0,
    // the height the player, turrets and robots are placed at.
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {300, 1, 300};

    Object& player = w.createObject("Player");
    player.setTag("CharPlayer");
    child(w, "AimPoint", player, {0, 1, 0});
    gm.activePlayer = &player;
    Object& route = w.createObject("EnemyWayPoints");
    // i % 2 picks the x side and i / 2 the z side, giving the corners of a 40-unit square: i = 1
    // is (20, 0, -20) and i = 2 is (-20, 0, 20).
    for (int i = 0; i < 4; ++i) child(w, "WayPoint", route, {40.0f * float(i % 2) - 20, 0, 40.0f * float(i / 2) - 20});
    gm.enemyWayPoints = &route;

    Object& bullet = shotTemplate(w, "EnemyBullet", 2);
    for (int i = 0; i < 10 * scale; ++i) {
        // 0.628 radians is about a tenth of a circle, so ten turrets fill a ring. The integer
        // division widens the radius by 5 for each further ten: turret 10 is back near angle zero,
        // at radius 30.
        const float a = float(i) * 0.628f, r = 25 + 5 * float(i / 10);
        Object& o = w.createObject("Turret");
        o.setTag("Enemy");
        o.transform().setPosition({std::cos(a) * r, 0, std::sin(a) * r});
        o.addComponent<CapsuleCollider>();
        robotAnimator(o);
        auto& t = o.addComponent<combat::EnemyFireGrounded>();
        t.bullet = &bullet;
        t.bulletSpawnLocation = &child(w, "Muzzle", o, {0, 1, 1});
        t.fireRate = 0.5f;
        t.fireRateSound = 0.5f;
        t.maxRange = 2000;
        t.enemyHealth = 1e6f;
        t.mainCanvas = &child(w, "Canvas", o, {0, 3, 0});
        t.healthSlider = &w.createObject("Bar").addComponent<Slider>();
    }
    Object& rocket = shotTemplate(w, "Rocket", 3);
    for (int i = 0; i < 4 * scale; ++i) {
        Object& o = w.createObject("Heli");
        o.setTag("EnemyTank");
        // Four to a row at x = -22, -7, 8 and 23, each further row 6 units deeper.
        o.transform().setPosition({float(i % 4) * 15 - 22, 20, 35 + 6 * float(i / 4)});
        child(w, "Cabin", o, {0, 0, 0});
        auto& h = o.addComponent<combat::EnemyHeliShooter>();
        h.rocket = &rocket;
        h.RocketReloadTime = 3;
        h.WeaponsPivot = {&child(w, "Pivot", o, {0, -1, 0})};
        h.maxRange = 4000;
        h.heliHealth = 1e6f;
        h.mainCanvas = &child(w, "Canvas", o, {0, 2, 0});
        h.healthSlider = &w.createObject("Bar").addComponent<Slider>();
    }
    for (int i = 0; i < 8 * scale; ++i) {
        // Dormant until bringToLife below, so that its components come alive with every field and
        // reference already set.
        Object& o = w.createDormantObject("EnemyRobot");
        o.setTag("Enemy");
        // Eight to a row, from x = -21 to 21 in steps of 6, with each further row 4 units farther
        // back.
        o.transform().setPosition({float(i % 8) * 6 - 21, 0, -30 - 4 * float(i / 8)});
        o.addComponent<NavMeshAgent>().stoppingDistance = 8;
        o.addComponent<BoxCollider>().size = {1, 2, 1};
        o.addComponent<Rigidbody>().isKinematic = true;
        auto& sphere = o.addComponent<SphereCollider>();
        // A trigger reports overlaps without pushing anything, so the box above remains the
        // robot's only solid shape.
        sphere.isTrigger = true;
        sphere.radius = 12;
        o.addComponent<AudioSource>().playOnAwake = false;
        robotAnimator(o);
        o.addComponent<combat::EnemyRobotMover>().maxIdleAnim = 3;
        auto& hp = o.addComponent<combat::EnemyFireGroundedRobot>();
        hp.enemyHealth = 1e6f;
        hp.mainCanvas = &w.createObject("Canvas");
        hp.healthSlider = &w.createObject("Bar").addComponent<Slider>();
        auto& s = o.addComponent<combat::EnemyRobotShooter>();
        s.bulletParticle = &bullet;
        s.bulletSpawnPoint = &w.createDormantObject("Gun", &o.transform());
        s.spine = &w.createDormantObject("Spine", &o.transform());
        s.isWalker = true;
        s.isOnGround = true;
        s.isTarget = true;
        s.playerTarget = &player;
        s.bulletRate = 0.3f;
        w.bringToLife(o);
    }
    // Forty shots of the player's side flying out of the arena, never hitting anything.
    Object& stray = shotTemplate(w, "Stray", 1000);
    for (int i = 0; i < 40 * scale; ++i) {
        // 0.157 radians is about a fortieth of a circle, so each batch of forty shots fans out
        // evenly in all directions.
        const float a = float(i) * 0.157f;
        Instantiate(stray, {0, 30, 0}, quatFromEuler({-10, glm::degrees(a), 0}));
    }
}

void BM_CombatArenaFrame(benchmark::State& state) {
    setLogToStderr(false);
    ironshift::registerAllClasses();
    World world;
    installPhysics(world);
    installNav(world);
    installAnim(world);
    installAudio(world, AudioBackendKind::Null);
    installParticles(world);
    buildArena(world, int(state.range(0)));
    // Untimed, so the one-off start-up work does not distort the frame figure.
    world.runFor(3.0);  // starts, the mesh bake, enemies engaged and firing
    for (auto _ : state) world.step(1.0 / 60.0);
    // Read once after the loop, so it describes the world as the last frame left it.
    state.counters["objects"] = double(world.objectCount());
}
// The argument is the scale: 30 means 300 turrets, 120 helicopters, 240 robots and 1,200 stray
// shots.
BENCHMARK(BM_CombatArenaFrame)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
