// Installation of the platform services into a world.
#include "platform/services/register.h"

#include <memory>

#include "platform/services/host_messages.h"

namespace ir {

// The services declare no scene components of their own.
void registerServicesClasses() {}

void installServices(World& world) {
    if (!world.subsystem<HostMessageRelay>()) world.addSubsystem(std::make_unique<HostMessageRelay>(world));
}

}  // namespace ir
