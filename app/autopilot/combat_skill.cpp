// Fighting on foot: while the current objective is a shooting target or an enemy group, the robot
// enters shooting mode with its button, turns and tilts the camera with the look axes ("Mouse X"/
// "Mouse Y", what the touch look pad feeds) until the cross-hair is on the target, walks in until
// the target is in range, and holds "FireBullets", with a missile ("FireMissile") whenever one is
// ready. In shooting mode a helicopter within its rockets' reach is shot down first: the robot
// stands, looks up at it and fires when the gun points at it. When the shooting mode is not
// unlocked yet it fires the same way with the robot turned by walking (level shots only).
// Once the fight is over it leaves shooting mode so the walking skill can strafe again.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/autopilot/skills.h"
#include "avatars/cameras.h"
#include "avatars/player_controller.h"
#include "core/game_manager.h"
#include "core/vocabulary.h"
#include "platform/input/input.h"
#include "platform/loop/world.h"
#include "platform/particles/particles.h"
#include "platform/physics/physics.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/third_person.h"
#include "platform/vehicles/vehicle_input.h"

namespace autopilot {
using namespace ir;
namespace vi = vehicle_input;

namespace {
constexpr float kTargetRange = 17;    // m: a shooting target is fired at from here
constexpr float kEnemyRange = 26;     // m: a walking robot is fired at from here (it stops at 10)
constexpr float kAimTolerance = 2.5f; // degrees of heading error that still hits
constexpr double kMissileEvery = 4.2; // s: the launcher is ready every twice its 2 s rate
constexpr double kToggleWait = 0.6;   // s between presses of the shooting-mode button
constexpr float kAirRange = 55;       // m: a helicopter this close is shot down first (they fire
                                      // rockets from 50 m)
constexpr float kMissTolerance = 0.8f; // m off the target's middle that a shot still hits

// The thing to shoot at for the current objective: a target under the marker, or the first live
// enemy of an enemy group. Null when the objective is not a fight (or between two enemies).
Object* combatTarget(core::GameManager& gm, bool& isFight) {
    isFight = false;
    Object* marker = gm.activeObjective.get();
    if (!marker || !marker->activeInHierarchy()) return nullptr;
    for (Transform* child : marker->transform().children()) {
        Object& o = child->object();
        if (o.compareTag(core::tags::ShootTarget)) {
            isFight = true;
            return o.activeInHierarchy() ? &o : nullptr;
        }
        if (o.compareTag(core::tags::Enemy)) {
            isFight = true;
            // A dead walking robot drops its health bar; the next one shows 3 s after the kill.
            Transform* bar = child->find("HealthBar");
            const bool alive = !bar || bar->object().activeSelf();
            if (o.activeInHierarchy() && alive) return &o;
            if (o.activeInHierarchy()) return nullptr;
        }
    }
    return nullptr;
}

// Whether the shots from the robot's gun height reach `target` (or something a shot removes on
// the way: a destructible enemy, a crate a missile clears).
bool clearShot(const Object& robot, const Object& target) {
    const glm::vec3 from = robot.transform().position() + glm::vec3(0, 1.2f, 0);
    glm::vec3 to = target.transform().position();
    to.y = from.y;
    RaycastHit hit;
    if (!Physics::raycast(robot.world(), from, to - from, hit, glm::length(to - from))) return true;
    for (const Transform* t = &hit.transform(); t; t = t->parent())
        if (&t->object() == &target) return true;
    const Object& o = hit.object();
    if (o.compareTag(core::tags::EnemyCar) || o.compareTag(core::tags::DummyDestroy)) return true;
    const Rigidbody* body = hit.rigidbody();
    return body && &body->object() == &robot;
}

// Where the bullet stream leaves the robot, relative to the robot, flat. The stream runs parallel
// to the robot's heading, so aiming the robot's centre at the target would miss by this much.
glm::vec3 gunOffset(const Object& robot, const avatars::PlayerController& pc) {
    const ParticleSystem* gun = pc.bullets.get();
    if (!gun) return glm::vec3(0);
    glm::vec3 d = gun->transform().position() - robot.transform().position();
    const glm::vec3 f = robot.transform().forward();
    d -= f * glm::dot(d, f);  // only the sideways part matters
    d.y = 0;
    return d;
}

// The middle of what a shot has to hit: the centre of the target's solid collider (a shooting
// target's board, a robot's body, a helicopter's cabin), or chest height over its origin.
glm::vec3 aimCentre(const Object& target) {
    for (auto* c : target.getComponentsInChildren<Collider>())
        if (!c->isTrigger && c->enabled()) return c->bounds().center;
    return target.transform().position() + glm::vec3(0, 1.2f, 0);
}

// Whether a straight shot from `from` reaches `target` (the first solid thing on the way is it).
bool lineOfFire(const glm::vec3& from, const Object& target) {
    const glm::vec3 to = aimCentre(target);
    RaycastHit hit;
    if (!Physics::raycast(target.world(), from, to - from, hit, glm::length(to - from) + 2))
        return false;
    for (const Transform* t = &hit.transform(); t; t = t->parent())
        if (&t->object() == &target) return true;
    return false;
}

// Up positive, degrees: the elevation of `dir`.
float pitchOf(const glm::vec3& dir) {
    return glm::degrees(std::atan2(dir.y, std::max(1e-4f, glm::length(glm::vec2(dir.x, dir.z)))));
}

bool isFightObjective(core::GameManager& gm) {
    bool fight = false;
    combatTarget(gm, fight);
    return fight;
}

class CombatSkill : public Skill {
public:
    bool handles(const Object& v) const override {
        auto* pc = v.getComponent<avatars::PlayerController>();
        core::GameManager* gm = core::GameManager::instance.get();
        if (!pc || !gm) return false;
        return pc->inShootingMode() || isFightObjective(*gm);
    }
    float passRadius() const override { return 1.5f; }

