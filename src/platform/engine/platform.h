#pragma once
// Every choice that differs between a desktop and a phone, made here: where
// the shipped data is, where saves go and which GL the window asks for.
#include <string>
#include <vector>

namespace eng {

// The shipped data folder (the one holding scenes/build.json):
//   $PARKING_DATA when set;
//   in the browser, /data (the page's data package);
//   on Android, the copy of the APK's data in the app's internal storage;
//   else beside the executable: <exe>/../share/parking/data (installed under a
//   prefix), then <exe>/data (an unpacked folder, a phone package's copy);
//   else, for a binary inside its build tree (the game, tests, benches), the
//   source tree's data folder; else <install prefix>/share/parking/data.
std::string ShippedDataFolder();
// Where the translations are (<folder>/<language>/LC_MESSAGES/parking.mo):
// for a binary in its build tree, the build's locale folder; else
// <exe>/../share/locale (installed under a prefix), else <install prefix>/share/locale.
// In the browser, /locale in the page's data package.
std::string LocaleFolder();

// The save folder: $XDG_DATA_HOME/parking (ignored unless absolute), else ~/.local/share/parking, else
// (no XDG folder and no home, as on a phone) the platform's per-app folder
// from SDL, else ./parking-data. In the browser, /save (kept in IndexedDB by the page).
std::string SaveFolder();
// The player's own configuration (gamecontrollerdb.txt): $XDG_CONFIG_HOME/parking
// (ignored unless absolute), else ~/.config/parking; without a home, the save folder.
std::string ConfigFolder();
// The log's folder: $XDG_STATE_HOME/parking (ignored unless absolute), else
// ~/.local/state/parking; without a home (a phone, the browser), the save folder.
std::string LogFolder();

// True where the platform's GL is OpenGL ES (phones, the browser's WebGL 2); --gles asks for it anywhere.
bool PlatformUsesGles();

// The system's own sans-serif fonts the window may draw its text with, best
// first (the game ships none of its own): on the desktop as fontconfig ranks
// them (Debian: fontconfig and fonts-dejavu-core); empty when it finds none.
std::vector<std::string> SystemFontFiles();

}  // namespace eng
