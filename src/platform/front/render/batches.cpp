#include "platform/front/render/batches.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace front {

namespace {

// What items must share to be drawn as one: all but their place, colour and
// highlight, which the merged mesh carries per vertex.
template <class F>
void EachSharedField(const DrawItem& it, F&& f) {
  f(&it.emissive, sizeof it.emissive);
  f(&it.tex, sizeof it.tex);
  f(&it.uvScale, sizeof it.uvScale);
  f(&it.worldUv, sizeof it.worldUv);
  f(&it.faceUv, sizeof it.faceUv);
  f(&it.shadow, sizeof it.shadow);
  f(&it.seen, sizeof it.seen);
  f(&it.closed, sizeof it.closed);
  f(&it.decal, sizeof it.decal);
}

// Everything about an item that shows, but where it stands.
template <class F>
void EachLookField(const DrawItem& it, F&& f) {
  EachSharedField(it, f);
  f(&it.color, sizeof it.color);
  f(&it.specular, sizeof it.specular);
  f(&it.shininess, sizeof it.shininess);
}

size_t Hash(const DrawItem& it) {
  uint64_t h = 1469598103934665603ull;  // 64-bit FNV-1a, also where size_t is 32 bits (the browser)
  auto mix = [&](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  // The mesh by its address: the same uploaded mesh is the same look.
  const auto meshId = reinterpret_cast<std::uintptr_t>(it.mesh);
  mix(&meshId, sizeof meshId);
  mix(&it.model, sizeof it.model);
  EachLookField(it, mix);
  return static_cast<size_t>(h);
}

bool Same(const DrawItem& a, const DrawItem& b) {
  return a.mesh == b.mesh && a.model == b.model && a.color == b.color && a.emissive == b.emissive && a.tex == b.tex &&
         a.uvScale == b.uvScale && a.worldUv == b.worldUv && a.faceUv == b.faceUv && a.specular == b.specular &&
         a.shininess == b.shininess && a.shadow == b.shadow && a.seen == b.seen && a.closed == b.closed &&
         a.decal == b.decal;
}

// The patch of ground an item keeps to. A prop with a lower-detail file
// keeps to a smaller one of its own, by where it stands, so every part of
// it is drawn at the same detail, and a patch is far sooner.
long long Patch(const DrawItem& it) {
  glm::vec2 at = it.detail ? it.ground : glm::vec2(it.Sphere().x, it.Sphere().z);
  float side = it.detail ? StaticBatches::kDetailChunk : StaticBatches::kChunk;
  auto cell = [&](float v) { return static_cast<long long>(std::floor(v / side)) & 0x3fffffff; };
  return (it.detail ? 1ll << 62 : 0) | cell(at.x) << 31 | cell(at.y);
}

// What items share a batch by: what they share and the patch of ground they stand on.
std::string GroupKey(const DrawItem& it) {
  std::string k;
  EachSharedField(it, [&](const void* p, size_t n) { k.append(static_cast<const char*>(p), n); });
  long long patch = Patch(it);
  k.append(reinterpret_cast<const char*>(&patch), sizeof patch);
  return k;
}

// The item's mesh in the world's frame, lit as the shader would light it in
// its own: normals through the pose's 3x3, outward faces still clockwise.
void Append(const DrawItem& it, MeshData& out, std::vector<VertexLook>& looks) {
  const MeshData& m = *it.mesh->cpu;
  looks.insert(looks.end(), m.vertices.size(),
               VertexLook{it.color.r, it.color.g, it.color.b, it.specular, it.shininess});
  auto base = static_cast<unsigned>(out.vertices.size());
  glm::mat3 n3(it.model);
  for (Vertex v : m.vertices) {
    glm::vec4 p = it.model * glm::vec4(v.px, v.py, v.pz, 1);
    glm::vec3 n = n3 * glm::vec3(v.nx, v.ny, v.nz);
    float len = glm::length(n);
    if (len > 0) n /= len;
    v.px = p.x;
    v.py = p.y;
    v.pz = p.z;
    v.nx = n.x;
    v.ny = n.y;
    v.nz = n.z;
    out.vertices.push_back(v);
  }
  bool turned = glm::determinant(n3) < 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    out.indices.push_back(base + m.indices[i]);
    out.indices.push_back(base + m.indices[turned ? i + 2 : i + 1]);
    out.indices.push_back(base + m.indices[turned ? i + 1 : i + 2]);
  }
}

}  // namespace

StaticBatches::~StaticBatches() { Free(); }

void StaticBatches::Free() {
  if (!batches_.empty()) ++version_;
  for (auto& b : batches_) {
    FreeMesh(b->mesh);
    FreeMesh(b->far);
  }
  batches_.clear();
  members_.clear();
}

