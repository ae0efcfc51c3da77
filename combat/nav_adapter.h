// Stand-in for the platform's navigation agent until platform/nav lands: moves its object in a
// straight line towards the destination at `speed`, stopping at `stoppingDistance`. The walking
// robot names it unqualified, so switching to the real agent is a `using` here.
#pragma once
#include <utility>  // before world.h: sequence.h uses std::exchange
#include <glm/glm.hpp>

#include "platform/loop/world.h"
#include "platform/object/reflect.h"

namespace combat {

class NavMeshAgent : public ir::Behaviour {
    IR_COMPONENT(NavMeshAgent)
public:
    float speed = 3.5f;
    float acceleration = 8;
    float stoppingDistance = 0;
    bool isStopped = false;
    bool onNavMesh = true;

    bool isOnNavMesh() const { return onNavMesh && isActiveAndEnabled(); }
    void setDestination(const glm::vec3& d) {
        if (!isOnNavMesh()) return;
        m_destination = d;
        m_hasDestination = true;
    }
    glm::vec3 destination() const { return m_destination; }
    void update() override {
        if (isStopped || !m_hasDestination) return;
        glm::vec3 p = transform().position();
        glm::vec3 to = m_destination - p;
        float d = glm::length(to);
        if (d <= stoppingDistance || d < 1e-4f) return;
        float stepLen = std::min(speed * ir::Time::deltaTime(), d - stoppingDistance);
        transform().setPosition(p + to / d * stepLen);
    }
    static void reflect(ir::Reflector<NavMeshAgent>& r) {
        r.field("speed", &NavMeshAgent::speed)
            .field("acceleration", &NavMeshAgent::acceleration)
            .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
            .field("isStopped", &NavMeshAgent::isStopped);
    }

private:
    glm::vec3 m_destination{0};
    bool m_hasDestination = false;
};

}  // namespace combat
