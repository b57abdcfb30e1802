#pragma once
// What the bus tests of the settings-interface server share: a private bus per test, and
// D-Bus signatures as they walk them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ipc/tests/PrivateBus.h"

namespace agent::testing {

// A private session bus for each test; skipped where the machine has no dbus-daemon.
class PrivateBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
  }
  std::unique_ptr<ipc::testing::PrivateBus> bus;
};

// Splits a signature into its complete types.
inline std::vector<std::string> completeTypes(const std::string& signature) {
  std::vector<std::string> out;
  for (size_t i = 0; i < signature.size();) {
    size_t j = i;
    while (signature[j] == 'a') ++j;
    if (signature[j] == '{' || signature[j] == '(') {
      int depth = 0;
      do {
        if (signature[j] == '{' || signature[j] == '(') ++depth;
        if (signature[j] == '}' || signature[j] == ')') --depth;
        ++j;
      } while (depth > 0);
    } else {
      ++j;
    }
    out.push_back(signature.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace agent::testing
