// The escorted vehicle; see the header.
#include "objectives/escort.h"

#include <cmath>
#include <string>

#include "avatars/waypoints.h"
#include "core/game_manager.h"
#include "core/kit.h"
#include "platform/log/events.h"
#include "platform/log/log.h"

using namespace ir;

namespace objectives {

void Escort::update() {
    if (m_over) return;
    if (!m_begun) {
        if (objectiveBegun()) begin();
        return;
    }
    if (arrived()) {
        arrive();
        return;
    }
    pace();
    leadPlayer();
}

// The director activates an objective's marker when the objective becomes the current one.
bool Escort::objectiveBegun() const {
    const core::GameManager* gm = core::GameManager::instance.get();
    return gm && gm->playerInControl() && objective->activeInHierarchy();
}

void Escort::begin() {
    m_begun = true;
    follower().setEnabled(true);
    leadPlayer();
    emitEvent("escort", "start " + object().name());
}

// The follower switches itself off after the last waypoint of its route.
bool Escort::arrived() const { return !follower().enabled(); }

void Escort::arrive() {
    m_over = true;
    emitEvent("escort", "arrived " + object().name() + " health " + std::to_string(int(std::ceil(health))));
    core::reportObjective();
}

// It drives while the player is within reach and waits for them otherwise; once the mission
// is over (the player died, the time ran out) it stays where it is.
void Escort::pace() {
    const core::GameManager& gm = core::director();
    const Object* player = gm.activePlayer.get();
    const bool near = player && glm::distance(player->transform().position(), transform().position()) <= leash;
    follower().move = near && !gm.gameOver;
}

void Escort::leadPlayer() {
    Transform* goal = objective->transform().find("AutopilotGoal");
    if (!goal) return;
    glm::vec3 behind = transform().forward();
    behind.y = 0;
    if (glm::dot(behind, behind) > 1e-6f) behind = glm::normalize(behind);
    goal->setPosition(transform().position() - behind * leadBehind);
}

void Escort::TakeHit(float damage) {
    if (!underWay()) return;
    health -= damage;
    if (healthSlider) healthSlider->setValue(health);
    if (health <= 0) blowUp();
}

void Escort::blowUp() {
    m_over = true;
    m_destroyed = true;
    follower().move = false;
    logInfo("护送车辆被摧毁");
    if (blast) core::spawnEffect(blast, transform().position(), transform().rotation(), 2);
    core::director().loseBecause(core::LoseCause::EscortLost);
}

avatars::WayPoints& Escort::follower() const { return core::need<avatars::WayPoints>(*this); }

void Escort::reflect(Reflector<Escort>& r) {
    r.referencesRequired()
        .field("objective", &Escort::objective)
        .field("health", &Escort::health)
        .field("leash", &Escort::leash)
        .field("leadBehind", &Escort::leadBehind)
        .field("healthSlider", &Escort::healthSlider, FieldFlag::MayBeEmpty)
        .field("blast", &Escort::blast, FieldFlag::MayBeEmpty)
        .method("TakeHit", &Escort::TakeHit);
}

}  // namespace objectives
