#include <iostream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/parts.h"
#include "platform/engine/platform.h"
#include "platform/engine/stop_signals.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::Options opts;
  std::string err;
  if (!app::ParseOptions(args, opts, err)) {
    std::cerr << "parking: " << err << "\n";
    return 2;
  }
  if (opts.help) {
    // Where this player's files go, as the environment has it now.
    std::cout << app::Usage() << "\nSaves go to " << eng::SaveFolder() << " and the log to " << eng::LogFolder()
              << "/parking.log\n(with --data-dir DIR, both to DIR).\n";
    return 0;
  }
  if (opts.version) {
    std::cout << "parking " << app::kVersion << "\n";
    return 0;
  }
  eng::InstallStopSignals();
  int status;
  {
    app::Game game(opts, std::cout, std::cerr);
    if (!game.Init(err)) {
      std::cerr << "parking: " << err << "\n";
      // Started from a desktop entry nobody sees standard error.
      if (!opts.headless && !eng::StopSignal()) app::ShowStartupError("parking: " + err);
      return game.initFailureStatus();
    }
    status = game.Run();
  }  // the store is closed here: its last sync, then the folder's lock
  // Ended by a signal: the shell sees the usual status for it.
  if (int sig = eng::StopSignal()) return 128 + sig;
  return status;
}
