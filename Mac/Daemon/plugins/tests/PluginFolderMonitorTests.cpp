// The folder monitor on a temporary folder with the kernel's inotify: the loop runs on a
// fake clock, so the coalescing delay passes only when the test moves the clock.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/plugins/PluginFolderMonitor.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/RunLoopUntil.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kPackage = "3c1d5e7f-9a2b-4c6d-8e0f-1a3b5c7d9e2f";

// Each callback from the monitor appends one batch to `reports_`, so its size counts the callbacks
// and each element holds the paths of one. Files written before `start()` are existing state;
// later writes are changes to be noticed.
class PluginFolderMonitorTest : public ::testing::Test {
 protected:
  // With an empty root, `folder_` would be the relative path "Plugins" and the tests would write
  // into the working directory.
  void SetUp() override { ASSERT_FALSE(root_.empty()); }
  // Members are destroyed in reverse order, so `reports_` would go before the monitor whose
  // callback appends to it; the reset ends the monitor first.
  void TearDown() override { monitor_.reset(); }
  void start() {
    monitor_ = std::make_unique<PluginFolderMonitor>(
        loop_, folder_.string(), 1s, [this](const std::vector<std::string>& paths) { reports_.push_back(paths); });
    ASSERT_TRUE(monitor_->start());
  }
  // Lets the monitor read what the kernel queued (until its delay is armed), then the delay pass.
  void settle() {
    // The kernel delivers events in real time while the fake clock stands still, so an armed timer
    // is the sign that a change was read.
    ASSERT_TRUE(corv::testing::runLoopUntil(loop_, [&] { return loop_.activeTimers() > 0; }));
    // Whatever else the kernel has queued is read before the delay ends.
    for (int i = 0; i < 5; ++i) loop_.runOnce();
    loop_.advance(1s);
  }
  // Makes the missing parent folders too, so one call can cause several kernel events.
  static void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  runloop::ManualRunLoop loop_;
  corv::testing::TempDir temporary_;
  // Initialised from `temporary_`, and `folder_` from this, so the three must stay declared in
  // this order.
  const std::filesystem::path root_ = temporary_.path();
  const std::filesystem::path folder_ = root_ / "Plugins";
  std::unique_ptr<PluginFolderMonitor> monitor_;
  std::vector<std::vector<std::string>> reports_;
};

TEST_F(PluginFolderMonitorTest, TheFolderIsMadeWhenMissingAndOnlyTheUserMayEnterIt) {
  start();
  ASSERT_TRUE(std::filesystem::is_directory(folder_));
  EXPECT_EQ(std::filesystem::status(folder_).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(PluginFolderMonitorTest, AFolderThatExistsKeepsItsModes) {
  std::filesystem::create_directories(folder_);
  // Mode 0750 differs from the 0700 given to a new folder, so a reset of the modes would show.
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                            std::filesystem::perms::group_exec);
  start();
  EXPECT_EQ(std::filesystem::status(folder_).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec);
}

TEST_F(PluginFolderMonitorTest, ANewPackageIsReportedOnceAfterTheDelay) {
  start();
  write(folder_ / kPackage / "Manifest" / "info.json", "{}");
  write(folder_ / kPackage / "Manifest" / "defaults_6b350.json", "{}");
  ASSERT_TRUE(corv::testing::runLoopUntil(loop_, [&] { return loop_.activeTimers() > 0; }));
  // 999 ms plus 1 ms is exactly the 1 s delay: nothing may come before it ends, then both files
  // give a single path.
  loop_.advance(999ms);
  EXPECT_THAT(reports_, IsEmpty());
  loop_.advance(1ms);
  EXPECT_THAT(reports_, ElementsAre(ElementsAre((folder_ / kPackage).string())));
}

TEST_F(PluginFolderMonitorTest, ChangesInsideAManifestAndDeletionsAreReported) {
  write(folder_ / kPackage / "Manifest" / "info.json", "{}");
  start();
  write(folder_ / kPackage / "Manifest" / "tools_6b350.json", "{}");
  settle();
  ASSERT_EQ(reports_.size(), 1u);
  // The deleted package is still reported by its own path, once for all that was removed in it.
  std::filesystem::remove_all(folder_ / kPackage);
  settle();
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_THAT(reports_[1], ElementsAre((folder_ / kPackage).string()));
}

TEST_F(PluginFolderMonitorTest, APackageMovedInIsWatchedAndDSStoreFilesAreNot) {
  start();
  // Staged outside `folder_`, so the package arrives by one rename with its manifest already
  // inside.
  write(root_ / "staging" / kPackage / "Manifest" / "info.json", "{}");
  std::filesystem::rename(root_ / "staging" / kPackage, folder_ / kPackage);
  write(folder_ / ".DS_Store", "x");
  settle();
  EXPECT_THAT(reports_, ElementsAre(ElementsAre((folder_ / kPackage).string())));
  write(folder_ / kPackage / "Manifest" / ".DS_Store", "x");
  write(folder_ / kPackage / ".DS_Store", "x");
  // No timer is expected here, so `settle()` would wait in vain; a fixed number of rounds reads
  // the events instead.
  for (int i = 0; i < 20; ++i) loop_.runOnce();
  loop_.advance(2s);
  EXPECT_EQ(reports_.size(), 1u);
  // A report now shows that the manifest folder is watched, so the silence before came from the
  // file's name.
  write(folder_ / kPackage / "Manifest" / "defaults.json", "{}");
  settle();
  EXPECT_EQ(reports_.size(), 2u);
}

}  // namespace
