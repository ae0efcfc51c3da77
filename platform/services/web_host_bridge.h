// The host layer of the browser build: the page's JavaScript host object, window.ironshiftHost (the
// page sets it; it may replace it at any time, or set it to null for no host layer). Creating
// an object of a class calls `host.create(className)`, which returns an object or null; a call
// runs `object[method](text)`. A host that throws fails that one call (logged); the game goes on.
// Messages from the page to scene objects come in through ironshift_host_message, under the
// same rules as every host message (deliverHostMessage).
#pragma once
#include <memory>

#include "platform/services/host_bridge.h"

namespace ir {

std::shared_ptr<HostBridge> makePageHostBridge();

}  // namespace ir