    void drive(Object& robot, const Goal& goal, core::GameManager& gm, float) override {
        auto& pc = *robot.getComponent<avatars::PlayerController>();
        const double now = world().time().time;
        bool fight = false;
        Object* target = combatTarget(gm, fight);
        if (!fight) {
            // The fight is over: leave shooting mode, then the walking skill takes the robot.
            hold(0, 0);
            if (pc.inShootingMode()) toggleShootingMode(pc, now);
            return;
        }
        Object* modeButton = pc.shootingModeBtn.get();
        const bool canAim = modeButton && modeButton->activeInHierarchy();
        if (canAim && !pc.inShootingMode()) {
            hold(0, 0);
            toggleShootingMode(pc, now);
            return;
        }
        if (pc.inShootingMode()) {
            if (Object* air = airTarget(robot, pc, gm)) {
                shootDown(robot, pc, *air, now);
                return;
            }
        }
        const glm::vec3 at = robot.transform().position();
        // Aim point: the target itself in range; otherwise the way there.
        glm::vec3 aimAt = target ? target->transform().position() : goal.point;
        const float range = target && target->compareTag(core::tags::Enemy) ? kEnemyRange : kTargetRange;
        const float dist = flatDistance(at, aimAt);
        bool inRange = target && dist < range;
        // Walk the route's points on the way; face the target once it is in range.
        glm::vec3 heading = (inRange || goal.finalGoal) ? aimAt : goal.point;
        // Cover in the way: step sideways for a moment, then look again.
        if (inRange && !clearShot(robot, *target)) {
            m_blockedFor += world().time().deltaTime;
            if (m_blockedFor > 0.4f && now > m_sidestepUntil) {
                // Keep to one side for a few tries before trying the other.
                m_sidestepUntil = now + 1.4;
                m_blockedFor = 0;
                if (++m_sidesteps % 3 == 0) m_side = -m_side;
            }
        } else {
            m_blockedFor = 0;
            m_sidesteps = 0;
        }
        if (now < m_sidestepUntil && target) {
            const glm::vec3 to = aimAt - at;
            heading = at + glm::vec3(to.z, 0, -to.x) * m_side + to * 0.3f;
            inRange = false;
        }
        if (inRange && target) heading = aimAt - gunOffset(robot, pc);
        if (!pc.inShootingMode()) {
            driveWalking(robot, heading, inRange, target != nullptr, now);
            return;
        }
        std::optional<glm::vec3> aim;
        if (inRange && target) aim = aimCentre(*target);
        driveAiming(robot, pc, heading, aim, now);
    }