void StaticBatches::Reset() {
  Free();
  lastFrame_.clear();
  frame_ = 0;
  buildAt_ = 1;
  wait_ = 30;
  built_ = 0;
}

void StaticBatches::Build(const std::vector<DrawItem>& items) {
  Free();
  // Only what stood exactly so last frame too: what moves now is left out
  // (on a scene's first frame, what the scene says is still).
  std::map<std::string, std::vector<size_t>> groups;
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawItem& it = items[i];
    if (!it.still || !it.seen || it.seeThrough() || !it.mesh || !it.mesh->cpu || it.mesh->count == 0) continue;
    if (frame_ > 1 && !std::binary_search(lastFrame_.begin(), lastFrame_.end(), hashes_[i])) continue;
    groups[GroupKey(it)].push_back(i);
  }
  for (auto& [key, group] : groups) {
    // A batch of one saves no draw, but its shadow is then kept with the rest.
    MeshData md[2];
    std::vector<VertexLook> looks[2];
    bool lower = false;
    for (size_t i : group) {
      int d = items[i].detail;
      lower |= d != 0;
      if (d != 2) Append(items[i], md[0], looks[0]);
      if (d != 1) Append(items[i], md[1], looks[1]);
    }
    auto b = std::make_unique<Batch>();
    if (!md[0].indices.empty()) b->mesh = UploadMesh(md[0], &looks[0]);
    if (lower && !md[1].indices.empty()) b->far = UploadMesh(md[1], &looks[1]);
    b->lower = lower;
    b->patch = Patch(items[group.front()]);
    b->look = items[group.front()];
    b->look.mesh = &b->mesh;
    b->look.model = glm::mat4(1);
    b->look.color = {1, 1, 1, 1};  // each vertex has its own
    b->look.still = false;
    b->look.merged = true;
    b->look.detail = 0;
    b->members = group.size();
    for (size_t i : group) members_.emplace(hashes_[i], Member{items[i], batches_.size()});
    batches_.push_back(std::move(b));
  }
  buildAt_ = LONG_MAX;
  built_ = frame_;
  ++version_;
}

void StaticBatches::Apply(std::vector<DrawItem>& items) {
  ++frame_;
  hashes_.assign(items.size(), 0);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].still) hashes_[i] = Hash(items[i]);
  if (frame_ >= buildAt_) Build(items);
  // A patch is drawn at the lower detail only when every prop on it asks for it.
  nearPatches_.clear();
  for (const DrawItem& it : items)
    if (it.detail && !it.far) nearPatches_.push_back(Patch(it));
  std::sort(nearPatches_.begin(), nearPatches_.end());
  auto farPatch = [&](long long p) { return !std::binary_search(nearPatches_.begin(), nearPatches_.end(), p); };
  // Which batches came whole: every member again, exactly as merged.
  for (auto& b : batches_) b->present = 0;
  covered_.assign(items.size(), SIZE_MAX);
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].still) continue;
    auto [lo, hi] = members_.equal_range(hashes_[i]);
    for (auto m = lo; m != hi; ++m) {
      Batch& b = *batches_[m->second.batch];
      if (b.broken || !Same(m->second.item, items[i])) continue;
      covered_[i] = m->second.batch;
      ++b.present;
      break;
    }
  }
  whole_ = merged_ = 0;
  kept_.clear();
  for (auto& b : batches_) {
    if (!b->broken && b->present != b->members) {
      // Something in it moved, went or changed: its items draw on their own
      // until the batches are made again, later each time it happens soon
      // after the last making (something that keeps moving now and then).
      b->broken = true;
      ++version_;
      if (frame_ - built_ > 600) wait_ = 30;
      buildAt_ = std::min(buildAt_, frame_ + wait_);
      wait_ = std::min(wait_ * 2, 960L);
    }
    if (!b->broken) {
      bool far = b->lower && farPatch(b->patch);
      if (far != b->drawnFar) ++version_;  // the kept shadow of still things changes shape
      b->drawnFar = far;
      b->look.mesh = far ? &b->far : &b->mesh;
      if (b->look.mesh->count > 0) kept_.push_back(b->look);
      ++whole_;
      merged_ += b->members;
    }
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawItem& it = items[i];
    if (it.detail && (it.detail == 2) != farPatch(Patch(it))) continue;  // the patch draws its other file
    if (covered_[i] == SIZE_MAX || batches_[covered_[i]]->broken) kept_.push_back(it);
  }
  items.swap(kept_);
  lastFrame_.clear();
  for (size_t h : hashes_)
    if (h) lastFrame_.push_back(h);
  std::sort(lastFrame_.begin(), lastFrame_.end());
}

}  // namespace front
