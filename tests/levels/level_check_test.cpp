// The level check on each mode's first level.
#include "levels/level_check.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Shipped, LevelCheck, testing::ValuesIn(ShippedLevels(true)), CaseName);

}  // namespace
