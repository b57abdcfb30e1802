// Test entry point of the uninstaller's tests: its own application object on the
// offscreen platform for the whole run.

#include <gtest/gtest.h>

#include <cstdlib>

#include "Mac/Uninstaller/UninstallerApp.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setup::UninstallerApp application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
