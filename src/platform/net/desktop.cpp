#include "platform/net/desktop.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace eng {

namespace {

// Records what would be opened; the safe launcher comes with the store links.
class LoggingOpener final : public UrlOpener {
 public:
  explicit LoggingOpener(DebugLog& log) : log_(log) {}
  void Open(std::string_view url) override { log_.Write("open " + std::string(url)); }

 private:
  DebugLog& log_;
};

class InterfaceReachability final : public Reachability {
 public:
  bool Reachable() override {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool any = false;
    for (ifaddrs* a = list; a && !any; a = a->ifa_next)
      any = a->ifa_addr && (a->ifa_flags & IFF_UP) && !(a->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(list);
    return any;
  }
};

}  // namespace

std::unique_ptr<UrlOpener> MakeDesktopUrlOpener(DebugLog& log) { return std::make_unique<LoggingOpener>(log); }
std::unique_ptr<Reachability> MakeInterfaceReachability() { return std::make_unique<InterfaceReachability>(); }

}  // namespace eng
