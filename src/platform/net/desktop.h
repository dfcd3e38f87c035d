#pragma once
// The desktop's URL opener and network reachability.
#include <memory>

#include "platform/engine/services.h"

namespace eng {

// Hands store-page addresses to xdg-open as a single argument (no shell).
std::unique_ptr<UrlOpener> MakeDesktopUrlOpener(DebugLog& log);
// Any network interface other than loopback that is up.
std::unique_ptr<Reachability> MakeInterfaceReachability();

}  // namespace eng
