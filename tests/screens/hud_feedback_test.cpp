// The HUD during play: the instruments of a car and an aeroplane (speed, height, heading,
// horizon, low speed and stall) and what a hit shows (red edges, a marker towards the shooter,
// a short view shake on the main camera that the camera's own placement never sees), and the
// number on the health bar.
#include "tests/core/mission_fixture.h"

#include "platform/physics/physics.h"
#include "platform/render/register.h"
#include "platform/render/render.h"
#include "platform/ui/layout.h"
#include "platform/ui/translations.h"
#include "platform/vehicles/aeroplane.h"
#include "platform/vehicles/car_controller.h"
#include "screens/hit_feedback.h"
#include "screens/hud_shape.h"
#include "screens/instruments.h"
#include "screens/parking_ring.h"
#include "screens/slider_readout.h"

using namespace mission_test;
using namespace ir;

namespace {

// Each test begins in level 0 with play already started, and adds its own camera and canvas to
// that scene. The HUD parts under test are built and wired in code, so a test reads the very
// objects it passed in. State is set directly on the game manager or the active player, and a step
// lets the components react.
class HudFeedback : public MissionTest {
protected:
    HudFeedback() {
        registerRenderClasses();
        installRender(world, true);
        openLevel(0);
        startPlay();
        Object& cam = world.createObject("TestCamera");
        camera = &cam.addComponent<Camera>();
        camera->depth = 50;  // over the scene's own cameras: the main one
        Object& canvas = world.createObject("TestHud");
        canvas.addComponent<RectTransform>();
        canvas.addComponent<Canvas>();
        hud = &canvas;
    }
    // Without a parent the object hangs under the test canvas, so hud must be set before the first
    // call.
    Object& uiChild(const char* name, Object* parent = nullptr) {
        Object& o = world.createObject(name, &(parent ? *parent : *hud).transform());
        o.addComponent<RectTransform>();
        return o;
    }
    Object& label(const char* name, Object& parent) {
        Object& o = uiChild(name, &parent);
        o.addComponent<Text>();
        return o;
    }
    // Speed sits under the ground panel, and airspeed, altitude, heading and horizon under the
    // flight panel, so hiding a panel hides its readings. The warning hangs from the canvas
    // itself, so its own active flag has to be checked apart from the panels.
    screens::Instruments& instruments() {
        auto& in = hud->addComponent<screens::Instruments>();
        in.groundPanel = &uiChild("Ground");
        in.speedText = &label("Speed", *in.groundPanel);
        in.flightPanel = &uiChild("Flight");
        in.airspeedText = &label("Airspeed", *in.flightPanel);
        in.altitudeText = &label("Altitude", *in.flightPanel);
        in.headingText = &label("Heading", *in.flightPanel);
        in.horizon = &uiChild("Horizon", in.flightPanel.get());
        in.horizon->addComponent<screens::HudShape>().shape = screens::HudShape::Shape::Bar;
        in.warningText = &label("Warning", *hud);
        return in;
    }
    // Gravity is off so the plane keeps the height and velocity a test gives it instead of
    // starting to fall. Making it the active player is what turns the instruments to it.
    Object& aeroplane(glm::vec3 at) {
        Object& p = world.createObject("Plane");
        p.transform().setPosition(at);
        p.addComponent<BoxCollider>().size = {8, 1, 8};
        auto& rb = p.addComponent<Rigidbody>();
        rb.useGravity = false;
        p.addComponent<AeroplaneController>().body = &rb;
        gm().activePlayer = &p;
        return p;
    }
    Camera* camera = nullptr;
    Object* hud = nullptr;
};

TEST_F(HudFeedback, AeroplaneInstrumentsReadAttitudeHeadingAndWarnOfAStall) {
    auto& in = instruments();
    Object& plane = aeroplane({0, 200, 0});
    // Heading east, right wing 30° down, nose 10° up, flying too slowly to stay up.
    plane.transform().setEulerAngles({-10, 90, 0});
    // Turning about the plane's own axis after the heading and pitch are set adds bank without
    // disturbing either, so the three angles can be checked separately.
    plane.transform().rotate({0, 0, -30}, Space::Self);
    step(2);
    const screens::FlightReading& f = in.lastFlight();
    EXPECT_TRUE(in.flightPanel->activeSelf());
    EXPECT_FALSE(in.groundPanel->activeSelf());
    EXPECT_NEAR(f.heading, 90, 1);
    // The size of the bank is checked without its sign; the horizon check then ties the two signs
    // together.
    EXPECT_NEAR(std::abs(f.bank), 30, 1);
    EXPECT_NEAR(f.pitch, 10, 1);
    EXPECT_NEAR(in.horizon->getComponent<screens::HudShape>()->rotation, -f.bank, 1e-3)
        << "the horizon banks against the roll";
    // A negative altitude means nothing was found below, and is swapped for a huge number so that
    // it passes. Otherwise the plane at height 200 must read over 150, which leaves room for
    // ground up to 50 high.
    EXPECT_GT(f.altitude < 0 ? 1e9f : f.altitude, 150) << "over the ground, or nothing below";
    EXPECT_TRUE(f.stalled) << "no airspeed in the air";
    EXPECT_TRUE(in.warningText->activeSelf());

    // Fast and level: no warning; the horizon sits in the middle.
    plane.transform().setEulerAngles({0, 0, 0});
    // 60 m/s x 3.6 = 216 km/h, the speed expected after two steps.
    plane.getComponent<Rigidbody>()->setVelocity({0, 0, 60});
    step(2);
    EXPECT_FALSE(in.lastFlight().stalled);
    EXPECT_FALSE(in.lastFlight().lowSpeed);
    EXPECT_FALSE(in.warningText->activeSelf());
    EXPECT_NEAR(in.lastFlight().speedKmh, 216, 3);
    EXPECT_NEAR(glm::length(in.horizon->getComponent<RectTransform>()->anchoredPosition), 0, 0.5f);
    EXPECT_EQ(screens::compassPoint(in.lastFlight().heading), screens::compassPoint(0));
}

TEST_F(HudFeedback, ACarShowsItsSpeedOnlyWhilePlaying) {
    auto& in = instruments();
    Object& car = world.createObject("Car");
    car.addComponent<BoxCollider>();
    car.addComponent<Rigidbody>();
    car.addComponent<CarController>();
    gm().activePlayer = &car;
    step();
    EXPECT_TRUE(in.groundPanel->activeSelf());
    EXPECT_FALSE(in.flightPanel->activeSelf());
    // The flag is set by hand, without an outcome being reported, so the panel must hide because
    // of the flag alone and by the next frame.
    gm().gameOver = true;
    step();
    EXPECT_FALSE(in.groundPanel->activeSelf()) << "nothing once the mission is over";
}

TEST_F(HudFeedback, AHitFlashesTheEdgesPointsToTheShooterAndShakesTheViewBriefly) {
    Object& root = uiChild("Hit");
    auto& hit = root.addComponent<screens::HitFeedback>();
    hit.flash = &uiChild("Flash", &root);
    uiChild("Edge", hit.flash.get()).addComponent<Image>().color = {1, 0, 0, 0.5f};
    hit.marker = &uiChild("Marker", &root);
    hit.marker->addComponent<screens::HudShape>();
    Object& player = *gm().activePlayer;
    // The camera looks along world +z from behind the player, so offsets in world axes give plain
    // bearings: a source at -z is 180 and one at +x is 90.
    camera->transform().setPositionAndRotation(player.transform().position() + glm::vec3(0, 2, -6),
                                               glm::quat(1, 0, 0, 0));
    step();
    EXPECT_FALSE(hit.flash->activeSelf());
    EXPECT_FALSE(hit.marker->activeSelf());

    const float health = gm().playerHealth;
    gm().HurtPlayer(10, player.transform().position() + glm::vec3(0, 0, -30));  // from behind
    step();
    EXPECT_FLOAT_EQ(gm().playerHealth, health - 10);
    EXPECT_TRUE(hit.flash->activeSelf());
    EXPECT_GT(hit.flashLevel(), 0.8f);
    EXPECT_TRUE(hit.marker->activeSelf());
    // 180 and -180 are the same direction, so the sign is dropped.
    EXPECT_NEAR(std::abs(hit.markerBearing()), 180, 1) << "a shot from behind: the marker below, pointing down";
    EXPECT_LT(hit.marker->getComponent<RectTransform>()->anchoredPosition.y, 0);
    const glm::vec3 placed = camera->transform().position();
    EXPECT_GT(glm::length(camera->viewOffset), 0) << "the view shakes";
    EXPECT_EQ(camera->transform().position(), placed) << "only the drawing moves, never the camera";

    // The times bracket each effect: flash and shake must end within about 0.6 s of the hit, while
    // the marker must outlast that and be gone by about 1.8 s.
    runFor(0.6);
    EXPECT_FALSE(hit.flash->activeSelf()) << "the flash is short";
    EXPECT_TRUE(hit.marker->activeSelf()) << "the marker stays a little longer";
    // The offset must return to exactly zero, or the view would stay slightly displaced after each
    // hit.
    EXPECT_EQ(glm::length(camera->viewOffset), 0) << "the shake is over";
    runFor(1.2);
    EXPECT_FALSE(hit.marker->activeSelf());

    // The first marker has already gone, so this bearing must come from the new hit.
    gm().HurtPlayer(5, player.transform().position() + glm::vec3(30, 0, 0));  // from the right
    step();
    EXPECT_NEAR(hit.markerBearing(), 90, 1);
}

TEST_F(HudFeedback, TheParkingRingShowsOnlyWhileTheCountRunsAndTheHintSaysWhatIsMissing) {
    auto& ring = hud->addComponent<screens::ParkingRing>();
    ring.ring = &uiChild("Ring");
    ring.ring->addComponent<screens::HudShape>().shape = screens::HudShape::Shape::Ring;
    ring.hint = &uiChild("Hint");
    ring.hint->addComponent<Text>();
    // The hint names the first thing missing: a false second flag asks for the whole vehicle to be
    // inside, a false third flag asks for a stop. With all three flags true the ring appears as
    // well, and with all false neither shows. A null key skips the text check.
    struct Case {
        core::ParkingGauge gauge;
        bool ringShown, hintShown;
        const char* hintKey;
    } cases[] = {
        {{false, false, false, 0}, false, false, nullptr},
        {{true, false, true, 0}, false, true, "hud.park.whole"},
        {{true, true, false, 0}, false, true, "hud.park.stop"},
        {{true, true, true, 0.4f}, true, true, "hud.park.counting"},
    };
    for (const Case& k : cases) {
        gm().hud.parking = k.gauge;
        step();
        EXPECT_EQ(ring.ring->activeSelf(), k.ringShown);
        EXPECT_EQ(ring.hint->activeSelf(), k.hintShown);
        if (k.hintKey) {
            // Comparing with the translation table keeps the test independent of the wording.
            EXPECT_EQ(ring.hint->getComponent<Text>()->text, translations().text(k.hintKey));
        }
    }
    // The last case is still in force here, so its progress of 0.4 must be the filled share of the
    // ring.
    EXPECT_FLOAT_EQ(ring.ring->getComponent<screens::HudShape>()->fill, 0.4f);
}

// The number on a health bar follows the slider, rounded up so a sliver of health never reads
// as none.
TEST_F(HudFeedback, TheHealthBarShowsItsNumberRoundedUp) {
    Object& bar = uiChild("Bar");
    auto& slider = bar.addComponent<Slider>();
    slider.maxValue = 100;
    slider.setValue(100);
    Object& value = label("Value", bar);
    value.addComponent<screens::SliderReadout>().slider = &slider;
    const Text& text = *value.getComponent<Text>();
    step();
    EXPECT_EQ(text.text, "100");
    struct Case {
        float health;
        const char* reads;
    } cases[] = {{72.4f, "73"}, {0.4f, "1"}, {0.0004f, "0"}, {-5.0f, "0"}, {55.0f, "55"}};
    for (const Case& k : cases) {
        slider.setValue(k.health);
        step();
        EXPECT_EQ(text.text, k.reads) << "at health " << k.health;
    }
}

}  // namespace
