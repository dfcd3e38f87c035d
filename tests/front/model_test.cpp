// Models and textures: everything the data names loads, the seven cars differ
// and take any paint and rim, and a missing or broken model keeps the old scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "parking_paths.h"
#include "platform/engine/components.h"
#include "platform/engine/models.h"
#include "support/fixtures.h"
#include "support/test_types.h"

#if PARKING_HAS_FRONT
#include "platform/front/render/gpu.h"
#include "platform/front/render/model_cache.h"
#include "platform/front/render/render_items.h"
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::MiniWorld;
using testing_support::SceneData;

// A compile-time path to the data folder, shared by the tests below. Model names are resolved
// under its models folder, while image names are resolved against the folder itself, so the two
// kinds of name are joined to it differently.
const std::string kData = PARKING_DATA_DIR;

// The match is by ending and is case-sensitive, so "a.PNG" is not an image here. The length test
// keeps a bare ".png" from counting as a file name.
bool IsImage(const std::string& s) {
  for (const char* e : {".png", ".jpg", ".jpeg"})
    if (s.size() > 4 && s.ends_with(e)) return true;
  return false;
}

// Every model and image file a scene, prefab or level names.
void Collect(const nlohmann::json& j, std::set<std::string>& models, std::set<std::string>& images) {
  // Walks the whole tree, so the depth at which a component sits does not matter. Models are
  // picked by key ("model" or "rim"), with an empty value taken as no model. Images are picked by
  // how the value ends, whatever the key is called.
  if (j.is_object()) {
    for (auto& [k, v] : j.items()) {
      if (v.is_string() && (k == "model" || k == "rim") && !v.get<std::string>().empty())
        models.insert(v.get<std::string>());
      if (v.is_string() && IsImage(v.get<std::string>())) images.insert(v.get<std::string>());
      Collect(v, models, images);
    }
  } else if (j.is_array()) {
    for (auto& v : j) Collect(v, models, images);
  }
}

// Sets, so a file named by many scenes is checked once.
struct Named {
  std::set<std::string> models, images;
};

Named NamedByData() {
  Named n;
  for (const char* dir : {"scenes", "prefabs", "levels"})
    for (auto& e : fs::recursive_directory_iterator(kData + "/" + dir))
      if (e.path().extension() == ".json") {
        std::ifstream in(e.path());
        // The flags keep exceptions on and let the JSON hold comments. A malformed file therefore
        // throws and fails the calling test instead of quietly adding no names.
        Collect(nlohmann::json::parse(in, nullptr, true, true), n.models, n.images);
      }
  return n;
}

TEST(ModelFiles, EveryModelTheDataNamesPassesTheFrameCheck) {
  Named n = NamedByData();
  for (const std::string& m : n.models) {
    std::string err;
    EXPECT_TRUE(eng::CheckGlbFile(kData, m, err)) << err;
  }
  for (const std::string& i : n.images) EXPECT_TRUE(fs::is_regular_file(kData + "/" + i)) << "data/" << i;
}

// The scene that must survive. Its one object, "Old", is what the broken-model test looks for
// after the second load is refused.
constexpr const char* kFirst = R"({ "objects": [ { "name": "Old" } ] })";

// One case of the broken-model test. The name becomes part of the test's own name, so it must be
// unique and made of letters, digits or underscores.
struct BrokenModel {
  const char* name;
  std::string bytes;  // the file's content; empty: no file at all
  const char* model;
  const char* expected;
};

// Builds a one-chunk glTF binary: a 12-byte header, an 8-byte chunk header and the JSON padded
// with spaces to a multiple of 4. "{}" becomes 4 bytes, so the total is 12 + 8 + 4 = 24.
// declaredExtra makes only the header's length lie: with 64 it says 88 while the file still has
// 24, which are the numbers the CutShort case expects.
std::string Glb(uint32_t version, uint32_t declaredExtra, const std::string& json) {
  std::string j = json;
  while (j.size() % 4) j += ' ';
  // Lowest byte first, as the format wants. The braces build the string from four characters, so
  // zero bytes are kept: 2 becomes 02 00 00 00.
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  uint32_t total = 12 + 8 + static_cast<uint32_t>(j.size());
  return "glTF" + u32(version) + u32(total + declaredExtra) + u32(static_cast<uint32_t>(j.size())) + "JSON" + j;
}

