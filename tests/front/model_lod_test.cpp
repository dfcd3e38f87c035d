// Lower-detail models: every car has them, they cost what they should, and
// the renderer draws them, and the larger props', when a model is small on screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "parking_paths.h"
#include "platform/engine/models.h"
#include "support/fixtures.h"

#if PARKING_HAS_FRONT
#include "platform/front/render/gpu.h"
#include "platform/front/render/model_cache.h"
#include "platform/front/render/render_items.h"
#endif

namespace {

namespace fs = std::filesystem;

const std::string kData = PARKING_DATA_DIR;

TEST(ModelLod, LevelByShareOfTheScreen) {
  EXPECT_EQ(eng::LodModelPath("cars/sedan.glb", 0), "cars/sedan.glb");
  EXPECT_EQ(eng::LodModelPath("cars/sedan.glb", 2), "cars/sedan_lod2.glb");
  // A car 1.5 m tall through a 60 degree lens, on a screen 720 px tall, is
  // 100 px at 9.4 m and 60 px at 15.6 m (the chase camera stands 7 m off).
  struct Case {
    float distance;
    int level;
  };
  for (Case c : {Case{2, 0}, Case{9, 0}, Case{10, 1}, Case{15, 1}, Case{16.5f, 2}, Case{200, 2}}) {
    float px = eng::ScreenShare(1.5f, c.distance, 60) * 720;
    EXPECT_EQ(eng::ModelLodFor(eng::ScreenShare(1.5f, c.distance, 60)), c.level) << c.distance << " m, " << px << " px";
  }
  // A narrower lens draws it bigger, so it keeps its detail farther off.
  EXPECT_EQ(eng::ModelLodFor(eng::ScreenShare(1.5f, 25, 30)), 1);
  EXPECT_EQ(eng::ModelLodFor(eng::ScreenShare(1.5f, 25, 60)), 2);
  EXPECT_EQ(eng::ModelLodFor(eng::ScreenShare(1.5f, 0, 60)), 0) << "at the eye itself";
}

#if PARKING_HAS_FRONT

struct Loaded {
  std::map<std::string, std::unique_ptr<front::Model>> models;
  const front::Model* Get(const std::string& rel) {
    auto& slot = models[rel];
    front::ModelData d;
    std::string e;
    if (!slot && front::ReadModel(kData + "/models/" + rel, rel, kData, d, e)) slot = front::BuildModel(d, false);
    return slot.get();
  }
};

// A gatherer that reads models from the shipped data and draws no textures.
struct Gathering {
  Loaded l;
  front::GpuMesh shape;
  front::ItemGatherer g{{.texture = [](const std::string&) { return GLuint(0); },
                         .shape = [this](front::Shape) -> const front::GpuMesh& { return shape; },
                         .model = [this](const std::string& rel) { return l.Get(rel); }}};
  Gathering() { g.ReadCarSizes(kData); }
  Gathering(const Gathering&) = delete;
  Gathering& operator=(const Gathering&) = delete;
  // The meshes of a model's parts.
  std::set<const front::GpuMesh*> Meshes(const std::string& rel) {
    std::set<const front::GpuMesh*> s;
    if (const front::Model* m = l.Get(rel))
      for (auto& p : m->parts) s.insert(p.mesh);
    return s;
  }
};

std::vector<std::string> CarModels() {
  std::ifstream in(kData + "/models/cars/cars.json");
  auto j = nlohmann::json::parse(in);
  std::vector<std::string> out;
  for (auto& c : j["cars"]) out.push_back(c["model"]);
  return out;
}

// Every car's own and lower-detail files, with the wheels each is drawn with.
TEST(CarModels, EveryCarHasLowerDetailThatCostsLess) {
  Loaded l;
  const front::Model* tyre = l.Get(eng::kTyreModel);
  ASSERT_TRUE(tyre);
  size_t heaviestRim = 0;
  for (int r = 1; r <= 7; ++r) {
    const front::Model* rim = l.Get("wheels/rim_" + std::to_string(r) + ".glb");
    ASSERT_TRUE(rim) << r;
    heaviestRim = std::max(heaviestRim, rim->triangles);
  }
  auto cars = CarModels();
  ASSERT_EQ(cars.size(), 7u);
  for (const std::string& car : cars) {
    const front::Model* full = l.Get(car);
    const front::Model* mid = l.Get(eng::LodModelPath(car, 1));
    const front::Model* far = l.Get(eng::LodModelPath(car, 2));
    ASSERT_TRUE(full && mid && far) << car;
    size_t near = full->triangles + 4 * (tyre->triangles + heaviestRim);
    EXPECT_LE(near, 6000u) << car << " with four wheels, at full detail";
    EXPECT_LT(mid->triangles, full->triangles * 2 / 3) << car;
    EXPECT_LE(far->triangles * 10, near) << car << ": the far file, its own wheels included, a tenth of the near car";
    for (const front::Model* m : {mid, far}) {
      std::set<std::string> names;
      for (auto& mat : m->materials) names.insert(mat.name);
      for (const char* n : {"Paint", "Glass", "HeadLights", "TailLights"})
        EXPECT_TRUE(names.count(n)) << car << " " << n;
      for (const char* n : {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"})
        EXPECT_TRUE(m->nodes.count(n)) << car << " " << n;
      EXPECT_NEAR(m->hi.y, full->hi.y, 0.05f) << car << " keeps its size";
    }
  }
}

// Cars near the camera, in the middle distance and far: the near one draws its
// own model and its wheels' models, the middle one its first lower-detail file
// on plain wheels, the far one its far file alone (its wheels are in it).
TEST(CarModels, TheFarFileIsDrawnForACarSmallOnScreen) {
  testing_support::SceneData data({"Cars"});
  fs::create_directory_symlink(kData + "/models", data.path() + "/models");
  const std::string car = CarModels()[1];
  auto carAt = [&](const char* name, float z) {
    return std::string(R"({ "name": ")") + name + R"(", "position": [0, 0.7, )" + std::to_string(z) +
           R"(], "components": [ { "type": "MeshRenderer", "mesh": "car", "size": [1.8, 1.4, 4.5], "model": ")" + car +
           R"(" } ] })";
  };
  data.Scene(
      0,
      R"({ "objects": [ { "name": "Cam", "position": [0, 2, -6], "components": [ { "type": "Camera", "fov": 60 } ] },)" +
          carAt("Near", 0) + "," + carAt("Mid", 6) + "," + carAt("Far", 60) + "] }");
  testing_support::MiniWorld m(data.path());
  std::string err;
  ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;
  Gathering gather;
  std::vector<front::DrawItem> items;
  gather.g.Gather(m.world(), 0, {0, 2, -6}, items);
  auto full = gather.Meshes(car), mid = gather.Meshes(eng::LodModelPath(car, 1)),
       far = gather.Meshes(eng::LodModelPath(car, 2)), tyre = gather.Meshes(eng::kTyreModel);
  int nearBody = 0, nearCasters = 0, nearTyres = 0, midBody = 0, midTyres = 0, farBody = 0, farCasters = 0,
      farBlobs = 0, farOther = 0;
  for (const front::DrawItem& it : items) {
    float z = it.model[3].z;
    if (z < 3 && full.count(it.mesh)) {
      ++nearBody;
      nearCasters += it.shadow;
    }
    if (z < 3 && tyre.count(it.mesh)) ++nearTyres;
    if (z > 3 && z < 30) {
      midBody += int(mid.count(it.mesh));
      midTyres += int(tyre.count(it.mesh));
    }
    if (z > 30 && far.count(it.mesh)) {
      ++farBody;
      farCasters += it.shadow;
    } else if (z > 30) {
      ++(it.mesh == &gather.shape && it.seeThrough() && !it.shadow ? farBlobs : farOther);
    }
  }
  EXPECT_EQ(nearBody, int(full.size()));
  EXPECT_EQ(nearTyres, 4 * int(tyre.size())) << "the near car wears its wheels' models";
  EXPECT_EQ(midBody, int(mid.size())) << "the middle car draws its first lower-detail file";
  EXPECT_EQ(midTyres, 0) << "on plain wheels";
  EXPECT_EQ(farBody, int(far.size())) << "the far car draws its far file";
  EXPECT_EQ(farOther, 0) << "and nothing else: no wheels, no full-detail part";
  EXPECT_GT(nearCasters, 0) << "the near car casts its shape into the sun's map";
  EXPECT_EQ(farCasters, 0) << "the far car does not";
  EXPECT_EQ(farBlobs, 1) << "but a soft patch lies under it";
}

