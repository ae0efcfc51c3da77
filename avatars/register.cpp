// Registration of the avatar component classes.
#include "avatars/register.h"

#include "avatars/cameras.h"
#include "avatars/cargo_plane.h"
#include "avatars/hazards.h"
#include "avatars/mission_music.h"
#include "avatars/player_controller.h"
#include "avatars/ship_movement.h"
#include "avatars/vehicle_sound.h"
#include "avatars/waypoints.h"

// Enters sixteen component classes of the avatars namespace in the engine's class registry, with
// one templated call for each. It has to run before a scene that names one of them is built. A new
// avatar component needs its own line here, or scene files cannot create it by name.
void registerAvatarsClasses() {
    using namespace avatars;
    ir::registerClass<PlayerController>();
    ir::registerClass<ShakeObject>();
    ir::registerClass<SmoothMouseLook>();
    ir::registerClass<OrbitCam_Simple>();
    ir::registerClass<RotatingCamScript>();
    ir::registerClass<StopCam>();
    ir::registerClass<ArrowLookAt>();
    ir::registerClass<ShipMovement>();
    ir::registerClass<C17Controller>();
    ir::registerClass<ActivateLanding>();
    ir::registerClass<VehicleSoundController>();
    ir::registerClass<MissionMusic>();
    ir::registerClass<WayPoints>();
    ir::registerClass<WaterScript>();
    ir::registerClass<Destroy>();
    ir::registerClass<EnterCar>();
}
