// What kind of vehicle an avatar is. The kind is not a field: it is the first of four components
// the vehicle carries (robot, car, ship, aeroplane, in that order), and every part of the game
// asks here rather than looking for a component itself.
#pragma once
#include "platform/object/object.h"

namespace core {

enum class VehicleKind { None, Robot, Car, Ship, Aeroplane };
VehicleKind vehicleKindOf(const ir::Object& vehicle);

}  // namespace core
