// The fixed strings through which the game's components find each other, the scene's content
// and the player's progress: saved-progress keys, tags, compared object names, scene names,
// animator parameters and virtual input names. Every comparison is exact (case matters, no
// trimming), so every component spells them from here. Delayed calls name their method by
// member instead (invoke(&Class::Method, delay)), so the compiler checks those.
#pragma once
#include <string>
#include <string_view>

namespace core {

// Saved progress (the platform store, prefs()). An absent key reads 0.
namespace keys {
inline constexpr std::string_view OpenSelectedLevel = "OpenSelectedLevel";  // int, level index
inline constexpr std::string_view UnlockedLevels = "UnlockedLevels";        // int, never above 11
inline constexpr std::string_view LevelStarReward = "LevelStarReward";      // float, + level index
inline constexpr std::string_view LevelBestStars = "LevelBestStars";        // int, + level index
inline constexpr std::string_view ShootingStatus = "ShootingStatus";        // int, non-zero unlocked
inline constexpr std::string_view IsFirsttime = "IsFirsttime";              // int, consent given
inline constexpr std::string_view Reward = "Reward";                        // int, points shown
}  // namespace keys

// "LevelStarReward" directly followed by the decimal level index: level 11 -> "LevelStarReward11".
std::string starKey(int levelIndex);
std::string bestStarsKey(int levelIndex);

// The saved-progress operations the game uses, over the platform store.
namespace progress {
int readInt(std::string_view key);
float readFloat(std::string_view key);
void writeInt(std::string_view key, int value);
void writeFloat(std::string_view key, float value);
void writeThrough();
// Writes `value` only if the stored value, read again from the store, is `expected`.
bool replaceInt(std::string_view key, int expected, int value);
}  // namespace progress

// Level indices: twelve missions, 0 to 11; the last one is special for unlocking.
inline constexpr int kLevelCount = 12;
inline constexpr int kLastLevel = 11;
// The level a saved index plays among `count` levels: itself, or level 0 when it names none.
inline int playableLevel(int saved, int count) { return saved < 0 || saved >= count ? 0 : saved; }

// Object tags.
namespace tags {
inline constexpr std::string_view Player = "Player";          // drivable vehicles
inline constexpr std::string_view CharPlayer = "CharPlayer";  // the walking robot
inline constexpr std::string_view Enemy = "Enemy";
inline constexpr std::string_view EnemyCar = "EnemyCar";
inline constexpr std::string_view EnemyTank = "EnemyTank";
inline constexpr std::string_view ShootTarget = "ShootTarget";
inline constexpr std::string_view DummyDestroy = "DummyDestroy";
inline constexpr std::string_view Rings = "Rings";
inline constexpr std::string_view Waypoints = "Waypoints";
inline constexpr std::string_view Door = "Door";
inline constexpr std::string_view RobToFord = "RobToFord";
inline constexpr std::string_view FordToRob = "FordToRob";
inline constexpr std::string_view RobToGTR = "RobToGTR";
inline constexpr std::string_view GTRToRob = "GTRToRob";
inline constexpr std::string_view Destroy = "Destroy";
inline constexpr std::string_view Escort = "Escort";  // a friendly vehicle the player escorts
}  // namespace tags

// Object names compared by the water hazard.
namespace names {
inline constexpr std::string_view Ford_Mustang = "Ford_Mustang";
inline constexpr std::string_view Nissan_GTR = "Nissan_GTR";
inline constexpr std::string_view Police_Robot = "Police_Robot";
}  // namespace names

// Scenes loaded by name.
namespace scenesByName {
inline constexpr std::string_view MainMenu = "MainMenu";
inline constexpr std::string_view GamePlay = "GamePlay";
}  // namespace scenesByName

// Animator parameters.
namespace anim {
inline constexpr std::string_view Dead = "Dead";                  // trigger
inline constexpr std::string_view RobToFord = "RobToFord";        // trigger
inline constexpr std::string_view FordToRob = "FordToRob";        // trigger
inline constexpr std::string_view RobToGTR = "RobToGTR";          // trigger
inline constexpr std::string_view GTRToRob = "GTRToRob";          // trigger
inline constexpr std::string_view OpenDoor = "OpenDoor";          // trigger
inline constexpr std::string_view CloseDoor = "CloseDoor";        // trigger
inline constexpr std::string_view Shoot = "Shoot";                // bool
inline constexpr std::string_view Aim = "Aim";                    // bool
inline constexpr std::string_view GearUp = "GearUp";              // bool
inline constexpr std::string_view GearDown = "GearDown";          // bool
inline constexpr std::string_view EnemyShoot = "EnemyShoot";      // bool
inline constexpr std::string_view EnemyDead = "EnemyDead";        // trigger
inline constexpr std::string_view HitByCar = "HitByCar";          // trigger
inline constexpr std::string_view Idle = "Idle";                  // float
inline constexpr std::string_view StartWalk = "StartWalk";        // bool
inline constexpr std::string_view Reload = "Reload";              // bool
inline constexpr std::string_view Electricuted = "Electricuted";  // bool, only read
inline constexpr std::string_view Move = "Move";                  // float
inline constexpr std::string_view RampDoorsOpen = "RampDoorsOpen";  // legacy clip
}  // namespace anim

// Virtual input names fed by the on-screen controls and the binding table.
namespace inputs {
inline constexpr std::string_view FireBullets = "FireBullets";  // button
inline constexpr std::string_view FireMissile = "FireMissile";  // button
inline constexpr std::string_view Left = "Left";                // button
inline constexpr std::string_view Right = "Right";              // button
inline constexpr std::string_view MouseX = "Mouse X";           // axis
// Keyboard-only controls (the binding table gives them their keys).
inline constexpr std::string_view ShipForward = "ShipForward";  // button: the ship moves while held
inline constexpr std::string_view GiveUp = "GiveUp";            // button: the mission is lost at once
}  // namespace inputs

}  // namespace core
