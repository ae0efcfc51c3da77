// The avatar's detector: landing hint, rings, doors, transformation zones and crashes.
#include "objectives/trigger_detector.h"

#include <algorithm>

#include "avatars/player_controller.h"
#include "core/kit.h"
#include "core/vehicle_kind.h"
#include "core/vocabulary.h"
#include "platform/vehicles/aeroplane.h"
#include "platform/vehicles/car_controller.h"

using namespace ir;
namespace tags = core::tags;
using core::director;

namespace objectives {

namespace {
// Reacts to what the avatar touches and how near it is to its goal. A repeating check compares the
// distance to the current objective and starts the throttle hint, while the trigger callbacks
// collect rings, work door leaves and show or hide the director's transformation buttons.
// Collisions lead to Blast(), which wrecks the avatar at once and reports the loss three seconds
// later through CallGameOver(). The crash test for aeroplanes relies on the speed that
// fixedUpdate() stored beforehand.
constexpr float kCrashSpeed = 45;  // forward speed above which any contact wrecks the aeroplane

void fireOnLeaves(Object& door, std::string_view trigger) {
    // Uses children 0 and 1 without checking; callers must make sure the door has at least two.
    Transform& t = door.transform();
    core::need<Animator>(t.child(0).object()).setTrigger(trigger);
    core::need<Animator>(t.child(1).object()).setTrigger(trigger);
}

// The director's button a transformation zone shows, and whether this avatar may see it.
Handle<Object>* zoneButton(core::GameManager& gm, const Object& zone, const Object& avatar,
                           bool* allowed) {
    const core::VehicleKind kind = core::vehicleKindOf(avatar);
    const bool robot = kind == core::VehicleKind::Robot, car = kind == core::VehicleKind::Car;
    // The comma operator first stores the permission, then returns the button's address. A car in
    // a RobToGTR zone thus gets the button with allowed false: entering shows nothing, but leaving
    // can still hide it.
    if (zone.compareTag(tags::RobToGTR)) return *allowed = robot, &gm.robToGTRBtn;
    if (zone.compareTag(tags::RobToFord)) return *allowed = robot, &gm.robToFordBtn;
    if (zone.compareTag(tags::GTRToRob)) return *allowed = car, &gm.gtrToRobBtn;
    if (zone.compareTag(tags::FordToRob)) return *allowed = car, &gm.fordToRobBtn;
    // Not a transformation zone: allowed is left untouched, so callers set it beforehand and test
    // the pointer first.
    return nullptr;
}
}  // namespace

void TriggerDetector::start() {
    rb = getComponent<Rigidbody>();
    // First check after 5 s, then one every 3 s: at 5, 8, 11 and so on.
    invokeRepeating(&TriggerDetector::CheckDestinationDistance, 5, 3);
}

void TriggerDetector::fixedUpdate() {
    // Kept for onCollisionEnter(), since the contact itself may already have slowed the aeroplane
    // by the time it is handled.
    if (auto* plane = getComponent<AeroplaneController>()) speedIntoStep = plane->forwardSpeed();
}

bool TriggerDetector::isAeroplane() const { return core::vehicleKindOf(object()) == core::VehicleKind::Aeroplane; }

void TriggerDetector::CheckDestinationDistance() {
    core::GameManager& gm = director();
    if (!gm.activePlayer || gm.gameOver) return;
    // After the last objective there is nothing to approach.
    if (gm.objCount < 0 || gm.objCount >= int(gm.objectives.size())) return;
    // Despite its name, playerPos holds the offset from the active player to the objective, not a
    // position.
    playerPos = gm.objectives[size_t(gm.objCount)]->transform().position() -
                gm.activePlayer->transform().position();
    // The flag stays down while the hint shows, so a check 3 s into its 6 s does not start a
    // second sequence.
    if (core::withinSquaredRange(playerPos, maxRange) && landingProtocolOnce) {
        landingProtocolOnce = false;
        startSequence(EnableLandingProtocol());
    }
}

Sequence TriggerDetector::EnableLandingProtocol() {
    reduceThrottleTxt->setActive(true);
    co_await waitSeconds(6);
    reduceThrottleTxt->setActive(false);
    // Armed again only after the text is hidden; an avatar still in range gets the hint anew at a
    // later check.
    landingProtocolOnce = true;
}

void TriggerDetector::onCollisionEnter(const Collision& collision) {
    if (isAeroplane()) {
        // Strictly above the limit: 45 survives, 45.1 does not. What was hit does not matter for
        // an aeroplane, whereas other kinds are wrecked only by objects tagged Destroy, at any
        // speed.
        if (speedIntoStep > kCrashSpeed) Blast();
    } else if (core::hitObject(collision).compareTag(tags::Destroy)) {
        // Must be set before Blast(), because the delayed CallGameOver() reads it.
        blastCause = core::LoseCause::Obstacle;
        Blast();
    }
}

void TriggerDetector::Blast() {
    // Effect and wreck take the pose the avatar has at this moment.
    const glm::vec3 p = transform().position();
    const glm::quat q = transform().rotation();
    core::spawnEffect(blast, p, q, 1);
    if (isAeroplane()) Instantiate(destroyedPlane.require(), p, q);
    if (rb) rb->setKinematic(true);
    if (auto* sound = getComponent<AudioSource>()) sound->setEnabled(false);
    // Walks a copy of the child list, so the loop stays valid if switching a child off changes the
    // original. Only the children are switched off; this object stays active for the delayed call
    // below.
    for (Transform* child : std::vector<Transform*>(transform().children()))
        child->object().setActive(false);
    // The crash shakes the view hard for a moment.
    core::director().hud.shakeView(world().time().time, 0.6f, 0.9f);
    invoke(&TriggerDetector::CallGameOver, 3);
}

void TriggerDetector::CallGameOver() { director().loseBecause(blastCause); }

void TriggerDetector::onTriggerEnter(Collider& other) {
    if (other.compareTag(tags::Rings)) collectRing(other.object());
}

void TriggerDetector::collectRing(Object& ring) {
    // Drops handles whose ring is gone, which keeps the list short. The search that follows makes
    // a ring count once even if several contacts report it.
    std::erase_if(collected, [](const Handle<Object>& h) { return !h; });
    if (std::find(collected.begin(), collected.end(), &ring) != collected.end()) return;
    collected.push_back(&ring);
    if (auto* sound = ring.getComponent<AudioSource>()) sound->play();
    core::hideMinimapMarker(ring);
    // Runs before Destroy(), as it needs the passed ring's parent to find the course.
    showNextRing(ring);
    director().CheckDelayUpdate();
    Destroy(ring);
}

// The next ring or gate of the course shows the moment one is passed: at flying or racing speed
// the director's 3 s (it looks at the course again then) put it up only a few metres ahead.
void TriggerDetector::showNextRing(const Object& passed) {
    const Transform* course = passed.transform().parent();
    // Only a ring directly under the active objective leads to a next one; rings elsewhere are
    // still collected.
    if (!course || &course->object() != director().activeObjective.get()) return;
    for (Transform* t : course->children()) {
        Object& next = t->object();
        // Takes the first other ring in child order. With children A, B, C and A just passed, B is
        // shown and C stays as it is; if B is already active, nothing changes.
        if (&next == &passed || !next.compareTag(tags::Rings)) continue;
        if (!next.activeSelf()) next.setActive(true);
        return;
    }
}

void TriggerDetector::onTriggerStay(Collider& other) {
    Object& volume = other.object();
    // This runs for as long as the avatar stays inside, so doorOnce limits the opening trigger to
    // one until onTriggerExit() raises it again. The flag is shared by all doors this avatar
    // meets.
    if (volume.compareTag(tags::Door) && volume.transform().childCount() >= 2 && doorOnce) {
        doorOnce = false;
        fireOnLeaves(volume, core::anim::OpenDoor);
    }
    bool allowed = false;
    if (Handle<Object>* button = zoneButton(director(), volume, object(), &allowed); button && allowed)
        (*button)->setActive(true);
}

void TriggerDetector::onTriggerExit(Collider& other) {
    Object& volume = other.object();
    // Closes only after an opening was fired, so a door never gets a close trigger without one.
    if (volume.compareTag(tags::Door) && volume.transform().childCount() >= 2 && !doorOnce) {
        doorOnce = true;
        fireOnLeaves(volume, core::anim::CloseDoor);
    }
    bool allowed = false;  // leaving hides the button whoever leaves
    if (Handle<Object>* button = zoneButton(director(), volume, object(), &allowed))
        (*button)->setActive(false);
}

void TriggerDetector::reflect(Reflector<TriggerDetector>& r) {
    // The quoted names, not the C++ identifiers, are what the reflector knows these members by;
    // change them only together with the data that uses them.
    r.referencesRequired()
        .field("blast", &TriggerDetector::blast)
        .field("destroyedPlane", &TriggerDetector::destroyedPlane)
        .field("maxRange", &TriggerDetector::maxRange)
        .field("reduceThrottleTxt", &TriggerDetector::reduceThrottleTxt, FieldFlag::MayBeEmpty)
        .method("CheckDestinationDistance", &TriggerDetector::CheckDestinationDistance)
        .method("Blast", &TriggerDetector::Blast)
        .method("CallGameOver", &TriggerDetector::CallGameOver);
}

}  // namespace objectives
