// The host bridge over JNI. On phones it runs in the app's VM (the library's load hook caches
// the VM and a class loader, so host classes are found from any thread). On the desktop the
// same code runs against a JVM started in-process through the invocation API, with the host
// classes on a class path folder (--host-classpath DIR).
//
// A host class may declare `static native void sendMessageToGame(String objectName,
// String methodName, String text)`; the bridge registers it when it first finds the class, and
// the host calls it (from any thread) to send a message to a named scene object.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/services/host_bridge.h"

namespace ir {

// Whether this build has JNI at all.
bool jniAvailable();

// Starts the process's JVM (once; a second call reuses it) with `classpath` as its class path
// and `extraOptions` as further VM options, and returns a bridge over it. nullptr, with an error
// logged, when the folder does not exist, JNI is not built in or the JVM does not start.
std::shared_ptr<HostBridge> startDesktopJvmBridge(const std::string& classpath,
                                                  const std::vector<std::string>& extraOptions = {});

}  // namespace ir
