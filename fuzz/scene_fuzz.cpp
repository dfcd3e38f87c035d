// Scene and level files as the game meets them. Each input is written twice
// into a data folder of the fuzzer's own (the shipped prefabs, levels and
// scenes linked in beside it): as scene 0 of its build list, and as a level
// file that scene 1 includes the way the mode scenes include theirs. Both
// scenes are loaded into a world with the game's registry and run a few
// frames. A file the loader refuses must say where: "data/FILE:LINE: what".
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "platform/engine/json.h"
#include "platform/engine/scene.h"

namespace fs = std::filesystem;

namespace {

eng::SceneFiles& Scenes() {
  // Opened in place: scene files keep parsed data and are not copied.
  static eng::SceneFiles scenes;
  static const bool opened = [] {
    const std::string& dir = fuzz::Scratch();
    const fs::path shipped = fuzz::ShippedData();
    for (auto& e : fs::directory_iterator(shipped))
      if (e.path().filename() != "scenes")
        fs::create_directory_symlink(e.path(), dir + "/" + e.path().filename().string());
    fs::create_directories(dir + "/scenes");
    fs::create_directories(dir + "/fuzz");
    for (auto& e : fs::directory_iterator(shipped / "scenes"))
      if (e.path().filename() != "build.json")
        fs::create_symlink(e.path(), dir + "/scenes/" + e.path().filename().string());
    fuzz::WriteFile(dir + "/scenes/build.json",
                    R"({ "scenes": [ { "name": "Fuzz", "file": "fuzz.json" },
                                     { "name": "Level", "file": "fuzz_level.json" } ] })");
    fuzz::WriteFile(dir + "/scenes/fuzz_level.json",
                    R"({ "objects": [ { "name": "Level", "include": "fuzz/level.json", "active": true } ] })");
    std::string err;
    if (!scenes.Open(dir, err)) fuzz::Fail(err);
    return true;
  }();
  (void)opened;
  return scenes;
}

void Load(int index) {
  fuzz::GameWorld g(fuzz::ShippedSettings(), &Scenes());
  std::string err;
  if (!g.world().LoadSceneNow(index, err)) {
    if (err.rfind("data/", 0) != 0) fuzz::Fail("a message that names no file: " + err);
    // A model is a binary file: what is wrong with it names the file alone.
    if (err.rfind("data/models/", 0) == 0 && err.find(": ") != std::string::npos && err.find('\n') == std::string::npos)
      return;
    fuzz::CheckMessage(err, err.substr(0, err.find(':') + 1));
    return;
  }
  for (int i = 0; i < 3; ++i) g.world().Frame(1.0f / 60.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto parsed = eng::json::Parse(text, "data/fuzz.json");
  if (!parsed.root) fuzz::CheckMessage(parsed.error, "data/fuzz.json:");
  const std::string& dir = fuzz::Scratch();
  Scenes();
  fuzz::WriteFile(dir + "/scenes/fuzz.json", text);
  fuzz::WriteFile(dir + "/fuzz/level.json", text);
  Load(0);
  Load(1);
  return 0;
}
