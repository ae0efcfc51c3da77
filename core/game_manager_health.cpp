// The player's single health value and the one entry of every loss.
#include "core/game_manager.h"

#include "core/rig.h"
#include "core/vocabulary.h"
#include "platform/loop/world.h"

using namespace ir;

namespace core {

void GameManager::ReducePlayerHealth(float damage) {
    playerHealth -= damage;
    rig::setSliderValue(*HealthSlider, playerHealth);
    if (playerHealth > 0 || !deadOnce) return;
    deadOnce = false;
    gameOver = true;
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

void GameManager::GameLoseDelay() { startSequence(GameOver(false, 0.2f)); }

}  // namespace core