class BrokenModels : public testing::TestWithParam<BrokenModel> {};

// Loads a good scene, then one whose model is broken. The second load must fail with the exact
// message and leave the first scene active, with none of the new scene's objects in the world.
TEST_P(BrokenModels, NameTheFileAndKeepTheOldScene) {
  const BrokenModel& b = GetParam();
  SceneData data({"First", "Second"});
  data.Scene(0, kFirst);
  // The model name is pasted into the JSON unescaped, so a case's name must hold no quote or
  // backslash.
  data.Scene(1, std::string(R"({ "objects": [ { "name": "New", "components": [
      { "type": "MeshRenderer", "mesh": "cone", "model": ")") +
                    b.model + R"(" } ] } ] })");
  if (!b.bytes.empty()) {
    fs::create_directories(data.path() + "/models/props");
    // The stream is a temporary, so the file is closed and complete before the world looks at it.
    // Binary mode keeps the bytes as given on every platform.
    std::ofstream(data.path() + "/models/props/x.glb", std::ios::binary) << b.bytes;
  }
  MiniWorld m(data.path());
  std::string err;
  ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;
  EXPECT_FALSE(m.world().LoadSceneNow(1, err));
  EXPECT_EQ(err, b.expected);
  EXPECT_EQ(m.world().activeScene(), 0);
  EXPECT_NE(m.world().Find("Old"), nullptr);
  EXPECT_EQ(m.world().Find("New"), nullptr);
}

// Each case is meant to trip one check alone. NotGlb is 24 bytes long, so it is its first bytes
// that refuse it and not its length, while Short has the right first four bytes and nothing after
// them.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenModels,
    testing::Values(
        BrokenModel{"Missing", "", "props/x.glb", "data/models/props/x.glb: no such model file"},
        BrokenModel{"NotGlb", "solid cone\nendsolid\n....", "props/x.glb",
                    "data/models/props/x.glb: not a glTF binary (no glTF header)"},
        BrokenModel{"Short", "glTF", "props/x.glb", "data/models/props/x.glb: too short for a glTF binary"},
        BrokenModel{"Version1", Glb(1, 0, "{}"), "props/x.glb", "data/models/props/x.glb: glTF version 1, not 2"},
        BrokenModel{"CutShort", Glb(2, 64, "{}"), "props/x.glb",
                    "data/models/props/x.glb: cut short or padded: the header says 88 bytes, the file has 24"},
        BrokenModel{"OutsideData", "", "../scenes/0.json",
                    "data/models/../scenes/0.json: a model is named by a path inside data/models"}),
    [](const auto& info) { return std::string(info.param.name); });

#if PARKING_HAS_FRONT

// Adds the files found on disk to those the data names, so a model or texture that no scene uses
// yet is read too. The paths are made relative in the same way as the data writes them, so the
// sets merge duplicates.
TEST(ModelFiles, EveryShippedModelAndTextureReads) {
  Named n = NamedByData();
  for (auto& e : fs::recursive_directory_iterator(kData + "/models"))
    if (e.path().extension() == ".glb") n.models.insert(fs::relative(e.path(), kData + "/models").string());
  for (auto& e : fs::recursive_directory_iterator(kData + "/textures"))
    if (IsImage(e.path().string())) n.images.insert(fs::relative(e.path(), kData).string());
  for (const std::string& m : n.models) {
    front::ModelData d;
    std::string err;
    ASSERT_TRUE(front::ReadModel(kData + "/models/" + m, "data/models/" + m, kData, d, err)) << err;
    EXPECT_FALSE(d.parts.empty()) << m;
    EXPECT_LT(d.lo.y, d.hi.y) << m << " has no height";
  }
  for (const std::string& i : n.images) {
    front::Picture p;
    std::string err;
    EXPECT_TRUE(front::ReadImageFile(kData + "/" + i, p, err)) << "data/" << i << ": " << err;
    EXPECT_GT(p.width, 0);
  }
}

