#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "Mac/Common/OtherAdditions/PrivilegedInstaller.h"
#include "Mac/Common/tests/PollRunLoop.h"
#include "Mac/Common/tests/TempDir.h"

namespace {

namespace fs = std::filesystem;
using corv::InstallerError;
using corv::PrivilegedInstaller;
using corv::testing::PollRunLoop;

// A recording pkexec: writes its arguments, one a line, and ends with the status in the
// file "status" (0 when there is none).
class InstallerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "Corvane Installer.app/Contents/MacOS");
    const fs::path pkexec = dir_ / "pkexec";
    std::ofstream(pkexec) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (dir_ / "arguments").string() << "\"\n"
                          << "exit $(cat \"" << (dir_ / "status").string() << "\" 2>/dev/null || echo 0)\n";
    fs::permissions(pkexec, fs::perms::owner_all);
    settings_.pkexec = pkexec.string();
    settings_.executableName = "installer";
  }

  std::string bundle() const { return (dir_ / "Corvane Installer.app").string(); }
  std::string recordedArguments() const {
    std::ifstream in(dir_ / "arguments");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  struct Outcome {
    bool failed;
    std::optional<InstallerError> error;
  };
  std::optional<Outcome> install(PrivilegedInstaller& installer, const std::string& path, const std::string& switches) {
    std::optional<Outcome> outcome;
    installer.installApplicationWithArgumentsCompletion(path, switches, [&](bool failed, std::optional<InstallerError> error) {
      outcome = Outcome{failed, std::move(error)};
    });
    loop_.runUntil([&] { return outcome.has_value(); });
    return outcome;
  }

  corv::testing::TempDir dir_;
  corv::InstallerSettings settings_;
  PollRunLoop loop_;
};

TEST_F(InstallerFixture, RunsTheBundlesInstallerThroughPolkitWithTheSwitches) {
  PrivilegedInstaller installer(loop_, settings_);
  bool called = false;
  installer.installApplicationWithArgumentsCompletion(bundle(), "--silent  --no-restart", [&](bool, auto) { called = true; });
  EXPECT_FALSE(called);  // returns at once; the completion comes on the main loop
  ASSERT_TRUE(loop_.runUntil([&] { return called; }));

  auto outcome = install(installer, bundle(), "--silent  --no-restart");
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->failed);
  EXPECT_FALSE(outcome->error);
  EXPECT_EQ(recordedArguments(), bundle() + "/Contents/MacOS/installer\n--silent\n--no-restart\n");
}

TEST_F(InstallerFixture, FailureStatusesComeBackWithTheirReason) {
  PrivilegedInstaller installer(loop_, settings_);
  struct Row {
    int status;
    const char* message;
  };
  const Row rows[] = {
      {126, "The administrator authorization was dismissed or refused."},
      {127, "The installer could not be authorized or started."},
      {3, "The installer ended with status 3."},
  };
  for (const auto& row : rows) {
    std::ofstream(dir_ / "status") << row.status;
    auto outcome = install(installer, bundle(), "");
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->failed);
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->status, row.status);
    EXPECT_EQ(outcome->error->message, row.message);
  }
  EXPECT_EQ(recordedArguments(), bundle() + "/Contents/MacOS/installer\n");
}

TEST_F(InstallerFixture, MissingBundleFailsAtOnceWithoutError) {
  PrivilegedInstaller installer(loop_, settings_);
  for (const std::string& path : {std::string(), (dir_ / "missing.app").string()}) {
    std::optional<Outcome> outcome;
    installer.installApplicationWithArgumentsCompletion(path, "--silent", [&](bool failed, auto error) {
      outcome = Outcome{failed, std::move(error)};
    });
    ASSERT_TRUE(outcome) << path;  // synchronously
    EXPECT_TRUE(outcome->failed);
    EXPECT_FALSE(outcome->error);
  }
  EXPECT_FALSE(fs::exists(dir_ / "arguments"));
}

TEST_F(InstallerFixture, PkexecThatCannotStartIsAFailure) {
  settings_.pkexec = (dir_ / "no-pkexec").string();
  PrivilegedInstaller installer(loop_, settings_);
  auto outcome = install(installer, bundle(), "");
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->failed);
  ASSERT_TRUE(outcome->error);
  EXPECT_EQ(outcome->error->status, -1);
}

}  // namespace
