// Look camera, orbit camera, introduction camera, camera stop zone and objective arrow.
#include "avatars/cameras.h"

#include <algorithm>
#include <cmath>

#include "core/kit.h"
#include "core/vocabulary.h"
#include "platform/input/input.h"
#include "platform/vehicles/car_controller.h"

using namespace ir;
using core::director;

namespace avatars {

namespace {
// Keeps physics from turning an object whose rotation a script sets; objects without a body are
// left alone.
void freezeRotationIfBody(const Component& c) {
    if (auto* body = c.getComponent<Rigidbody>()) body->freezeRotation = true;
}

// Shortest signed difference from a to b in degrees, -180..180.
float deltaAngle(float a, float b) {
    // fmod leaves a value strictly between -360 and 360, so one correction is enough: from 350 to
    // 10 gives -340, then 20.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}
}  // namespace

// --- SmoothMouseLook -----------------------------------------------------------------------

void SmoothMouseLook::onEnable() {
    // Only the current yaw becomes the base rotation; rotationX, rotationY and recoil are offsets
    // from it. Look input stays ignored until the delayed EnableTouch clears dzAiming.
    InputComponent = getComponent<LookInput>();
    freezeRotationIfBody(*this);
    myTransform = &object();
    originalRotation = quatFromEuler({0, transform().eulerAngles().y, 0});
    sensitivityAmt = sensitivity;
    Cursor::setVisible(false);
    dzAiming = true;
    invoke(&SmoothMouseLook::EnableTouch, 1);
}

void SmoothMouseLook::onDisable() {
    // The next onEnable takes the object's yaw as its new base, so an old rotationX left here
    // would be added a second time.
    rotationX = rotationY = inputY = horizontalDelta = recoilX = recoilY = 0;
}

void SmoothMouseLook::EnableTouch() { dzAiming = false; }

// Wraps before it clamps, keeping the sign: 370 becomes 10 and -370 becomes -10. With limits of a
// full turn the angle therefore runs on past 360 instead of sticking there.
float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
    return std::clamp(std::fmod(angle, 360.0f), min, max);
}

void SmoothMouseLook::update() {
    const float scale = world().time().timeScale;
    // Returning here also keeps a zero scale away from the division in the smoothing factor below.
    if (scale <= 0 || world().time().smoothDeltaTime <= 0) {  // paused: give the pointer back
        Cursor::setLocked(false);
        Cursor::setVisible(true);
        return;
    }
    Cursor::setLocked(true);
    Cursor::setVisible(false);
    const float s = sensitivityAmt * scale;
    const float lx = InputComponent->horizontal();
    const float ly = InputComponent->vertical();
    // Taken before input and recoil change the yaw, so that horizontalDelta covers both.
    const float previousYaw = rotationX;
    if (!dzAiming) {
        rotationX += lx * s;
        rotationY += invertVerticalLook ? -ly * s : ly * s;
    }
    if (maximumY - ly * s < recoilY) {
        rotationY += recoilY;
        recoilY = 0;
    }
    if (maximumX - lx * s < recoilX) {
        rotationX += recoilX;
        recoilX = 0;
    }
    rotationX = ClampAngle(rotationX, minimumX, maximumX);
    // The limits shift by the recoil so that the sum, which is what the view shows, stays within
    // minimumY..maximumY. With a maximum of 60 and a recoil of 5, rotationY stops at 55.
    rotationY = ClampAngle(rotationY, minimumY - recoilY, maximumY - recoilY);
    inputY = rotationY + recoilY;
    xQuaternion = glm::angleAxis(glm::radians(rotationX + recoilX), glm::vec3(0, 1, 0));
    // The axis is negative X so that a positive rotationY raises the view.
    yQuaternion = glm::angleAxis(glm::radians(rotationY + recoilY), glm::vec3(-1, 0, 0));
    // The clamp may have wrapped the yaw; going from 359 to 1 must count as a turn of 2 degrees,
    // not -358.
    horizontalDelta = deltaAngle(previousYaw, rotationX);
    // In third person the angles, quaternions and horizontalDelta are still brought up to date,
    // but this object's own rotation is left alone.
    if (thirdPerson) return;
    // Yaw is applied about the base's upright axis and pitch about the sideways axis that results.
    // Swapping the two would tilt the horizon when looking up or down.
    const glm::quat wanted = originalRotation * xQuaternion * yQuaternion;
    Transform& t = transform();
    // Smoothing resumes a tenth of a second after playerMovedTime; until then the view takes the
    // wanted rotation at once.
    if (world().time().time > double(playerMovedTime) + 0.1) {
        // At scale 1 and a frame of 1/60 s the factor equals smoothSpeed, and a frame twice as
        // long doubles it. The clamp to 1 keeps a slow frame from overshooting the wanted
        // rotation.
        const float k =
            std::clamp(smoothSpeed * world().time().smoothDeltaTime * 60.0f / scale, 0.0f, 1.0f);
        t.setRotation(glm::slerp(t.rotation(), wanted, k));
    } else {
        t.setRotation(wanted);
    }
    // Blending between two upright rotations can pass through a tilted one, hence the cut after
    // the slerp.
    const glm::vec3 e = t.eulerAngles();
    t.setEulerAngles({e.x, e.y, 0});  // never roll
}

void SmoothMouseLook::reflect(Reflector<SmoothMouseLook>& r) {
    r.field("sensitivity", &SmoothMouseLook::sensitivity)
        .field("sensitivityAmt", &SmoothMouseLook::sensitivityAmt)
        .field("minimumY", &SmoothMouseLook::minimumY)
        .field("maximumY", &SmoothMouseLook::maximumY)
        .field("rotationX", &SmoothMouseLook::rotationX)
        .field("rotationY", &SmoothMouseLook::rotationY)
        .field("xQuaternion", &SmoothMouseLook::xQuaternion)
        .field("yQuaternion", &SmoothMouseLook::yQuaternion)
        .field("inputY", &SmoothMouseLook::inputY)
        .field("horizontalDelta", &SmoothMouseLook::horizontalDelta)
        .field("smoothSpeed", &SmoothMouseLook::smoothSpeed)
        .field("playerMovedTime", &SmoothMouseLook::playerMovedTime)
        .field("originalRotation", &SmoothMouseLook::originalRotation)
        .field("myTransform", &SmoothMouseLook::myTransform)
        .field("recoilX", &SmoothMouseLook::recoilX)
        .field("recoilY", &SmoothMouseLook::recoilY)
        .field("dzAiming", &SmoothMouseLook::dzAiming)
        .field("invertVerticalLook", &SmoothMouseLook::invertVerticalLook)
        .field("thirdPerson", &SmoothMouseLook::thirdPerson)
        .field("tpIdleCamRotate", &SmoothMouseLook::tpIdleCamRotate)
        .method("EnableTouch", &SmoothMouseLook::EnableTouch);
}

// --- OrbitCam_Simple -----------------------------------------------------------------------

void OrbitCam_Simple::start() {
    // The names cross over: x holds the yaw, read from the Euler y, and y holds the pitch, read
    // from the Euler x.
    const glm::vec3 e = transform().eulerAngles();
    x = e.y;
    y = e.x;  // as read, 0..360
    freezeRotationIfBody(*this);
}

// Takes off at most one turn, and only beyond 360 either way: 370 becomes 10, while 350 stays 350
// and then meets the limits as it is.
float OrbitCam_Simple::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, max);
}

