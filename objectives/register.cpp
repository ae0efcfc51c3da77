// Registration of the objective component classes.
#include "objectives/register.h"

#include "objectives/escort.h"
#include "objectives/objective_triggers.h"
#include "objectives/trigger_detector.h"

// Makes five objective component classes known to the platform, one call per class; a component
// added to this group needs its own call here.
void registerObjectivesClasses() {
    using namespace objectives;
    ir::registerClass<CheckParkingSpot>();
    ir::registerClass<RefeulingAnim>();
    ir::registerClass<DestroyRingsChallenge>();
    ir::registerClass<TriggerDetector>();
    ir::registerClass<Escort>();
}
