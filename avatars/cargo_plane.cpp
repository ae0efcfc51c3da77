// Cargo plane gear and doors; the landing zone.
#include "avatars/cargo_plane.h"

#include "core/kit.h"
#include "core/vocabulary.h"
#include "platform/vehicles/aeroplane.h"

using namespace ir;
namespace anim = core::anim;
using core::director;
using core::need;

namespace avatars {

// --- C17Controller -------------------------------------------------------------------------

void C17Controller::start() {
    // One start is enough: LandingMode and TakeOffMode each end by starting the other, so the
    // cycle repeats every 10 s.
    if (DemoStart) startSequence(LandingMode());
}

// Both booleans are written on every call, here and in GearDown, so the animator is not left with
// the two requests set together.
void C17Controller::GearUp() {
    LocalAnimator->setBool(anim::GearUp, true);
    LocalAnimator->setBool(anim::GearDown, false);
}

void C17Controller::GearDown() {
    LocalAnimator->setBool(anim::GearDown, true);
    LocalAnimator->setBool(anim::GearUp, false);
}

namespace {
// Looks the clip up on each call and throws with the object's path when it is missing, so callers
// can use the reference without a null check.
ClipState& rampClip(ClipPlayer& doors) {
    if (ClipState* s = doors.state(anim::RampDoorsOpen)) return *s;
    throw MissingReference(doors.object().path() + " has no clip RampDoorsOpen");
}
}  // namespace

void C17Controller::OpenDoors() {
    ClipState& s = rampClip(RampDoors.require());
    // CloseDoors leaves this same clip state at speed -1, so speed and time are both set again
    // before playing.
    s.speed = 1;
    s.time = 0;
    RampDoors->play(anim::RampDoorsOpen);
}

void C17Controller::CloseDoors() {
    // The opening clip backwards from its end, whatever the doors show now.
    ClipState& s = rampClip(RampDoors.require());
    s.speed = -1;
    // Played backwards, the clip has to begin at its end: a 3 s clip runs from 3 down to 0, while
    // from 0 it would have nothing left to play.
    s.time = s.length();
    RampDoors->play(anim::RampDoorsOpen);
}

Sequence C17Controller::LandingMode() {
    OpenDoors();
    GearDown();
    co_await waitSeconds(5);
    // Started as a sequence of its own, not awaited, so this one finishes instead of nesting
    // deeper with every cycle.
    startSequence(TakeOffMode());
}

Sequence C17Controller::TakeOffMode() {
    GearUp();
    CloseDoors();
    co_await waitSeconds(5);
    startSequence(LandingMode());
}

void C17Controller::reflect(Reflector<C17Controller>& r) {
    r.referencesRequired()
        .field("LocalAnimator", &C17Controller::LocalAnimator)
        .field("RampDoors", &C17Controller::RampDoors)
        .field("DemoStart", &C17Controller::DemoStart)
        .method("GearUp", &C17Controller::GearUp)
        .method("GearDown", &C17Controller::GearDown)
        .method("OpenDoors", &C17Controller::OpenDoors)
        .method("CloseDoors", &C17Controller::CloseDoors);
}

// --- ActivateLanding -----------------------------------------------------------------------

void ActivateLanding::onTriggerEnter(Collider& other) {
    // The first body of any kind uses the zone up; only the player's aeroplane lands.
    if (!landOnce) return;
    landOnce = false;
    Rigidbody* body = other.attachedRigidbody();
    // The tag is read from the rigidbody, not from the collider that touched the zone. A collider
    // without a body gives null and has still used the zone up.
    if (body && body->compareTag(core::tags::Player)) DisablePlaneControl();
}

void ActivateLanding::DisablePlaneControl() {
    Object& plane = director().activePlayer.require();
    need<AeroplaneUserControl>(plane).setEnabled(false);
    need<AeroplaneController>(plane).setEnabled(false);
    invoke(&ActivateLanding::playLandingSound, 1);
    invokeRepeating(&ActivateLanding::DecreasePlaneMusic, 0, 0.3f);
    // Turns on the drag growth in update() until Landed clears it 4 s later. At 60 frames per
    // second that is about 240 steps of 0.0001, or 0.024 of added drag; at 30 it is half that.
    increaseDrag = true;
    invoke(&ActivateLanding::Landed, 4);
}

void ActivateLanding::update() {
    // Per frame, not per second, and never put back.
    if (increaseDrag) need<Rigidbody>(director().activePlayer.require()).drag += 0.0001f;
}

void ActivateLanding::Landed() {
    increaseDrag = false;
    core::reportObjective();
}

void ActivateLanding::reflect(Reflector<ActivateLanding>& r) {
    r.method("Landed", &ActivateLanding::Landed)
        .method("playLandingSound", &ActivateLanding::playLandingSound)
        .method("DecreasePlaneMusic", &ActivateLanding::DecreasePlaneMusic);
}

}  // namespace avatars
