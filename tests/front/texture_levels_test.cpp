// A texture's mip levels are made on the CPU (the driver's own maker stalls a
// software renderer): each level GL's size for it, down to one texel, and
// each texel the mean of the ones above it.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include <utility>
#include <vector>

#include "platform/front/render/gpu.h"

namespace {

front::Picture Filled(int w, int h, uint8_t (*value)(int x, int y, int c)) {
  front::Picture p;
  p.width = w;
  p.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) p.rgba.push_back(value(x, y, c));
  return p;
}

TEST(TextureLevels, EachLevelHalvesRoundingDownToOneTexel) {
  struct Case {
    int w, h;
    std::vector<std::pair<int, int>> levels;
  } cases[] = {
      {256, 144, {{128, 72}, {64, 36}, {32, 18}, {16, 9}, {8, 4}, {4, 2}, {2, 1}, {1, 1}}},
      {640, 100, {{320, 50}, {160, 25}, {80, 12}, {40, 6}, {20, 3}, {10, 1}, {5, 1}, {2, 1}, {1, 1}}},
      {1, 7, {{1, 3}, {1, 1}}},
      {5, 3, {{2, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    front::Picture p = Filled(c.w, c.h, [](int, int, int) -> uint8_t { return 200; });
    std::vector<std::pair<int, int>> got;
    while (p.width > 1 || p.height > 1) {
      p = front::HalfSize(p);
      got.emplace_back(p.width, p.height);
      ASSERT_EQ(p.rgba.size(), static_cast<size_t>(p.width) * p.height * 4);
      for (uint8_t v : p.rgba) ASSERT_EQ(v, 200) << c.w << "x" << c.h;
    }
    EXPECT_EQ(got, c.levels) << c.w << "x" << c.h;
  }
}

TEST(TextureLevels, ATexelIsTheRoundedMeanOfTheTwoByTwoAboveIt) {
  // Red rises along x, green along y, blue is a checker, alpha is opaque.
  const front::Picture p = Filled(5, 3, [](int x, int y, int c) -> uint8_t {
    switch (c) {
      case 0: return static_cast<uint8_t>(x * 50);
      case 1: return static_cast<uint8_t>(y * 101);
      case 2: return (x + y) % 2 ? 255 : 0;
      default: return 255;
    }
  });
  const front::Picture h = front::HalfSize(p);
  ASSERT_EQ(h.width, 2);
  ASSERT_EQ(h.height, 1);
  const uint8_t want[2][4] = {{25, 51, 128, 255}, {125, 51, 128, 255}};
  for (int x = 0; x < 2; ++x)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(h.rgba[static_cast<size_t>(x) * 4 + c], want[x][c]) << x << " " << c;
}

}  // namespace
#endif
