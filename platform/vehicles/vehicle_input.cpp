// The active-vehicle hook shared by the camera rigs.
#include "platform/vehicles/vehicle_input.h"

namespace ir {

namespace {
ActiveVehicleSource& source() {
    static ActiveVehicleSource s;
    return s;
}
}  // namespace

void setActiveVehicleSource(ActiveVehicleSource s) { source() = std::move(s); }

Object* activeVehicle() {
    auto& s = source();
    return s ? s() : nullptr;
}

}  // namespace ir
