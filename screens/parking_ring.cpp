// The parking ring and its hint.
#include "screens/parking_ring.h"

#include "core/game_manager.h"
#include "platform/ui/translations.h"
#include "screens/hud_shape.h"

using namespace ir;

namespace screens {

// Each late update copies the director's parking gauge into two HUD objects: the ring's visibility
// and fill, and the hint's text and visibility.
void ParkingRing::reflect(Reflector<ParkingRing>& r) {
    r.referencesRequired().field("ring", &ParkingRing::ring).field("hint", &ParkingRing::hint);
}

std::string ParkingRing::hintFor(const core::ParkingGauge& g) {
    // The first unmet condition wins: a moving vehicle half inside the bay gets the "whole" text,
    // and the "stop" text waits until it is fully in.
    if (!g.inBay) return {};
    if (!g.wholeInside) return translations().text("hud.park.whole");
    if (!g.slowEnough) return translations().text("hud.park.stop");
    return translations().text("hud.park.counting");
}

void ParkingRing::lateUpdate() {
    const core::GameManager* gm = core::GameManager::instance.get();
    // Without a game manager, or after game over, a default-built gauge takes the same path below.
    const core::ParkingGauge gauge = gm && !gm->gameOver ? gm->hud.parking : core::ParkingGauge{};
    ring->setActive(gauge.counting());
    if (auto* shape = ring->getComponent<HudShape>()) shape->fill = gauge.fraction;
    const std::string line = hintFor(gauge);
    hint->setActive(!line.empty());
    showLine(*hint, line);
}

}  // namespace screens