// Input drives the yaw alone; the pitch keeps its starting value, held within its limits.
void OrbitCam_Simple::lateUpdate() {
    if (!target) return;
    x += input(world()).getAxis(core::inputs::MouseX) * xSpeed * world().time().deltaTime;
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    const glm::quat r = quatFromEuler({y, x, 0});
    transform().setRotation(r);
    // The same rotation turns the view and the offset, which keeps the target centred. With yaw
    // and pitch 0 and a distance of 5, the camera sits 5 units behind the target along Z.
    transform().setPosition(r * glm::vec3(0, 0, -distance) + target->transform().position());
}

void OrbitCam_Simple::reflect(Reflector<OrbitCam_Simple>& r) {
    r.field("target", &OrbitCam_Simple::target)
        .field("distance", &OrbitCam_Simple::distance)
        .field("xSpeed", &OrbitCam_Simple::xSpeed)
        .field("ySpeed", &OrbitCam_Simple::ySpeed)
        .field("yMinLimit", &OrbitCam_Simple::yMinLimit)
        .field("yMaxLimit", &OrbitCam_Simple::yMaxLimit);
}

// --- RotatingCamScript ---------------------------------------------------------------------

void RotatingCamScript::start() {
    // The target becomes this object whatever the field held before, and the countdown to
    // switching the camera off starts at once.
    rotatingCamera->setActive(true);
    target = &object();
    startSequence(DeActivationDelay());
}

