/*
 * Decides which model files a scene needs, checks their outer frame, and picks a level of detail
 * from apparent size. CheckModels gathers names from the mesh renderers and passes each to the
 * given ModelFiles or to CheckGlbFile. The checks stop at the first failure, with the reason in
 * err. Separately, the result of ScreenShare is the kind of value ModelLodFor takes.
 */
#include "platform/engine/models.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/engine/components.h"
#include "platform/engine/json.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace eng {

namespace {

// Reads little-endian whatever the machine's byte order. The top byte is cast first, as shifting
// it as an int could reach the sign bit.
uint32_t U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

bool Fail(const std::string& rel, const std::string& what, std::string& err) {
  err = "data/models/" + rel + ": " + what;
  return false;
}

}  // namespace

std::string LodModelPath(const std::string& rel, int level) {
  if (level <= 0) return rel;
  std::string stem = rel.ends_with(".glb") ? rel.substr(0, rel.size() - 4) : rel;
  return stem + "_lod" + std::to_string(level) + ".glb";
}

// Divides the height by what the lens sees at that distance: 2 m at 10 m through 90 degrees gives
// 2 / (2 * 1 * 10) = 0.1, which is level 1 in ModelLodFor. The clamps keep the tangent finite and
// the divisor above zero.
float ScreenShare(float height, float distance, float fovYDeg) {
  float half = std::tan(std::clamp(fovYDeg, 1.0f, 170.0f) * kDeg2Rad * 0.5f);
  return height / (2 * half * std::max(distance, 0.01f));
}

int ModelLodFor(float share) {
  constexpr float kFull = 100.0f / 720, kFar = 60.0f / 720;
  return share >= kFull ? 0 : share >= kFar ? 1 : 2;
}

bool CheckGlbFile(const std::string& dataDir, const std::string& rel, std::string& err) {
  // Any ".." is refused, even inside a file name.
  if (rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos || rel.find('\\') != std::string::npos)
    return Fail(rel, "a model is named by a path inside data/models", err);
  std::filesystem::path path = std::filesystem::path(dataDir) / "models" / rel;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return Fail(rel, "no such model file", err);
  auto size = std::filesystem::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  unsigned char h[20] = {};
  // The 20 bytes are the 12-byte file header plus the length and tag of the first chunk. A failed
  // file_size is reported here too, through ec.
  if (ec || !in.read(reinterpret_cast<char*>(h), sizeof h)) return Fail(rel, "too short for a glTF binary", err);
  if (std::memcmp(h, "glTF", 4) != 0) return Fail(rel, "not a glTF binary (no glTF header)", err);
  if (U32(h + 4) != 2) return Fail(rel, "glTF version " + std::to_string(U32(h + 4)) + ", not 2", err);
  if (U32(h + 8) != size)
    return Fail(rel,
                "cut short or padded: the header says " + std::to_string(U32(h + 8)) + " bytes, the file has " +
                    std::to_string(size),
                err);
  if (std::memcmp(h + 16, "JSON", 4) != 0 || U32(h + 12) + 20 > size) return Fail(rel, "no JSON chunk", err);
  // The model loader's own JSON parser recurses: the engine's, with its
  // nesting limit, reads the chunk first.
  std::string chunk(U32(h + 12), '\0');
  // The stream already stands just past those 20 bytes, where the JSON text begins.
  if (!in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()))) return Fail(rel, "no JSON chunk", err);
  if (auto r = json::Parse(chunk, "data/models/" + rel); !r.root) {
    err = r.error;
    return false;
  }
  return true;
}

bool CheckModels(const std::vector<std::shared_ptr<Object>>& objects, const std::string& dataDir, ModelFiles* files,
                 std::string& err) {
  // A set, so a model shared by many renderers is checked once, and the first error reported
  // follows name order, not object order.
  std::set<std::string> names;
  for (auto& o : objects)
    for (auto& c : o->components())
      if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get()); mr && !mr->model.empty()) {
        names.insert(mr->model);
        if (mr->mesh == "car") {
          names.insert(kTyreModel);
          names.insert(mr->rim.empty() ? kDefaultRimModel : mr->rim);
        }
      }
  for (const std::string& n : names) {
    bool ok = files ? files->Check(dataDir, n, err) : CheckGlbFile(dataDir, n, err);
    if (!ok) return false;
  }
  // Reached only when every name has passed, so SceneBuilt never sees a scene that is about to be
  // refused.
  if (files) files->SceneBuilt(objects);
  return true;
}

}  // namespace eng
