// The computer's identifier: the machine id keyed for this suite, as systemd keys it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Mac/Common/OtherAdditions/ComputerIdentifier.h"
#include "Mac/Common/tests/RunProgram.h"

namespace corv {
namespace {

TEST(ComputerIdentifier, IsSystemdsApplicationSpecificMachineId) {
  if (!std::filesystem::exists("/etc/machine-id")) GTEST_SKIP() << "this machine has no /etc/machine-id";
  const auto reference =
      testing::runProgram({"systemd-id128", "machine-id", std::string("--app-specific=") + kSuiteApplicationId});
  if (reference.status != 0) GTEST_SKIP() << "systemd-id128 is not installed or cannot read the machine id";
  std::string expected = reference.output;
  while (!expected.empty() && (expected.back() == '\n' || expected.back() == ' ')) expected.pop_back();

  EXPECT_EQ(computerIdentifierFromMachineId(defaultMachineIdFiles()), expected);
  // The same derivation from the file's text, as the identifier of other files is made.
  EXPECT_EQ(computerIdentifierFromMachineId({"/etc/machine-id"}), expected);

  std::ifstream in("/etc/machine-id");
  std::string machineId;
  std::getline(in, machineId);
  EXPECT_NE(expected, machineId);
  EXPECT_EQ(expected.size(), 32u);
}

TEST(ComputerIdentifier, RefusesTextsThatAreNoIds) {
  struct Case {
    std::string machine;
    std::string application;
  };
  for (const Case& c : {Case{"", kSuiteApplicationId}, Case{"0123", kSuiteApplicationId},
                        Case{"0123456789abcdef0123456789abcdez", kSuiteApplicationId},
                        Case{"0123456789abcdef0123456789abcdef", "not an id"}}) {
    EXPECT_EQ(appSpecificMachineId(c.machine, c.application), std::nullopt) << c.machine << " " << c.application;
  }
}

}  // namespace
}  // namespace corv
