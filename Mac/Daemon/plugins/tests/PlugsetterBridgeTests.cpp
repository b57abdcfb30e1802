// The installer's bridge on a fake installer started through a fake elevation program:
// the command line each receives, the result lines that count, and the failed results of
// the plug-ins an installer left without one.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/plugins/PlugsetterBridge.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "generated/CorvTreePaths.h"
#include "testing/RunLoopUntil.h"

namespace {

using ::testing::ElementsAre;

constexpr const char* kName = "com.corvane.manager.brivel.plugin_install_notification";
constexpr const char* kFirst = "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a001";
constexpr const char* kSecond = "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a002";
const std::string kScripts = CORV_SOURCE_DIR "/Mac/Daemon/plugins/tests/";

// One call of the bridge's result callback, kept in order of arrival.
struct Result {
  std::string name;
  plist::Dictionary userInfo;
};

// The fake scripts are steered through environment variables: two name the files where they record
// their arguments, and the mode is cleared so that a test starts from the default behaviour.
class PlugsetterBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.empty());
    ::setenv("FAKE_PLUGSETTER_ARGS", (folder_ / "plugsetter-args").c_str(), 1);
    ::setenv("FAKE_ELEVATION_ARGS", (folder_ / "elevation-args").c_str(), 1);
    ::unsetenv("FAKE_PLUGSETTER_MODE");
  }
  void TearDown() override {
    // The callbacks capture this fixture and append to results_ and log_, which are declared after
    // bridge_ and so would be destroyed before it. Resetting here ends the bridge while both still
    // exist.
    bridge_.reset();
    ::unsetenv("FAKE_PLUGSETTER_ARGS");
    ::unsetenv("FAKE_ELEVATION_ARGS");
    ::unsetenv("FAKE_PLUGSETTER_MODE");
  }

  // Each call replaces the previous bridge, so a returned reference is valid only until the next
  // call. The programs are the elevation first, then the installer it starts.
  PlugsetterBridge& bridge(PlugsetterBridge::Programs programs = {kScripts + "fake_elevation.sh",
                                                                  kScripts + "fake_plugsetter.sh"}) {
    bridge_ = std::make_unique<PlugsetterBridge>(
        loop_, programs, [this](const std::string& name, const plist::Dictionary& info) {
          results_.push_back({name, info});
        },
        [this](int, const std::string& line) { log_.push_back(line); });
    return *bridge_;
  }
  // Runs until the installer has ended and every result is in.
  bool finish() {
    // The results arrive through loop_, so nothing is delivered until a test runs it here.
    return corv::testing::runLoopUntil(loop_, [&] { return bridge_->runningInstallations() == 0; });
  }
  // A file that was never written reads as no lines, so a script that did not run shows up as a
  // mismatch in the expected arguments.
  std::vector<std::string> lines(const char* file) const {
    std::ifstream in(folder_ / file);
    std::vector<std::string> read;
    for (std::string line; std::getline(in, line);) read.push_back(line);
    return read;
  }
  // Returns every result for the plug-in, not just the first, so a duplicate would appear as {0,
  // 0} and fail a comparison with {0}. The default 99 keeps a missing result from passing as the
  // success value 0.
  std::vector<std::int64_t> resultsOf(const std::string& guid) const {
    std::vector<std::int64_t> found;
    for (const Result& r : results_)
      if (r.userInfo.getString("PlugInGuid") == guid) found.push_back(r.userInfo.getInteger("PlugsetterResult", 99));
    return found;
  }

  runloop::ManualRunLoop loop_;
  corv::testing::TempDir temporary_;
  const std::filesystem::path folder_ = temporary_.path();
  std::unique_ptr<PlugsetterBridge> bridge_;
  std::vector<Result> results_;
  std::vector<std::string> log_;
};

TEST_F(PlugsetterBridgeTest, TheElevationRunsTheInstallerWithOneInstallPerPluginTheModelAndTheName) {
  bridge().install({kFirst, kSecond}, 0x6B350, kName);
  ASSERT_TRUE(finish());
  // The elevation receives the installer's path as its first argument and the installer's own
  // arguments after it; the installer then sees the same list without that path. The model number
  // is passed as lower-case hex text.
  EXPECT_THAT(lines("elevation-args"),
              ElementsAre(kScripts + "fake_plugsetter.sh", "--install", kFirst, "--install", kSecond, "--modelId",
                          "0x6b350", "--notificationName", kName));
  EXPECT_THAT(lines("plugsetter-args"), ElementsAre("--install", kFirst, "--install", kSecond, "--modelId", "0x6b350",
                                                    "--notificationName", kName));
}

