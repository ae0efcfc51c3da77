// Installation of the platform services into a world.
#include "platform/services/register.h"

#include <memory>

#include "platform/services/main_thread.h"

namespace ir {

// The services declare no scene components of their own.
void registerServicesClasses() {}

void installServices(World& world) {
    if (!world.subsystem<ServicesPump>()) world.addSubsystem(std::make_unique<ServicesPump>(world));
}

}  // namespace ir
