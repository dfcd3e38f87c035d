#pragma once
// Things drawn from the same mesh with the same look but for their place,
// colour and highlight (a car's four wheels, the same car model parked
// along a row, a line of cones) become one instanced draw: a software
// renderer pays for every draw call.
#include <deque>
#include <vector>

#include "platform/front/render/render_items.h"

namespace front {

class Instancer {
 public:
  // Swaps every group of two or more such items for one instanced item, in
  // the place of the group's first; the opaque ones stay ahead of the
  // see-through ones. The instances last until the next call.
  void Group(std::vector<DrawItem>& items);

 private:
  std::deque<std::vector<Instance>> sets_;  // stable addresses; reused frame to frame
  size_t used_ = 0;
  std::vector<DrawItem> out_;
};

}  // namespace front
