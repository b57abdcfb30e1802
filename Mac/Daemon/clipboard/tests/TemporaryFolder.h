#pragma once
// A fixture with a folder of its own under /tmp, removed after the test.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace tp::testing {

class TemporaryFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/corv-clipboard-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

}  // namespace tp::testing