    void release() override { hold(0, 0); }

private:
    void toggleShootingMode(avatars::PlayerController& pc, double now) {
        // A robot that a transformation hands over this frame has not started yet: its weapons
        // and cameras are not looked up, so its button waits a frame.
        if (now - m_lastToggle < kToggleWait || !pc.hasStarted()) return;
        Object* b = pc.shootingModeBtn.get();
        if (!b || !b->activeInHierarchy()) return;
        if (auto* button = b->getComponent<Button>()) {
            button->press();
            m_lastToggle = now;
        }
    }

    // The nearest live helicopter within reach of its rockets that a shot from the launcher
    // reaches, or null. A helicopter that has been shot hides its health bar and is removed.
    Object* airTarget(const Object& robot, const avatars::PlayerController& pc, core::GameManager& gm) {
        const Object* launcher = pc.bulletSpawnPoint.get();
        Object* level = gm.activeLevel.get();
        if (!launcher || !level) return nullptr;
        if (m_level.get() != level || world().time().time > m_helisFound + 1) {
            // The level's helicopters, looked up again every second (they only ever go away).
            m_level = level;
            m_helisFound = world().time().time;
            m_helis.clear();
            std::vector<Transform*> open{&level->transform()};
            while (!open.empty()) {
                Transform* t = open.back();
                open.pop_back();
                if (!t->object().activeInHierarchy()) continue;
                if (t->object().compareTag(core::tags::EnemyTank)) m_helis.emplace_back(&t->object());
                for (Transform* child : t->children()) open.push_back(child);
            }
        }
        const glm::vec3 from = launcher->transform().position();
        Object* best = nullptr;
        float bestDist = kAirRange;
        for (auto& h : m_helis) {
            Object* heli = h.get();
            if (!heli || !heli->activeInHierarchy()) continue;
            Transform* bar = heli->transform().find("HealthBar");
            if (bar && !bar->object().activeSelf()) continue;  // shot down
            const float d = glm::distance(robot.transform().position(), heli->transform().position());
            if (d < bestDist && lineOfFire(from, *heli)) {
                best = heli;
                bestDist = d;
            }
        }
        return best;
    }

    // Stands, turns and tilts the cross-hair onto a helicopter, and fires once the launcher
    // points at its cabin.
    void shootDown(Object& robot, avatars::PlayerController& pc, Object& heli, double now) {
        const glm::vec3 centre = aimCentre(heli);
        driveAiming(robot, pc, centre - gunOffset(robot, pc), centre, now);
    }

    // Shooting mode: the camera turns the robot and tilts its upper body and gun; the joystick
    // only walks forwards. With `aim` (a target in range) the look pitches the launcher onto that
    // point and the weapons fire once it points there; otherwise the look levels and the robot
    // walks on towards `towards`.
    void driveAiming(Object& robot, avatars::PlayerController& pc, const glm::vec3& towards,
                     const std::optional<glm::vec3>& aim, double now) {
        Object* cam = pc.mainCam.get();
        auto* look = cam ? cam->getComponent<avatars::SmoothMouseLook>() : nullptr;
        const Transform& t = robot.transform();
        const float wanted = yawOf(towards - t.position());
        const Object* launcher = pc.bulletSpawnPoint.get();
        float wantedPitch = 0, pitchError = 0, tolerance = kAimTolerance;
        if (aim && launcher) {
            const glm::vec3 from = launcher->transform().position();
            const glm::vec3 to = *aim - from;
            wantedPitch = pitchOf(to);
            pitchError = std::abs(pitchOf(launcher->transform().forward()) - wantedPitch);
            // Far targets need a finer aim: the shot may land this far off the middle.
            tolerance = std::clamp(glm::degrees(std::atan(kMissTolerance / std::max(glm::length(to), 1.0f))), 0.6f,
                                   kAimTolerance);
        }
        float lookX = 0, lookY = 0;
        if (look) {
            // Where the look camera is heading (it eases towards this), not where it is now.
            const glm::vec3 f = look->originalRotation * glm::angleAxis(glm::radians(look->rotationX), glm::vec3(0, 1, 0)) *
                                glm::vec3(0, 0, 1);
            const float err = turnAngle(yawOf(f), wanted);
            const float perUnit = std::max(0.01f, look->sensitivityAmt * world().time().timeScale);
            lookX = std::clamp(err / perUnit, -1.0f, 1.0f);
            lookY = std::clamp((wantedPitch - look->rotationY) / perUnit, -1.0f, 1.0f);
            if (look->invertVerticalLook) lookY = -lookY;
        }
        const float facing = std::abs(turnAngle(yawOf(t.forward()), wanted));
        input(world()).setAxis("Mouse X", lookX);
        input(world()).setAxis("Mouse Y", lookY);
        input(world()).setAxis(vi::kHorizontal, 0);
        input(world()).setAxis(vi::kVertical, !aim && facing < 30 ? 1.0f : 0.0f);
        fire(aim.has_value() && facing < tolerance && pitchError < tolerance, now);
    }

