#pragma once
// Scene files: JSON under data/scenes, listed by build index in
// data/scenes/build.json. A scene is a list of objects:
//
//   { "objects": [
//       { "name": "Controller", "id": "ctrl", "tag": "Untagged", "active": true,
//         "position": [0, 0, 0], "rotation": [0, 90, 0],
//         "components": [ { "type": "EasyParking", "failPanel": "#fail" } ],
//         "children": [ ... ] },
//       { "include": "levels/easy/01.json", "id": "lvl1", "active": false,
//         "set": { "PlayerPosition.playerPosition": "#start1" } } ] }
//
// An included file holds one object (with its children), the way a prefab
// does; the include node may rename, retag, move and re-id it, set fields of
// its root's components ("set"), add components to its root ("components")
// and add children. "#id" names an object of the same file or of a
// file that includes it; "#id/Child/Grandchild" walks down by names.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/engine/json.h"
#include "platform/engine/world.h"

namespace eng {

// Parsed data files kept between loads, so that entering a level again, or
// the next one of a mode (its scene holds every level of the mode), parses
// nothing. A file is kept by its bytes: one that changed is parsed again.
// Files may be read ahead on a thread of their own, while a loading screen
// shows, so that the frame that builds the scene only builds it.
class ParsedFiles {
 public:
  ParsedFiles() = default;
  ParsedFiles(const ParsedFiles&) = delete;
  ParsedFiles& operator=(const ParsedFiles&) = delete;
  ~ParsedFiles();
  // `rel` under `dataDir`, parsed: kept or read now. nullptr with "data/REL:LINE: what".
  std::shared_ptr<const json::Node> Get(const std::string& dataDir, const std::string& rel, std::string& err);
  // Reads `rel` and the files it includes on a thread of its own (a Get
  // meanwhile waits for it, never reads a file twice over).
  // `files`, when given, prepares on that thread what the files name.
  void ReadAhead(const std::string& dataDir, const std::string& rel, ModelFiles* files = nullptr);
  void Wait();
  // Once read ahead, the model files and pictures those files name, one a
  // call; false when there is none (yet).
  bool NextToWarm(std::string& name);
  // A scene's build starts: what neither the last build nor a read ahead
  // for this one used is let go, so a long session keeps no more than the
  // scene it leaves and the one it enters (a mode's scene and the menu).
  void BeginBuild();
  // The most source text kept, in bytes, whatever the builds use.
  static constexpr size_t kKeptBytes = 6 << 20;
  size_t parses() const { return parses_; }

 private:
  struct File {
    std::shared_ptr<const json::Node> doc;
    size_t size = 0, hash = 0;
    std::list<std::string>::iterator age;
    int usedIn = 0;  // the last build that used it, or a read ahead is for
  };
  std::shared_ptr<const json::Node> Read(const std::string& dataDir, const std::string& rel, int build,
                                         std::string& err);
  void Drop(std::unordered_map<std::string, File>::iterator it);
  std::unordered_map<std::string, File> files_;
  std::list<std::string> ages_;  // most recently used first
  size_t kept_ = 0, parses_ = 0;
  int builds_ = 0;
  std::thread ahead_;
  std::atomic<bool> aheadDone_{false};
  std::vector<std::string> warm_;  // written by the reader, read once it is done
};

class SceneFiles final : public SceneSource {
 public:
  // Reads data/scenes/build.json; false with a "file:line: what" message.
  bool Open(const std::string& dataDir, std::string& err);
  int Count() const override { return static_cast<int>(entries_.size()); }
  int IndexOf(std::string_view name) const override;
  const std::string& NameOf(int index) const { return entries_[static_cast<size_t>(index)].name; }
  bool Build(World& w, int index, std::vector<std::shared_ptr<Object>>& out,
             std::vector<std::function<bool(std::string&)>>& bindings, std::string& err) override;
  // Builds one file (a scene or a prefab) outside the build list, for tests and tools.
  bool BuildFile(World& w, const std::string& relPath, std::vector<std::shared_ptr<Object>>& out,
                 std::vector<std::function<bool(std::string&)>>& bindings, std::string& err);
  const std::string& dataDir() const { return dataDir_; }
  // Parses the scene's files ahead of its load (a loading screen's time).
  void ReadAhead(int index, ModelFiles* files) override;
  void WarmOne(World& w) override;
  void FinishReadAhead() override { parsed_.Wait(); }
  ParsedFiles& parsed() { return parsed_; }

 private:
  struct Entry {
    std::string name, file;
  };
  std::string dataDir_;
  std::vector<Entry> entries_;
  ParsedFiles parsed_;
};

}  // namespace eng