TEST_F(PlugsetterBridgeTest, EachPluginGetsTheUserInfoOfItsLine) {
  bridge().install({kFirst, kSecond}, 0x6B350, kName);
  ASSERT_TRUE(finish());
  ASSERT_EQ(results_.size(), 2u);
  for (const Result& r : results_) {
    EXPECT_EQ(r.name, kName);
    EXPECT_EQ(r.userInfo.getInteger("PlugsetterResult", 99), 0);
    EXPECT_EQ(r.userInfo.getInteger("modelId"), 0x6B350);
  }
  // The results come in the order in which the plug-ins were requested.
  EXPECT_EQ(results_[0].userInfo.getString("PlugInGuid"), kFirst);
  EXPECT_EQ(results_[1].userInfo.getString("PlugInGuid"), kSecond);
}

// Lines under another name, for a plug-in not asked for, or too long count for nothing;
// a plug-in without a counted line fails when the installer ends, however it ends.
TEST_F(PlugsetterBridgeTest, LinesThatAnswerNoAskedPluginAreDroppedAndTheRunFailsAtItsEnd) {
  // The value -1 stands for a plug-in left without a counted line, which is distinct from the 1
  // expected for "fail". In "first-dies" the first plug-in keeps its 0 although the run broke off,
  // and only the second is failed.
  const struct {
    const char* mode;
    std::vector<std::int64_t> first, second;
  } cases[] = {
      {"foreign", {0}, {0}},  // the good lines after them still count, once
      {"long", {-1}, {-1}},
      {"first-dies", {0}, {-1}},
      {"silent", {-1}, {-1}},
      {"crash", {-1}, {-1}},
      {"fail", {1}, {1}},
  };
  for (const auto& c : cases) {
    // All modes share one fixture, so without this the second round would find four results
    // instead of two.
    results_.clear();
    ::setenv("FAKE_PLUGSETTER_MODE", c.mode, 1);
    bridge().install({kFirst, kSecond}, 0x6B350, kName);
    ASSERT_TRUE(finish()) << c.mode;
    EXPECT_EQ(resultsOf(kFirst), c.first) << c.mode;
    EXPECT_EQ(resultsOf(kSecond), c.second) << c.mode;
    // Together with the two checks per GUID, the total proves that no result was delivered for
    // some other plug-in.
    EXPECT_EQ(results_.size(), 2u) << c.mode;
    for (const Result& r : results_) {
      EXPECT_EQ(r.name, kName) << c.mode;
      EXPECT_EQ(r.userInfo.getInteger("modelId"), 0x6B350) << c.mode;
    }
  }
}

TEST_F(PlugsetterBridgeTest, AnInstallerThatCannotStartFailsEveryPluginLater) {
  // The elevation program does not exist, so no installer can print a line and both failures must
  // come from the bridge itself.
  bridge({kScripts + "no-such-elevation", kScripts + "fake_plugsetter.sh"}).install({kFirst, kSecond}, 0x2B02D, kName);
  EXPECT_TRUE(results_.empty());  // never inside the call
  ASSERT_TRUE(finish());
  EXPECT_EQ(resultsOf(kFirst), std::vector<std::int64_t>{-1});
  EXPECT_EQ(resultsOf(kSecond), std::vector<std::int64_t>{-1});
  // A failure the bridge makes up still carries the model of the request.
  EXPECT_EQ(results_.front().userInfo.getInteger("modelId"), 0x2B02D);
}

TEST_F(PlugsetterBridgeTest, ResultsOfARestoreComeUnderItsName) {
  // The name belongs to the single install call: results come under the name passed there, not
  // under one fixed for the bridge.
  const std::string restore = std::string(kName) + ".import";
  bridge().install({kFirst}, 0x6B350, restore);
  ASSERT_TRUE(finish());
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(results_[0].name, restore);
  EXPECT_EQ(results_[0].userInfo.getInteger("PlugsetterResult", 99), 0);
}

}  // namespace
