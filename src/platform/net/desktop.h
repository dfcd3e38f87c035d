#pragma once
// The desktop's URL opener and network reachability.
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/services.h"

struct ifaddrs;

namespace eng {

// True when `url` is an address we are willing to hand to the desktop: an
// https address with a plain host name (no user name), an optional port and a
// path and query of the characters store addresses use, percent escapes well
// formed and never a control character. Otherwise false with the reason in `why`.
bool IsOpenableUrl(std::string_view url, std::string& why);

// Starts `program` with the address as its one argument, through posix_spawnp
// with an argument list (never a shell), stdio on /dev/null so the console's
// output stays clean. Refused addresses are logged and not opened.
std::unique_ptr<UrlOpener> MakeDesktopUrlOpener(DebugLog& log, std::string program = "xdg-open");

// Any interface that is up, running, not loopback and has an IP address.
bool HasNetworkPath(const ifaddrs* list);
std::unique_ptr<Reachability> MakeInterfaceReachability();

}  // namespace eng