TEST(ModelFiles, AFrameThatHoldsNoModelIsRefusedByTheReader) {
  testing_support::TempDir t;
  fs::create_directory(t.File("models"));
  // The frame and its lengths are right, but POSITION points at accessor 7 and the JSON has no
  // accessors. The frame check passes it, and only the full reader can refuse it.
  t.Write("models/bad.glb",
          Glb(2, 0, R"({"asset": {"version": "2.0"}, "meshes": [{"primitives": [{"attributes": {"POSITION": 7}}]}]})"));
  std::string err;
  ASSERT_TRUE(eng::CheckGlbFile(t.path(), "bad.glb", err)) << "the frame itself is sound: " << err;
  front::ModelData d;
  EXPECT_FALSE(front::ReadModel(t.File("models/bad.glb"), "data/models/bad.glb", t.path(), d, err));
  // Finding the prefix at position 0 means that the message starts with the file's name.
  EXPECT_EQ(err.rfind("data/models/bad.glb: ", 0), 0u) << err;
  EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
}

struct CarRow {
  std::string name, model;
  float length, width, height, wheelRadius;
};

// A key missing from a car's entry reads as null, and turning null into a string or a number
// throws, so an incomplete list fails the test.
std::vector<CarRow> Cars() {
  std::ifstream in(kData + "/models/cars/cars.json");
  auto j = nlohmann::json::parse(in);
  std::vector<CarRow> out;
  for (auto& c : j["cars"])
    out.push_back({c["name"], c["model"], c["length"], c["width"], c["height"], c["wheelRadius"]});
  return out;
}

