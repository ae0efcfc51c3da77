// The driver's and pilot's instruments. Cars and the ship show their speed; aeroplanes show
// airspeed, height over the ground, heading with its compass point, an artificial horizon (a
// line through the screen's middle that banks against the roll and moves with the pitch,
// behind a fixed aircraft symbol) and a warning when the speed falls below what holds the plane
// up, stronger once it stalls. Nothing shows before play starts or after the mission ends.
#pragma once
#include <glm/glm.hpp>
#include <string>

#include "platform/object/reflect.h"

namespace screens {

// What the instruments read for the active vehicle.
struct FlightReading {
    float speedKmh = 0;
    float altitude = 0;  // metres over the ground; negative: nothing below
    float heading = 0;   // degrees 0..360, 0 along +z, clockwise (90 along +x)
    float bank = 0;      // degrees, positive with the right wing down
    float pitch = 0;     // degrees, positive nose up
    bool lowSpeed = false;
    bool stalled = false;
};
// The compass point of a heading: N, NE, E, ... (in the player's language).
std::string compassPoint(float heading);
// Bank and pitch of a body with these axes.
void attitudeOf(const glm::vec3& forward, const glm::vec3& right, float& bank, float& pitch);

class Instruments : public ir::Behaviour {
    IR_COMPONENT(Instruments)
public:
    ir::Handle<ir::Object> groundPanel;   // cars and the ship
    ir::Handle<ir::Object> speedText;
    ir::Handle<ir::Object> flightPanel;   // aeroplanes
    ir::Handle<ir::Object> airspeedText, altitudeText, headingText;
    ir::Handle<ir::Object> horizon;       // HudShape bar through the middle of the screen
    ir::Handle<ir::Object> warningText;   // low speed, stall
    float pixelsPerDegree = 4;            // horizon movement with pitch (canvas units)
    float maxPitchShown = 35;             // degrees of pitch the horizon follows

    void lateUpdate() override;
    static void reflect(ir::Reflector<Instruments>& r);

    const FlightReading& lastFlight() const { return m_flight; }

private:
    void hideAll();
    void showGround(float kmh);
    void showFlight(const ir::Object& plane);

    FlightReading m_flight;
};

}  // namespace screens
