// Installation of the platform services into a world.
#include "platform/services/register.h"
#ifdef __EMSCRIPTEN__
#include "platform/services/web_host_bridge.h"
#endif

#include <memory>

#include "platform/services/host_bridge.h"
#include "platform/services/jni_bridge.h"
#include "platform/services/main_thread.h"
#include "platform/services/network.h"
#include "platform/services/open_url.h"

namespace ir {

// The services declare no scene components of their own.
void registerServicesClasses() {}

void installServices(World& world) {
    if (!world.subsystem<ServicesPump>()) world.addSubsystem(std::make_unique<ServicesPump>(world));
}

bool configureServices(const ServiceOptions& options) {
    setNetworkOverride(options.offline ? std::optional(NetworkReachability::NotReachable) : std::nullopt);
    setLaunchUrls(options.launchUrls);
#ifdef __EMSCRIPTEN__
    // In the browser the page is the host layer.
    setHostBridge(makePageHostBridge());
    return options.hostClasspath.empty();
#endif
    if (options.hostClasspath.empty()) {
        setHostBridge(nullptr);
        return true;
    }
    auto bridge = startDesktopJvmBridge(options.hostClasspath);
    setHostBridge(bridge);
    return bridge != nullptr;
}

}  // namespace ir