// The camera goes off after 5 + 1 = 6 seconds at the latest; update may have done it earlier, once
// play started.
Sequence RotatingCamScript::DeActivationDelay() {
    co_await waitSeconds(5);
    co_await waitSeconds(1);
    rotatingCamera->setActive(false);
}

void RotatingCamScript::update() {
    // The introduction shows the start while the briefing is read; once the player closes it
    // and takes control, their own camera shows at once instead of the rest of the circle.
    const core::GameManager* gm = core::GameManager::instance.get();
    // While no game manager exists, the introduction keeps running.
    if (gm && gm->playStarted) {
        if (rotatingCamera->activeSelf()) rotatingCamera->setActive(false);
        return;
    }
    // The look-at replaces last frame's turn, so the slight left turn never accumulates.
    Transform& cam = rotatingCamera->transform();
    // Aim first, then turn: the other way round, the look-at would wipe out the offset. At 1/60 s
    // the turn is about 0.67 degrees.
    cam.lookAt(target->transform().position());
    cam.rotate({0, -40 * world().time().deltaTime, 0}, Space::Self);
}

void RotatingCamScript::reflect(Reflector<RotatingCamScript>& r) {
    r.referencesRequired()
        .field("mainCamera", &RotatingCamScript::mainCamera, FieldFlag::MayBeEmpty)
        .field("rotatingCamera", &RotatingCamScript::rotatingCamera)
        .field("target", &RotatingCamScript::target, FieldFlag::MayBeEmpty);
}

// --- StopCam -------------------------------------------------------------------------------

void StopCam::onTriggerEnter(Collider& other) {
    // Both tests must hold, so a player who enters without a car controller on the object or above
    // it leaves the camera as it is.
    if (!other.compareTag(core::tags::Player) || !other.object().getComponentInParent<CarController>())
        return;
    // Switched off before it is placed, so the follow script does not go on moving the camera away
    // from the fixed view.
    car_cam->setEnabled(false);
    // The view is found by position, as the player's third child, so reordering those children
    // changes where the camera stops.
    Transform& view = director().activePlayer->transform().child(2);
    car_cam->transform().setPositionAndRotation(view.position(), view.rotation());
}

void StopCam::onTriggerExit(Collider& other) {
    // Tests the tag alone, so a player who gets out and leaves on foot also turns the camera
    // script back on.
    if (other.compareTag(core::tags::Player)) car_cam->setEnabled(true);
}

void StopCam::reflect(Reflector<StopCam>& r) {
    r.referencesRequired()
        .field("car_cam", &StopCam::car_cam).field("camTarget", &StopCam::camTarget, FieldFlag::MayBeEmpty);
}

// --- ArrowLookAt ---------------------------------------------------------------------------

void ArrowLookAt::fixedUpdate() {
    // The objective is looked up anew at each physics step, so the arrow follows a change of
    // objective without being told. One must be set whenever this runs.
    transform().lookAt(director().activeObjective->transform().position());
}

}  // namespace avatars
