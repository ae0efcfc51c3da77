// The player's single health value and the one entry of every loss.
#include "core/game_manager.h"

#include <algorithm>

#include "core/rig.h"
#include "core/vocabulary.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/loop/world.h"

using namespace ir;

namespace core {

void GameManager::ReducePlayerHealth(float damage) {
    playerHealth -= damage;
    rig::setSliderValue(*HealthSlider, playerHealth);
    // A hit is felt in the hands where the controller can rumble (and vibration is on); the
    // crash that ends the avatar is felt harder and longer.
    const bool destroyed = playerHealth <= 0 && deadOnce;
    if (damage > 0) input(world()).rumble(destroyed ? 1.0f : std::min(1.0f, 0.3f + damage / 50), destroyed ? 0.6f : 0.2f);
    if (playerHealth > 0 || !deadOnce) return;
    deadOnce = false;
    gameOver = true;
    m_deathCause = LoseCause::Destroyed;
    // From here the outcome is a loss: the avatar stops taking orders, later objective
    // reports change nothing, and the fail sequence comes 3 s later.
    stopPlayerControls();
    Object& player = *activePlayer;
    if (rig::hasPlayerController(player)) {
        rig::setAnimTrigger(player, anim::Dead);
    } else {
        Object& explosion = Instantiate(*blast, player.transform().position(), player.transform().rotation());
        Destroy(explosion, 2.0f);
    }
    invoke(&GameManager::GameLoseDelay, 3.0f);
}

void GameManager::HurtPlayer(float damage, const glm::vec3& from) {
    constexpr float kHitShake = 0.12f;  // metres
    constexpr float kHitShakeTime = 0.3f;
    const double now = world().time().time;
    hud.recordHit(now, from, damage);
    hud.shakeView(now, kHitShake, kHitShakeTime);
    ReducePlayerHealth(damage);
}

void GameManager::GameLoseDelay() { loseBecause(m_deathCause); }

void GameManager::loseBecause(LoseCause cause) { startSequence(GameOver(false, 0.2f, cause)); }

// Leaving the world ends the mission at once: nothing out there brings the avatar back, and a
// run must not wait for the timer while the car falls through the sky.
void GameManager::checkAvatarInsideLevel() {
    if (!playerInControl() || m_outcomeDecided || !activePlayer || !levelStats) return;
    if (!avatarLeftLevel()) return;
    logInfo("玩家离开了任务区域");
    stopPlayerControls();
    loseBecause(LoseCause::LeftArea);
}

// The bounds are in the level root's space, so a level placed anywhere keeps its own box. A
// record without a box (the content check rejects one in the game's levels) bounds nothing.
bool GameManager::avatarLeftLevel() const {
    if (!levelStats->hasBounds()) return false;
    const glm::vec3 p = activeLevel->transform().inverseTransformPoint(activePlayer->transform().position());
    const glm::vec3& lo = levelStats->boundsMin;
    const glm::vec3& hi = levelStats->boundsMax;
    return p.x < lo.x || p.y < lo.y || p.z < lo.z || p.x > hi.x || p.y > hi.y || p.z > hi.z;
}

}  // namespace core