TEST(CarModels, SevenCarsOfTheirOwnSizes) {
  auto cars = Cars();
  ASSERT_EQ(cars.size(), 7u);
  std::set<std::tuple<int, int, int>> sizes;
  for (const CarRow& c : cars) {
    front::ModelData d;
    std::string err;
    ASSERT_TRUE(front::ReadModel(kData + "/models/" + c.model, c.model, kData, d, err)) << err;
    // The extent of the model's bounding box, with y up. The tolerances below are shares of the
    // listed size: a car listed as 4 long may measure from 3.52 to 4.48.
    glm::vec3 size = d.hi - d.lo;
    // The model is the size the list (and so the collider) says, forward along +z.
    EXPECT_NEAR(size.z, c.length, 0.12f * c.length) << c.name;
    EXPECT_NEAR(size.x, c.width, 0.15f * c.width) << c.name;
    // Uses the top of the box and not its extent, so height is counted from the model's own zero.
    EXPECT_NEAR(d.hi.y, c.height, 0.08f * c.height) << c.name;
    EXPECT_LT(d.lo.y, c.wheelRadius) << c.name << " floats over its wheels";
    // Sizes are compared in steps of 0.05: lengths of 4.32 and 4.34 both become 86. Two cars count
    // as the same only when all three numbers agree.
    sizes.insert({int(size.x * 20), int(size.y * 20), int(size.z * 20)});
    for (const char* n : {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"})
      EXPECT_TRUE(d.nodes.count(n)) << c.name << " " << n;
  }
  EXPECT_EQ(sizes.size(), 7u) << "two cars of one size";
}

// What the renderer would draw for one car of each kind, each with another rim and paint.
TEST(CarModels, AnyPaintAndAnyRimOnEveryCar) {
  SceneData data({"Cars"});
  // The world loads from a temporary data folder, and a scene is refused when its model file is
  // absent, so the shipped models are linked in.
  fs::create_directory_symlink(kData + "/models", data.path() + "/models");
  auto cars = Cars();
  std::string objects;
  for (size_t i = 0; i < cars.size(); ++i) {
    // Car i stands at x = 10 * i and wears rim i + 1, so the seven cars need rim_1 to rim_7.
    objects += std::string(i ? "," : "") + R"({ "name": "Car)" + std::to_string(i) + R"(", "position": [)" +
               std::to_string(i * 10) + R"(, 0.7, 0], "components": [ { "type": "MeshRenderer", "mesh": "car",
        "size": [1.8, 1.4, 4.3], "model": ")" +
               cars[i].model + R"(", "rim": "wheels/rim_)" + std::to_string(i + 1) +
               R"(.glb", "color": [0.9, 0.1, 0.2, 1] } ] })";
  }
  data.Scene(0, R"({ "objects": [)" + objects + "] }");
  MiniWorld m(data.path());
  std::string err;
  ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;

  // Owns the models for the whole test. The gatherer's callback fills it by name, and the checks
  // below compare mesh addresses against the same entries, so it must outlive the gatherer.
  std::map<std::string, std::unique_ptr<front::Model>> models;
  front::GpuMesh shape;
  front::ItemGatherer g({.texture = [](const std::string&) { return GLuint(0); },
                         .shape = [&](front::Shape) -> const front::GpuMesh& { return shape; },
                         .model = [&](const std::string& rel) -> const front::Model* {
                           // A reference into the map, so filling the slot stores the model for
                           // later calls. A failed read leaves it null, and the assertion on body
                           // and rim below then stops the test.
                           auto& slot = models[rel];
                           front::ModelData d;
                           std::string e;
                           if (!slot && front::ReadModel(kData + "/models/" + rel, rel, kData, d, e))
                             slot = front::BuildModel(d, false);
                           return slot.get();
                         }});
  g.ReadCarSizes(kData);
  std::vector<front::DrawItem> items;
  g.Gather(m.world(), 0, {0, 2, -6}, items);  // reads every model the scene names
  // The colour written in the scene, put through the same conversion to linear, because the items
  // are matched to it exactly.
  const glm::vec4 paint = front::Linear(0.9f, 0.1f, 0.2f, 1);
  for (size_t i = 0; i < cars.size(); ++i) {
    const front::Model* body = models.at(cars[i].model).get();
    const front::Model* rim = models.at("wheels/rim_" + std::to_string(i + 1) + ".glb").get();
    ASSERT_TRUE(body && rim);
    float x0 = float(i * 10);
    // Seen from close by, so every wheel wears its models.
    g.Gather(m.world(), 0, {x0, 2, -6}, items);
    int painted = 0, rimParts = 0;
    std::vector<glm::vec3> wheels;
    for (const front::DrawItem& it : items) {
      // The fourth column of the matrix is the item's place and the first is where its own x axis
      // points. For a rim at x0 + 0.8 that axis must point towards negative x, and at x0 - 0.8
      // towards positive x.
      glm::vec3 at(it.model[3]);
      // Cars stand 10 apart, so a reach of 4 to each side takes in one car only.
      if (std::abs(at.x - x0) > 4) continue;
      if (it.color == paint) ++painted;
      for (auto& p : rim->parts)
        if (it.mesh == p.mesh) {
          ++rimParts;
          // Only the rim's first part records a position. A rim of 3 parts gives 12 rim items but
          // still 4 wheels.
          if (p.mesh == rim->parts[0].mesh) wheels.push_back(at);
          // The rim's face looks out of the car on both sides.
          EXPECT_LT(it.model[0].x * (at.x - x0), 0) << cars[i].name;
        }
    }
    EXPECT_EQ(painted, 1) << cars[i].name << ": the Paint material takes the colour, nothing else";
    EXPECT_EQ(rimParts, 4 * int(rim->parts.size())) << cars[i].name;
    ASSERT_EQ(wheels.size(), 4u) << cars[i].name;
    for (const glm::vec3& w : wheels) {
      // Wheels stand on the ground under the car (its object sits half its height up).
      EXPECT_NEAR(w.y, cars[i].wheelRadius, 0.06f) << cars[i].name;
      // The cars stand at z = 0, so this asks for wheels out towards the ends, front or back, and
      // none near the middle.
      EXPECT_GT(std::abs(w.z), 0.8f) << cars[i].name;
    }
  }
  // Far off, the wheels are plain tyres: no rim model drawn at all.
  g.Gather(m.world(), 0, {0, 2, -60}, items);
  // Rim 1 belongs to the car at x = 0, which is why the loop looks only at items within 4 of it.
  const front::Model* rim = models.at("wheels/rim_1.glb").get();
  for (const front::DrawItem& it : items) {
    if (std::abs(it.model[3].x) < 4) { EXPECT_NE(it.mesh, rim->parts[0].mesh); }
  }
}

#endif

}  // namespace
