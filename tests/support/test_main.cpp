#include <gtest/gtest.h>

#include "app/game.h"
#include "support/fixtures.h"
#include "support/test_types.h"

int main(int argc, char** argv) {
  // A child process of a test (testing_support::Child) runs its entry and ends.
  int child = testing_support::RunChildEntry(argc, argv);
  if (child >= 0) return child;
  // The registries take each process-wide field's start value when they are
  // built: build them before any test writes one.
  app::GameRegistry();
  testing_support::TestRegistry();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
