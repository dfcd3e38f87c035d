#pragma once
// Scenery that stays put, merged into one mesh per look and per patch of
// ground: a software renderer pays for every draw, and a town is hundreds of
// them. Nothing is trusted to stay still: every frame each merged item must
// come again exactly as it was merged, or its batch is taken apart (its items
// draw one by one again) and the batches are made anew once things settle.
// A patch with props that have lower-detail files is merged twice, from each
// file, and drawn from the lower one when every such prop on it is drawn
// small enough to ask for it.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/front/render/render_items.h"

namespace front {

class StaticBatches {
 public:
  StaticBatches() = default;
  StaticBatches(const StaticBatches&) = delete;
  StaticBatches& operator=(const StaticBatches&) = delete;
  ~StaticBatches();  // needs the GL context that made them
  // A new scene: the old batches go, new ones are made on its first frame
  // (drawn item by item, a level is hundreds of draws: the frame that
  // builds the scene would pay for them).
  void Reset();
  // Swaps the items a whole batch covers for the batch itself (opaque, so first).
  void Apply(std::vector<DrawItem>& items);
  // Batches drawn in place of their items, and the items they stand for, this frame.
  size_t whole() const { return whole_; }
  size_t merged() const { return merged_; }
  // Changes whenever the set of whole batches does (what a cached shadow of them needs to know).
  long version() const { return version_; }
  // The side of the square patches of ground a batch keeps to, so each is culled on its own.
  static constexpr float kChunk = 32;
  // Props with lower-detail files keep to patches of their own, this big:
  // each is drawn from those files only when every prop on it asks for
  // them, so smaller patches are far sooner, for a few draws more.
  static constexpr float kDetailChunk = 16;

 private:
  struct Batch {
    GpuMesh mesh, far;  // `far` from the lower-detail files, when its props have them
    DrawItem look;
    size_t members = 0, present = 0;
    long long patch = 0;
    bool lower = false;  // some of it is drawn from lower-detail files far off
    bool broken = false, drawnFar = false;
  };
  struct Member {
    DrawItem item;
    size_t batch;
  };
  void Build(const std::vector<DrawItem>& items);
  void Free();
  std::vector<std::unique_ptr<Batch>> batches_;
  std::unordered_multimap<size_t, Member> members_;  // by the item's hash
  std::vector<size_t> hashes_, covered_, lastFrame_;
  std::vector<DrawItem> kept_;
  std::vector<long long> nearPatches_;  // patches with a prop this frame drawn at its own detail
  long frame_ = 0, buildAt_ = 1, wait_ = 30, built_ = 0;
  size_t whole_ = 0, merged_ = 0;
  long version_ = 0;
};

}  // namespace front
