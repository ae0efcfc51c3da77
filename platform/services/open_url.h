// Opening a web address in the system browser. Only http and https addresses are opened;
// anything else is logged and refused. The desktop records every request; it starts the
// desktop's opener (xdg-open, without a shell, the address as one argument) only when the
// program runs for a player (setLaunchUrls), never in tests.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ir {

// True when the address was accepted (recorded, and launched when enabled).
bool openUrl(std::string_view url);
// An absolute http or https address without spaces or control characters.
bool isOpenableUrl(std::string_view url);

void setLaunchUrls(bool launch);
// The opener program, looked up on PATH unless it holds a '/' (default "xdg-open"; tests use a
// recorder of their own).
void setUrlOpener(std::string program);
// Every accepted address, in order, since the start or the last clear.
const std::vector<std::string>& openedUrls();
void clearOpenedUrls();

}  // namespace ir