    // No shooting mode yet: the robot faces where it walks, so creep towards the target to aim.
    void driveWalking(Object& robot, const glm::vec3& towards, bool inRange, bool haveTarget, double now) {
        const Transform& t = robot.transform();
        glm::vec3 to = towards - t.position();
        to.y = 0;
        const float len = glm::length(to);
        if (len < 1e-3f) {
            hold(0, 0);
            return;
        }
        const glm::vec3 dir = to / len;
        glm::vec3 fwd{0, 0, 1};
        auto* tpu = robot.getComponent<ThirdPersonUserControl>();
        if (Object* cam = tpu ? tpu->cameraTransform.get() : nullptr) {
            fwd = cam->transform().forward();
            fwd.y = 0;
            fwd = glm::length(fwd) < 1e-3f ? glm::vec3(0, 0, 1) : glm::normalize(fwd);
        }
        const glm::vec3 right{fwd.z, 0, -fwd.x};
        const float facing = std::abs(turnAngle(yawOf(t.forward()), yawOf(dir)));
        const float speed = inRange ? (facing > kAimTolerance ? 0.3f : 0.0f) : 1.0f;
        hold(glm::dot(dir, right) * speed, glm::dot(dir, fwd) * speed);
        fire(inRange && haveTarget && facing < kAimTolerance * 2, now);
    }

    void fire(bool onTarget, double now) {
        if (onTarget) input(world()).setButtonDown("FireBullets");
        else input(world()).setButtonUp("FireBullets");
        if (m_missileHeld) {
            input(world()).setButtonUp("FireMissile");
            m_missileHeld = false;
        } else if (onTarget && now - m_lastMissile > kMissileEvery) {
            input(world()).setButtonDown("FireMissile");
            m_missileHeld = true;
            m_lastMissile = now;
        }
    }

    // Walks with the joystick axes and lets go of the look axes and both weapons.
    void hold(float h, float v) {
        input(world()).setAxis(vi::kHorizontal, h);
        input(world()).setAxis(vi::kVertical, v);
        input(world()).setAxis("Mouse X", 0);
        input(world()).setAxis("Mouse Y", 0);
        input(world()).setButtonUp("FireBullets");
        if (m_missileHeld) {
            input(world()).setButtonUp("FireMissile");
            m_missileHeld = false;
        }
    }

    float m_blockedFor = 0;
    double m_sidestepUntil = -100;
    float m_side = 1;
    int m_sidesteps = 0;
    double m_lastToggle = -100;
    double m_lastMissile = -100;
    bool m_missileHeld = false;
    Handle<Object> m_level;
    double m_helisFound = -100;
    std::vector<Handle<Object>> m_helis;
};
}  // namespace

std::unique_ptr<Skill> makeCombatSkill() { return std::make_unique<CombatSkill>(); }

}  // namespace autopilot
