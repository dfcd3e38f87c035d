// The level check on every shipped level but each mode's first (levels/ has those).
#include "levels/level_check.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Shipped, LevelCheck, testing::ValuesIn(ShippedLevels(false)), CaseName);

}  // namespace
