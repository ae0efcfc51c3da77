// The mission director of the gameplay scene: activates the saved level, walks its objective
// list, hands control from vehicle to vehicle with their panels and cameras, runs the
// robot/car transformation, keeps the player's health and is the one entry of every loss.
// Every other component reaches the mission through GameManager::instance.
//
// Completion protocol: a reporter sets updateOnce = true, then calls updateObjective().
// Sub-objectives (rings, a group of enemy robots) report through CheckDelayUpdate(), which
// looks at the current marker's remaining children 3 s later.
#pragma once
#include <string>
#include <vector>

#include "core/hud_feed.h"
#include "core/level_stats.h"
#include "core/lose_cause.h"
#include "core/mission_screens.h"
#include "core/vehicle_kind.h"
#include "platform/object/sequence.h"
#include "platform/object/reflect.h"

namespace core {

class LevelTimer;

class GameManager : public ir::Behaviour {
    IR_COMPONENT(GameManager)
public:
    // The director of the running gameplay scene; empty outside it (the menu).
    static ir::Handle<GameManager> instance;

    ir::Handle<ir::Object> levels;  // children are the level roots, child i = level index i
    std::vector<ir::Handle<ir::Object>> controllers;  // panels: 0 robot, 1 car, 2 ship, 3 plane
    std::vector<ir::Handle<ir::Object>> objectives;   // copied from levelStats at start
    std::vector<ir::Handle<ir::Object>> objVehicle;   // copied from levelStats at start
    ir::Handle<ir::Object> activePlayer;
    ir::Handle<ir::Object> activeLevel;
    ir::Handle<ir::Object> activeObjective;
    ir::Handle<ir::Object> car_cam;    // carries the car camera rig
    ir::Handle<ir::Object> ship_cam;
    ir::Handle<ir::Object> robot_cam;  // carries the follow camera
    ir::Handle<ir::Object> plane_cam;  // carries the auto camera rig
    ir::Handle<MissionScreens> uiMan;      // found at start on the same object
    ir::Handle<LevelStats> levelStats;     // the active level's record
    ir::Handle<LevelTimer> TimerScript;    // found at start on the same object
    ir::Handle<ir::Object> dummyTruck;     // the transporter: first child of first child of the level
    ir::Handle<ir::Object> ThrottleInput;  // held for the scene
    ir::Handle<ir::Object> gtrToRobBtn, robToGTRBtn, fordToRobBtn, robToFordBtn;
    bool carAudio = false;   // vehicle engine sounds allowed (set when play starts)
    bool gameOver = false;   // enemies and the flight detector stop acting on it
    bool updateOnce = true;  // arms updateObjective
    bool gamePaused = false; // read by enemies; nothing changes it
    bool transformedOnce = false;  // the next hand-over places the new avatar at the old one
    bool playStarted = false;      // the mission dialog was closed (set by StartTimerNow)
    int objCount = 0;
    int levelno = 0;  // the level played: the saved index, read once and kept within the level list
    int parkCount = 0;
    float TargetTime = 0;
    float playerHealth = 100;
    ir::Handle<ir::Object> playerHealthSlider;  // the health bar's object
    ir::Handle<ir::Object> levelnoText;         // UI text
    ir::Handle<ir::Object> enemyWayPoints;
    std::vector<ir::Handle<ir::Object>> transformations;  // the four transformation models
    ir::Handle<ir::Object> blast;         // explosion template
    ir::Handle<ir::Object> miniMap;       // carries the minimap
    ir::Handle<ir::Object> HealthSlider;  // UI slider showing playerHealth
    ir::Handle<ir::Object> robotJoystick, planeJoystick;
    int levelForGA = 0;
    HudFeed hud;  // parking count, last hit and view shake, for the HUD


    static void reflect(ir::Reflector<GameManager>& r);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // Mission director.
    void StartTimerNow();
    void updateObjective();
    void CheckDelayUpdate();
    void UpdateSubObjective();
    void GameWinDelay();
    void GroundShootingMode();
    void ChangeMapTarget();

    // Hand-over and cameras.
    void SetControllers();
    void deActiveControllers();
    void DisablePlayerControls();
    void updateVehicle();
    ir::Sequence EnableCam(std::string target, float delay);
    void DelayCharacterAppear();
    void updateCarCam();
    void DisableAllCamera();
    void DisAbleAllPlayers();

    // Transformation.
    void ReverseTransform(int transNum);
    void StopTransformation();

    // Health and losing.
    void ReducePlayerHealth(float damage);
    // A shot that reached the player: the hit is noted for the HUD (flash, a marker towards
    // `from`, a short shake), then the damage is taken.
    void HurtPlayer(float damage, const glm::vec3& from);
    // A loss by name (content, a delayed call): the cause the death left, or none.
    void GameLoseDelay();
    // The one entry of every loss the game itself decides, with its cause.
    void loseBecause(LoseCause cause);

    // The outcome: decided once per mission, shown by the mission screens.
    ir::Sequence GameOver(bool won, float delay, LoseCause cause = LoseCause::Unnamed);
    void UnlockLevel();
    // Stores the level after this one as the level to open; false (nothing stored) at the bound.
    bool selectNextLevel();
    bool outcomeDecided() const { return m_outcomeDecided; }
    LoseCause loseCause() const { return m_loseCause; }
    // The player's avatar takes orders: play has started (the mission dialog was closed) and
    // the player is alive. Objective reports and a win count only then; the avatars' own
    // controls (weapons, the ship) ask this.
    bool playerInControl() const { return playStarted && deadOnce; }

private:
    void activateLevel();
    void activatePlayer();
    void setJoystick(ir::Handle<ir::Object>& joystick, bool on);
    // The ready-made controls of the avatar's kind (walking, driving, flying) on or off.
    void setAvatarControl(ir::Object& player, bool on);
    void stopPlayerControls();
    ir::Object* vehicleAt(int index) const;  // objVehicle entry, nullptr past the end

    // This win's star fraction, the best stars with it, the win screen's line; then stored.
    float winFraction() const;
    int bestStars() const;
    std::string winDetail() const;
    void storeStarReward();
    // The avatar fell below the level's floor or went past its bounds.
    bool avatarLeftLevel() const;
    void checkAvatarInsideLevel();

    static constexpr int kNextLevelBound = 15;  // the next-level button stops below this index
    bool deadOnce = true;
    bool m_outcomeDecided = false;  // a mission has one outcome
    LoseCause m_loseCause = LoseCause::Unnamed;   // what ended a lost mission
    LoseCause m_deathCause = LoseCause::Unnamed;  // the cause the delayed loss after a death carries
};

}  // namespace core
