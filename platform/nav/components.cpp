// The navigation components' fields and their registration by name, shared by the desktop's
// navigation (nav.cpp) and the browser's (web_nav.cpp).
#include "platform/nav/nav.h"
#include "platform/nav/register.h"

namespace ir {

void registerNavClasses() {
    registerClass<NavMeshSettings>();
    registerClass<NavMeshAgent>();
}

void NavMeshSettings::reflect(Reflector<NavMeshSettings>& r) {
    r.field("agentRadius", &NavMeshSettings::agentRadius)
        .field("agentHeight", &NavMeshSettings::agentHeight)
        .field("agentClimb", &NavMeshSettings::agentClimb)
        .field("agentSlope", &NavMeshSettings::agentSlope)
        .field("cellSize", &NavMeshSettings::cellSize)
        .field("cellHeight", &NavMeshSettings::cellHeight)
        .field("boundsCenter", &NavMeshSettings::boundsCenter)
        .field("boundsSize", &NavMeshSettings::boundsSize);
}

void NavMeshAgent::reflect(Reflector<NavMeshAgent>& r) {
    r.field("speed", &NavMeshAgent::speed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("radius", &NavMeshAgent::radius)
        .field("height", &NavMeshAgent::height)
        .field("baseOffset", &NavMeshAgent::baseOffset)
        .field("isStopped", &NavMeshAgent::isStopped)
        .field("updatePosition", &NavMeshAgent::updatePosition)
        .field("updateRotation", &NavMeshAgent::updateRotation);
}

}  // namespace ir
