// The vehicle kind; see the header.
#include "core/vehicle_kind.h"

#include "core/rig.h"

namespace core {

// Returns at the first component found, so the order of the tests decides: an object with both a
// car controller and a ship component is a Car, and one with none of the four is None.
VehicleKind vehicleKindOf(const ir::Object& vehicle) {
    if (rig::hasCharacterUserControl(vehicle)) return VehicleKind::Robot;
    if (rig::hasCarController(vehicle)) return VehicleKind::Car;
    if (rig::hasShipMovement(vehicle)) return VehicleKind::Ship;
    if (rig::hasPlaneController(vehicle)) return VehicleKind::Aeroplane;
    return VehicleKind::None;
}

}  // namespace core
