// Speed, height, heading, horizon and the stall warning.
#include "screens/instruments.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "core/game_manager.h"
#include "core/vehicle_kind.h"
#include "platform/loop/world.h"
#include "platform/physics/physics.h"
#include "platform/ui/layout.h"
#include "platform/ui/translations.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/aeroplane.h"
#include "platform/vehicles/car_controller.h"
#include "screens/hud_shape.h"

using namespace ir;

namespace screens {

namespace {
// Chooses each frame between a ground panel, a flight panel and nothing, according to the active
// vehicle and whether the player is in control. For an aeroplane the readings are first gathered
// into one record, and the texts, horizon and warning are then all drawn from that record. The
// record is not cleared when the panels hide, so it keeps the last flight's values. Each of the
// three outcomes sets both panels and the warning, so nothing is left over from the vehicle
// before.
std::string whole(float v) { return std::to_string(std::lround(v)); }
}  // namespace

// The translation must hold eight names separated by commas, clockwise from north; any other
// number gives an empty string.
std::string compassPoint(float heading) {
    std::vector<std::string> points;
    std::stringstream all(translations().text("hud.compass"));
    for (std::string p; std::getline(all, p, ',');) points.push_back(p);
    if (points.size() != 8) return {};
    // The second fmod brings negative headings into range: -10 becomes 350. That rounds to point
    // 8, which the remainder below turns back into 0, north.
    const float h = std::fmod(std::fmod(heading, 360.0f) + 360.0f, 360.0f);
    return points[size_t(std::lround(h / 45.0f)) % 8];
}

// Expects unit vectors. A forward.y of 0.5 is a pitch of 30 degrees, and a right.y of -0.5 a bank
// of 30. The clamp matters because rounding can push a component just past 1, where asin gives
// NaN. Both angles stay within -90 to 90.
void attitudeOf(const glm::vec3& forward, const glm::vec3& right, float& bank, float& pitch) {
    pitch = glm::degrees(std::asin(std::clamp(forward.y, -1.0f, 1.0f)));
    bank = glm::degrees(std::asin(std::clamp(-right.y, -1.0f, 1.0f)));
}

void Instruments::reflect(Reflector<Instruments>& r) {
    r.referencesRequired()
        .field("groundPanel", &Instruments::groundPanel)
        .field("speedText", &Instruments::speedText)
        .field("flightPanel", &Instruments::flightPanel)
        .field("airspeedText", &Instruments::airspeedText)
        .field("altitudeText", &Instruments::altitudeText)
        .field("headingText", &Instruments::headingText)
        .field("horizon", &Instruments::horizon)
        .field("warningText", &Instruments::warningText)
        .field("pixelsPerDegree", &Instruments::pixelsPerDegree)
        .field("maxPitchShown", &Instruments::maxPitchShown);
}

void Instruments::lateUpdate() {
    const core::GameManager* gm = core::GameManager::instance.get();
    const Object* player = gm ? gm->activePlayer.get() : nullptr;
    // A player is found only through the manager, so `gm` is not null once the first test has
    // passed.
    if (!player || gm->gameOver || !gm->playerInControl()) return hideAll();
    switch (core::vehicleKindOf(*player)) {
    case core::VehicleKind::Car:
        return showGround(player->getComponent<CarController>()->currentSpeed());
    case core::VehicleKind::Ship: {
        const auto* rb = player->getComponent<Rigidbody>();
        const glm::vec3 v = rb ? rb->velocity() : glm::vec3(0);
        // Only movement in the horizontal plane counts, so bobbing up and down adds no speed. The
        // factor turns metres per second into km/h: 10 becomes 36.
        return showGround(glm::length(glm::vec2(v.x, v.z)) * 3.6f);
    }
    case core::VehicleKind::Aeroplane: return showFlight(*player);
    default: return hideAll();
    }
}

void Instruments::hideAll() {
    groundPanel->setActive(false);
    flightPanel->setActive(false);
    warningText->setActive(false);
}

void Instruments::showGround(float kmh) {
    groundPanel->setActive(true);
    flightPanel->setActive(false);
    warningText->setActive(false);
    showLine(*speedText, translations().format("hud.speed", {whole(kmh)}));
}

void Instruments::showFlight(const Object& plane) {
    const auto& flight = *plane.getComponent<AeroplaneController>();
    const Transform& t = plane.transform();
    FlightReading& f = m_flight;
    f.speedKmh = std::max(0.0f, flight.forwardSpeed()) * 3.6f;
    const float height = flight.altitude();
    // A height that is not finite becomes -1, shown as "-". Real heights are raised to at least 0
    // so that they cannot be mistaken for that mark.
    f.altitude = std::isfinite(height) ? std::max(0.0f, height) : -1;
    glm::vec3 ahead = t.forward();
    // atan2 gives -180 to 180; flying along -x gives -90, which becomes 270.
    f.heading = std::fmod(glm::degrees(std::atan2(ahead.x, ahead.z)) + 360.0f, 360.0f);
    attitudeOf(ahead, t.right(), f.bank, f.pitch);
    const bool airborne = !flight.isGrounded();
    f.stalled = flight.isStalled();
    // Tested only in the air, or the take-off run would raise the warning.
    f.lowSpeed = airborne && flight.forwardSpeed() < flight.liftSpeed;

    groundPanel->setActive(false);
    flightPanel->setActive(true);
    showLine(*airspeedText, translations().format("hud.airspeed", {whole(f.speedKmh)}));
    showLine(*altitudeText, translations().format("hud.altitude", {f.altitude < 0 ? "-" : whole(f.altitude)}));
    showLine(*headingText, translations().format("hud.heading", {whole(f.heading), compassPoint(f.heading)}));

    // The horizon banks against the roll and sinks as the nose comes up, across its own line.
    if (auto* line = horizon->getComponent<HudShape>()) line->rotation = -f.bank;
    if (auto* rt = horizon->getComponent<RectTransform>()) {
        // At 4 units per degree a pitch of 10 moves the line down by 40; beyond 35 degrees it
        // stops at 140.
        const float shift = -std::clamp(f.pitch, -maxPitchShown, maxPitchShown) * pixelsPerDegree;
        // The shift is turned by the same angle as the line, so it stays at right angles to it: 40
        // down at a bank of 30 becomes about (20, -34.6).
        rt->anchoredPosition = turnClockwise({0, shift}, -f.bank);
    }

    warningText->setActive(f.lowSpeed || f.stalled);
    if (f.lowSpeed || f.stalled) {
        // A stall takes precedence when both conditions hold.
        showLine(*warningText, translations().text(f.stalled ? "hud.stall" : "hud.lowSpeed"));
        // A stall blinks three times a second.
        if (auto* text = warningText->getComponent<Text>()) {
            // Bright for the first 0.6 of each third of a second, about 0.2 seconds, then dimmed
            // to a quarter alpha instead of hidden, so the word stays readable.
            const bool on = !f.stalled || std::fmod(world().time().time * 3.0, 1.0) < 0.6;
            text->color = f.stalled ? Color{1, 0.25f, 0.2f, on ? 1.0f : 0.25f} : Color{1, 0.8f, 0.2f, 1};
        }
    }
}

}  // namespace screens
