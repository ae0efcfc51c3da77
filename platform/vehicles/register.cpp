// Registration of the vehicle module's component classes.
#include "platform/vehicles/register.h"

#include "platform/vehicles/aeroplane.h"
#include "platform/vehicles/cameras.h"
#include "platform/vehicles/car_camera_rig.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/look_input.h"
#include "platform/vehicles/minimap.h"
#include "platform/vehicles/third_person.h"

namespace ir {

// A component added to this module needs its own line here, with its header included above, before
// scene files can name it. The order follows no dependency between the calls. MinimapBlip has no
// line because it is a plain struct returned by visibleMarkers(), not a Behaviour.
void registerVehiclesClasses() {
    registerClass<CarController>();
    registerClass<CarCameraRig>();
    registerClass<AeroplaneController>();
    registerClass<AeroplaneUserControl>();
    registerClass<AeroplaneAudio>();
    registerClass<ThirdPersonCharacter>();
    registerClass<ThirdPersonUserControl>();
    registerClass<FollowCamera>();
    registerClass<AutoCameraRig>();
    registerClass<Minimap>();
    registerClass<MinimapMarker>();
    registerClass<LookInput>();
    registerClass<TouchCursor>();
}

}  // namespace ir
