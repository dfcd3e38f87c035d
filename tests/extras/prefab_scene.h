#pragma once
// Loads one shipped prefab as the whole scene at a build index, so a test runs
// the real file through the real loader without the rest of that scene.
#include <string>

#include "platform/engine/scene.h"
#include "support/fixtures.h"

namespace testing_support {

class PrefabScene final : public eng::SceneSource {
 public:
  PrefabScene(eng::SceneFiles& files, std::string prefab, int index)
      : files_(files), prefab_(std::move(prefab)), index_(index) {}
  int Count() const override { return 8; }
  int IndexOf(std::string_view name) const override { return name == "MainMenu" ? 1 : -1; }
  bool Build(eng::World& w, int index, std::vector<std::shared_ptr<eng::Object>>& out,
             std::vector<std::function<bool(std::string&)>>& bindings, std::string& err) override {
    if (index != index_) return true;  // every other scene is empty
    return files_.BuildFile(w, prefab_, out, bindings, err);
  }

 private:
  eng::SceneFiles& files_;
  std::string prefab_;
  int index_;
};

// A harness whose scene `index` is `prefab`, loaded at once unless `load` is false.
struct PrefabHarness {
  PrefabHarness(std::string prefab, int index, bool load = true)
      : source(h.scenes, std::move(prefab), index), index_(index) {
    h.world().SetSceneSource(&source);
    if (load) Load();
  }
  void Load() {
    std::string err;
    if (!h.world().LoadSceneNow(index_, err)) ADD_FAILURE() << err;
  }
  WorldHarness h;
  PrefabScene source;

 private:
  int index_;
};

}  // namespace testing_support
