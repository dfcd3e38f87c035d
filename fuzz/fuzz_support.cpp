/*
 * Builds the costly things once per process and the cheap ones per input. The scratch folder,
 * settings and scenes are function-local statics, made on first call and shared by later inputs,
 * while each GameWorld is assembled anew. Setup problems and findings both end in Fail, which
 * aborts the process.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz {

namespace fs = std::filesystem;

std::string ShippedData() {
  if (const char* d = std::getenv("PARKING_DATA"); d && *d) return d;
  return FUZZ_DATA_DIR;
}

const std::string& Scratch() {
  // Kept on the heap: the clean-up at exit runs after static objects are gone.
  static const std::string* dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "parking-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl holds the real folder name when it is copied
    // below.
    if (!mkdtemp(tmpl.data())) Fail("cannot make a scratch folder");
    auto* d = new std::string(tmpl);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Scratch(), ec);  // symbolic links go, not what they point at
    });
    return d;
  }();
  return *dir;
}

void WriteFile(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) Fail("cannot write " + path);
}

const eng::MapSettings& ShippedSettings() {
  static const eng::MapSettings s = [] {
    eng::MapSettings m;
    std::string err;
    if (!app::LoadSettings(ShippedData(), m, err)) Fail(err);
    return m;
  }();
  return s;
}

eng::SceneFiles& ShippedScenes() {
  static eng::SceneFiles scenes;
  static const bool opened = [] {
    std::string err;
    if (!scenes.Open(ShippedData(), err)) Fail(err);
    return true;
  }();
  (void)opened;
  return scenes;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

void CheckMessage(const std::string& msg, std::string_view prefix) {
  if (msg.empty()) Fail("a failure without a message");
  if (msg.find('\n') != std::string::npos) Fail("a message of more than one line: " + msg);
  if (msg.compare(0, prefix.size(), prefix) != 0)
    Fail("a message that does not start with '" + std::string(prefix) + "': " + msg);
  // With the prefix "data/settings.json:", the message "data/settings.json:12: bad" passes: two
  // digits, then ": " and at least one character after it.
  size_t i = prefix.size(), digits = 0;
  while (i < msg.size() && msg[i] >= '0' && msg[i] <= '9') ++i, ++digits;
  if (!digits || msg.compare(i, 2, ": ") != 0 || msg.size() <= i + 2) Fail("a message without LINE: what: " + msg);
}

GameWorld::GameWorld(const eng::MapSettings& settings, eng::SceneSource* scenes) {
  // The registry's statics outlive a world, so they are reset first; otherwise one input could
  // change the result of the next.
  app::GameRegistry().ResetStatics();
  a_.UseDoubles();
  a_.settings = settings;
  app::Options options;
  options.headless = true;
  a_.Build({.registry = app::GameRegistry(), .options = options, .scenes = false});
  // A null source leaves the world as Build made it.
  if (scenes) a_.world().SetSceneSource(scenes);
}

}  // namespace fuzz
