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
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/world.h"

namespace eng {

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

 private:
  struct Entry {
    std::string name, file;
  };
  std::string dataDir_;
  std::vector<Entry> entries_;
};

}  // namespace eng
