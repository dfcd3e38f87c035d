#pragma once
// The browser's URL opener and network reachability (the web build): an
// address that passes the desktop's check opens in a new tab; the network is
// reachable when the browser says it is online.
#include <memory>

#include "platform/engine/services.h"

namespace eng {

std::unique_ptr<UrlOpener> MakeBrowserUrlOpener(DebugLog& log);
std::unique_ptr<Reachability> MakeBrowserReachability();

}  // namespace eng
