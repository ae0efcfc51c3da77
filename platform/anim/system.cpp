// The animation subsystem: steps every running Animator and ClipPlayer in the animate phase.
#include <algorithm>

#include "platform/anim/register.h"

namespace ir {

// Holds handles to the players and steps them through the world's guard. Players enter through
// add() and leave through remove(); handles that no longer resolve are skipped during a step and
// swept out by remove(), animate() and sceneChanged(). installAnim() gives a world one such
// system, which animation() then looks up.
AnimationSystem::AnimationSystem(World& world) : m_world(world) {}
AnimationSystem::~AnimationSystem() = default;

void AnimationSystem::add(Behaviour& player) {
    Handle<Behaviour> h(&player);
    // Adding a player twice keeps one entry, so it is not stepped twice per frame.
    if (std::find(m_players.begin(), m_players.end(), h) == m_players.end()) m_players.push_back(h);
}

void AnimationSystem::remove(Behaviour& player) {
    Behaviour* p = &player;
    m_players.erase(std::remove_if(m_players.begin(), m_players.end(),
                                   [p](const Handle<Behaviour>& h) { return h.get() == p || !h; }),
                    m_players.end());
}

void AnimationSystem::animate(float dt) {
    // A snapshot: events may enable, disable, create or destroy players while we walk.
    const std::vector<Handle<Behaviour>> players = m_players;
    for (auto& h : players) {
        Behaviour* b = h.get();
        // Tested at each player's turn, so one that an earlier player's event disabled or
        // destroyed is skipped; one added meanwhile waits for the next call.
        if (!b || !b->isActiveAndEnabled()) continue;
        if (auto* a = dynamic_cast<Animator*>(b)) {
            m_world.guarded(*a, "animate", [&] { a->evaluate(dt); });
        } else if (auto* c = dynamic_cast<ClipPlayer*>(b)) {
            m_world.guarded(*c, "animate", [&] { c->evaluate(dt); });
        }
    }
    // Sweeps the live list, not the snapshot, so players added during the walk stay.
    m_players.erase(std::remove_if(m_players.begin(), m_players.end(),
                                   [](const Handle<Behaviour>& h) { return !h; }),
                    m_players.end());
}

void AnimationSystem::sceneChanged() {
    m_players.erase(std::remove_if(m_players.begin(), m_players.end(),
                                   [](const Handle<Behaviour>& h) { return !h; }),
                    m_players.end());
}

AnimationSystem* animation(World& world) { return world.subsystem<AnimationSystem>(); }

void registerAnimClasses() {
    registerClass<Animator>();
    registerClass<ClipPlayer>();
}

AnimationSystem& installAnim(World& world) {
    registerAnimClasses();
    // A repeat call returns the existing system, though the classes are registered again first.
    if (auto* s = world.subsystem<AnimationSystem>()) return *s;
    return world.addSubsystem(std::make_unique<AnimationSystem>(world));
}

}  // namespace ir
