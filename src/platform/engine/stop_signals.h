#pragma once
// SIGTERM and SIGINT (a session ending, Ctrl-C) ask the game to quit the way
// its own quit does, so frames, a running script, `bot` and `wait` all stop
// within a frame and the store closes cleanly. A second signal while the game
// is still ending kills it at once.
namespace eng {

// Installs the handlers; read calls that wait (a script on standard input)
// are interrupted rather than restarted.
void InstallStopSignals();
// The signal that asked the game to stop, or 0.
int StopSignal();

}  // namespace eng
