// The parking count on the HUD: a ring that fills over the bay's count, shown only while the
// count runs (the whole vehicle inside the bay and stopped), and a line that says what the bay
// is waiting for while the vehicle touches it but the count does not run. Reads the director's
// hud.parking every frame.
#pragma once
#include <string>

#include "core/hud_feed.h"
#include "platform/object/reflect.h"

namespace screens {

class ParkingRing : public ir::Behaviour {
    IR_COMPONENT(ParkingRing)
public:
    ir::Handle<ir::Object> ring;  // carries a HudShape ring
    ir::Handle<ir::Object> hint;  // UI text

    void lateUpdate() override;
    static void reflect(ir::Reflector<ParkingRing>& r);

    // The line under the ring for a bay's state, in the player's language; empty when the vehicle
    // is not in a bay.
    static std::string hintFor(const core::ParkingGauge& gauge);
};

}  // namespace screens