// A still prop with a lower-detail file comes from both files, each part
// saying which it is and whether the prop's size on screen asks for the
// lower one (the batches then draw one per patch); a prop that may move
// comes from the one file its size asks for. A house 8.6 m tall through a
// 60 degree lens fills 100 px of 720 at 54 m; it keeps the file it drew
// until it is a tenth past that.
TEST(PropModels, ALargerPropFarOffAsksForItsLowerDetailFile) {
  const std::string house = "props/house.glb", low = eng::LodModelPath(house, 1);
  struct Case {
    float z;
    bool still, far;
  };
  const Case cases[] = {{10, true, false}, {45, true, false},  {60, true, true},
                        {300, true, true}, {10, false, false}, {60, false, true}};
  std::string objects =
      R"({ "name": "Cam", "position": [0, 2, -6], "components": [ { "type": "Camera", "fov": 60 } ] })";
  for (const Case& c : cases)
    objects += R"(, { "name": "House", "position": [)" + std::to_string(c.still ? 0 : 40) + ", 2.5, " +
               std::to_string(c.z) +
               R"(], "components": [ { "type": "MeshRenderer", "mesh": "box", "size": [8.5, 5, 8.5],
               "model": ")" +
               house + R"(" })" + (c.still ? "" : R"(, { "type": "Probe" })") + "] }";
  testing_support::SceneData data({"Props"});
  fs::create_directory_symlink(kData + "/models", data.path() + "/models");
  data.Scene(0, R"({ "objects": [)" + objects + "] }");
  testing_support::MiniWorld m(data.path());
  std::string err;
  ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;
  Gathering gather;
  Loaded& l = gather.l;
  front::ItemGatherer& g = gather.g;
  std::vector<front::DrawItem> items;
  g.Gather(m.world(), 0, {0, 2, -6}, items);
  ASSERT_TRUE(l.Get(house)) << house;
  ASSERT_TRUE(l.Get(low)) << low;
  const std::set<const front::GpuMesh*> own = gather.Meshes(house), lower = gather.Meshes(low);
  for (const Case& c : cases) {
    int fromOwn = 0, fromLower = 0;
    for (const front::DrawItem& it : items) {
      if (std::abs(it.model[3].x - (c.still ? 0 : 40)) > 6 || std::abs(it.model[3].z - c.z) > 6) continue;
      bool mine = own.count(it.mesh) > 0;
      ASSERT_TRUE(mine || lower.count(it.mesh)) << c.z;
      ++(mine ? fromOwn : fromLower);
      EXPECT_EQ(it.still, c.still) << c.z;
      EXPECT_EQ(it.far, c.still && c.far) << c.z;
      EXPECT_EQ(it.detail, c.still ? (mine ? 1 : 2) : 0) << c.z;
      if (c.still) { EXPECT_NEAR(it.ground.y, c.z, 3) << "where the house stands, for every part of it"; }
    }
    if (c.still) {
      EXPECT_EQ(fromOwn, int(own.size())) << c.z << " m: both files, still";
      EXPECT_EQ(fromLower, int(lower.size())) << c.z << " m";
    } else {
      EXPECT_EQ(fromOwn, c.far ? 0 : int(own.size())) << c.z << " m, may move: one file";
      EXPECT_EQ(fromLower, c.far ? int(lower.size()) : 0) << c.z << " m";
    }
  }
  // The eye comes nearer the house at 300 m and goes back.
  struct Step {
    float distance;
    bool far;
  };
  for (Step s : {Step{70, true}, Step{52, true}, Step{45, false}, Step{56, false}, Step{62, true}}) {
    g.Gather(m.world(), 0, {0, 2, 300 - s.distance}, items);
    int far = 0, near = 0;
    for (const front::DrawItem& it : items)
      if (std::abs(it.model[3].z - 300) < 6 && it.detail) ++(it.far ? far : near);
    EXPECT_EQ(far > 0 && near == 0, s.far) << s.distance << " m";
  }
}

#endif

}  // namespace
