#include <gtest/gtest.h>

#include "support/fixtures.h"

int main(int argc, char** argv) {
  // A child process of a test (testing_support::Child) runs its entry and ends.
  int child = testing_support::RunChildEntry(argc, argv);
  if (child >= 0) return child;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
