// What the mission tells the player's heads-up display and music beyond the director's own
// fields: the count of the parking bay in use, the last hit the player took and where it came
// from, a camera shake asked for by hits and crashes, and when the player last fought. The
// parking spot, the projectiles, the enemies, the robot's weapons and the director write it; the
// HUD components of the mission screens and the level's music read it every frame. It lives on the
// director (GameManager::hud), so it starts empty with every mission.
#pragma once
#include <glm/glm.hpp>

namespace core {

// The bay the player's vehicle is touching. The count runs only while the whole vehicle is
// inside and slow; otherwise it starts again from nothing.
struct ParkingGauge {
    bool inBay = false;        // the player's vehicle touches a bay
    bool wholeInside = false;  // every corner of its footprint is inside the bay
    bool slowEnough = false;   // it is (nearly) stopped
    float fraction = 0;        // 0..1 of the count
    bool counting() const { return inBay && wholeInside && slowEnough; }
};

// The player's last hit: when (game time), from where (a point back along the shot's path) and
// how much. `count` grows with every hit, so a reader notices each one.
struct PlayerHit {
    int count = 0;
    double time = -1;
    glm::vec3 from{0};
    float damage = 0;
};

// A short shake of the view: its strength in metres, fading out linearly over its duration.
struct ViewShake {
    float strength = 0;
    float duration = 0;
    double started = -1;
    // The strength at game time `now`; 0 before the start and once it has faded.
    float at(double now) const;
};

// When the player last fought (game time): an enemy shot or a walking robot spotting the
// player, or the player's own weapons firing at enemies. The music stays on its combat loop for
// a quiet spell after the last of these.
struct FightClock {
    double last = -1;
    void note(double now) { last = now > last ? now : last; }
    // Whether a fight went on within `quietSpell` seconds before `now`.
    bool fighting(double now, float quietSpell) const { return last >= 0 && now - last < quietSpell; }
};

struct HudFeed {
    ParkingGauge parking;
    PlayerHit lastHit;
    ViewShake shake;
    FightClock fight;

    void recordHit(double now, const glm::vec3& from, float damage);
    // A stronger shake than what is left of the running one replaces it.
    void shakeView(double now, float strength, float duration);
};

}  // namespace core
