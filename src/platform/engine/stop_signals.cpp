#include "platform/engine/stop_signals.h"

#include <signal.h>

#include <atomic>

namespace eng {

namespace {
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

void OnStop(int sig) {
  int none = 0;
  if (!stopSignal.compare_exchange_strong(none, sig)) {
    // Asked twice: whatever holds up the ending, the user wants it gone now.
    signal(sig, SIG_DFL);
    raise(sig);
  }
}
}  // namespace

void InstallStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read of the script returns
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

int StopSignal() { return stopSignal.load(); }

}  // namespace eng
