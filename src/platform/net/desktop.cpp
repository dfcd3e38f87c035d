/*
 * Vets https addresses and hands the accepted ones to a separate opener process, and reports
 * whether the machine has a network interface in use. Opening runs the address check first, then
 * spawns the program and leaves a detached thread to wait for it, so the caller is not held up
 * until the opener exits. The reachability check sends no traffic: it takes the system's interface
 * list and looks for a usable entry. In the web build both factories return the browser's versions
 * instead.
 */
#include "platform/net/desktop.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/net/browser.h"

// Passed to the spawn call so the opener inherits the game's environment.
extern char** environ;

namespace eng {

namespace {

constexpr size_t kMaxUrl = 2048;

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// What a store page's path and query use. No shell is involved, but xdg-open
// hands the address on to other programs: quotes, '$', '(', ')', ';', '`',
// '\\', '|', '<', '>', spaces and control characters are refused outright.
bool IsUrlChar(char c) {
  if (IsAlnum(c)) return true;
  // strchr also matches the string's own terminator, so without the first test a NUL character
  // would count as allowed.
  return c != '\0' && std::strchr("-._~/?#&=%+,:@", c) != nullptr;
}

// Checks the host label by label between dots and sets `why` only on refusal.
bool CheckHost(std::string_view host, std::string& why) {
  if (host.empty()) {
    why = "no host";
    return false;
  }
  if (host.size() > 253) {
    why = "host too long";
    return false;
  }
  size_t start = 0;
  // The `<=` lets a trailing dot be caught: for "example.com." start becomes 12, equal to the
  // size, and the empty last label is refused.
  while (start <= host.size()) {
    size_t dot = host.find('.', start);
    std::string_view label = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
    if (label.empty() || label.size() > 63) {
      why = "bad host name";
      return false;
    }
    if (label.front() == '-' || label.back() == '-') {
      why = "bad host name";
      return false;
    }
    for (char c : label)
      if (!IsAlnum(c) && c != '-') {
        why = "bad host name";
        return false;
      }
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return true;
}

class DesktopOpener final : public UrlOpener {
 public:
  DesktopOpener(DebugLog& log, std::string program) : log_(log), program_(std::move(program)) {}

  void Open(std::string_view url) override {
    std::string why;
    if (!IsOpenableUrl(url, why)) {
      log_.Write("open refused (" + why + ")");
      return;
    }
    // The view need not end in a NUL, and argv needs writable C strings, so the address is copied.
    // The pointers below stay valid because `arg` and `program_` outlive the spawn call.
    std::string arg(url);
    std::vector<char*> argv{program_.data(), arg.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    for (int fd = 0; fd <= 2; ++fd)
      posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program_.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // posix_spawnp returns the error number itself, so strerror takes `rc`, not errno.
    if (rc != 0) {
      log_.Write("open failed: " + program_ + ": " + std::strerror(rc));
      return;
    }
    log_.Write("open " + arg);
    // The game keeps running; a helper thread reaps the opener when it exits.
    std::thread([pid] {
      int status = 0;
      // A signal can interrupt the wait, so EINTR tries again; any other result ends the thread.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
  }

 private:
  DebugLog& log_;
  std::string program_;
};

class InterfaceReachability final : public Reachability {
 public:
  bool Reachable() override {
    ifaddrs* list = nullptr;
    // A failed lookup counts as unreachable, and there is no list to free.
    if (getifaddrs(&list) != 0) return false;
    bool any = HasNetworkPath(list);
    freeifaddrs(list);
    return any;
  }
};

}  // namespace

bool IsOpenableUrl(std::string_view url, std::string& why) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() > kMaxUrl) {
    why = "too long";
    return false;
  }
  if (url.substr(0, kScheme.size()) != kScheme) {
    why = "not an https address";
    return false;
  }
  std::string_view rest = url.substr(kScheme.size());
  // The authority ends at the first of these; with none, `end` is npos and the whole rest is the
  // authority.
  size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  std::string_view tail = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  if (authority.find('@') != std::string_view::npos) {
    why = "user name in address";
    return false;
  }
  std::string_view host = authority;
  // Splits at the first colon, so a bracketed IPv6 host such as "[::1]" fails here: its port would
  // be ":1]".
  if (size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5) {
      why = "bad port";
      return false;
    }
    for (char c : port)
      if (c < '0' || c > '9') {
        why = "bad port";
        return false;
      }
  }
  if (!CheckHost(host, why)) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    if (!IsUrlChar(c)) {
      why = "character not allowed in an address";
      return false;
    }
    if (c != '%') continue;
    // Both digits must be inside the tail: "/%4" has i = 1 and size 3, so it is refused, while
    // "/%41" passes. This also ensures stoi below gets two hex digits.
    if (i + 2 >= tail.size() || !IsHex(tail[i + 1]) || !IsHex(tail[i + 2])) {
      why = "bad percent escape";
      return false;
    }
    int byte = std::stoi(std::string(tail.substr(i + 1, 2)), nullptr, 16);
    // Catches control characters that the plain check sees only as '%' and digits: "%0A" decodes
    // to 10 and is refused.
    if (byte < 0x20 || byte == 0x7f) {
      why = "escaped control character";
      return false;
    }
  }
  return true;
}

bool HasNetworkPath(const ifaddrs* list) {
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    // getifaddrs may list an interface without an address, so the pointer is tested before its
    // family is read.
    if (!a->ifa_addr) continue;
    int family = a->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    unsigned flags = a->ifa_flags;
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) return true;
  }
  return false;
}

// In the browser build the platform's own opener and network check are the page's.
std::unique_ptr<UrlOpener> MakeDesktopUrlOpener(DebugLog& log, std::string program) {
#ifdef __EMSCRIPTEN__
  (void)program;
  return MakeBrowserUrlOpener(log);
#else
  return std::make_unique<DesktopOpener>(log, std::move(program));
#endif
}
std::unique_ptr<Reachability> MakeInterfaceReachability() {
#ifdef __EMSCRIPTEN__
  return MakeBrowserReachability();
#else
  return std::make_unique<InterfaceReachability>();
#endif
}

}  // namespace eng
