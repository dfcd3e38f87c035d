/*
 * Collapses items that can share a draw into one instanced item. Group sorts item indices by Key,
 * copies each group's pose, colour and highlight into a set owned by the Instancer, and puts a
 * single item pointing at that set where the group's first stood. Items without a partner pass
 * through unchanged.
 */
#include "platform/front/render/instances.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace front {

namespace {

// Everything that must be the same for two items to share a draw.
struct Key {
  const GpuMesh* mesh;
  GLuint tex;
  glm::vec2 uvScale;
  glm::vec3 emissive;
  float alpha;
  bool worldUv, faceUv, shadow, seen, closed, mirrored;
  int decal;
  bool operator==(const Key& o) const {
    auto tie = [](const Key& k) {
      return std::tie(k.mesh, k.tex, k.uvScale.x, k.uvScale.y, k.emissive.x, k.emissive.y, k.emissive.z, k.alpha,
                      k.worldUv, k.faceUv, k.shadow, k.seen, k.closed, k.mirrored, k.decal);
    };
    return tie(*this) == tie(o);
  }
};

// Hashes only some of the fields; keys that differ in the rest may collide, and operator== tells
// them apart.
struct KeyHash {
  size_t operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.mesh);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b9 + (h << 6) + (h >> 2); };
    mix(k.tex);
    mix(std::hash<float>()(k.alpha));
    mix(static_cast<size_t>(k.decal) * 4 + k.mirrored * 2 + k.faceUv);
    return h;
  }
};

Key KeyOf(const DrawItem& it) {
  Key k{};
  k.mesh = it.mesh;
  k.tex = it.tex;
  k.uvScale = it.uvScale;
  k.emissive = it.emissive;
  k.alpha = it.color.a;
  k.worldUv = it.worldUv;
  k.faceUv = it.faceUv;
  k.shadow = it.shadow;
  k.seen = it.seen;
  k.closed = it.closed;
  // A negative determinant, as from a scale of (-1, 1, 1), turns the triangles' winding round, so
  // such items cannot share a draw with unmirrored ones.
  k.mirrored = glm::determinant(glm::mat3(it.model)) < 0;
  k.decal = it.decal;
  return k;
}

}  // namespace

void Instancer::Group(std::vector<DrawItem>& items) {
  // Merged scenery is one draw already; its mesh is its own.
  std::unordered_map<Key, std::vector<size_t>, KeyHash> groups;
  for (size_t i = 0; i < items.size(); ++i)
    if (!items[i].merged && !items[i].instances && items[i].mesh) groups[KeyOf(items[i])].push_back(i);
  used_ = 0;
  out_.clear();
  // SIZE_MAX marks an item that draws alone.
  std::vector<size_t> first(items.size(), SIZE_MAX);  // an item's group leader
  for (auto& [key, members] : groups)
    if (members.size() > 1)
      for (size_t i : members) first[i] = members.front();
  for (size_t i = 0; i < items.size(); ++i) {
    if (first[i] == SIZE_MAX) {
      out_.push_back(items[i]);
      continue;
    }
    // Later members are dropped here, since the leader's set already holds them.
    if (first[i] != i) continue;
    // The deque grows without moving its vectors, so the pointers already given to items hold.
    if (used_ == sets_.size()) sets_.emplace_back();
    std::vector<Instance>& set = sets_[used_++];
    set.clear();
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const auto& m : groups[KeyOf(items[i])]) {
      const DrawItem& it = items[m];
      set.push_back({it.model, glm::vec3(it.color), it.specular, it.shininess});
      glm::vec4 s = it.Sphere();
      lo = glm::min(lo, glm::vec3(s) - s.w);
      hi = glm::max(hi, glm::vec3(s) + s.w);
    }
    DrawItem g = items[i];
    g.instances = &set;
    // A sphere round the box of all the members' spheres: two of radius 1 at x = 0 and x = 4 give
    // a box from -1 to 5 in x and a centre at 2.
    g.bound = glm::vec4((lo + hi) * 0.5f, glm::length(hi - lo) * 0.5f);
    g.still = false;
    out_.push_back(g);
  }
  // Grouping may have put a see-through item's group where an opaque one was: keep opaque first.
  std::stable_partition(out_.begin(), out_.end(), [](const DrawItem& it) { return !it.seeThrough(); });
  items.swap(out_);
}

}  // namespace front
