#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Common/tests/TempDir.h"
#include "Platform/plist/File.h"

namespace {

// Child exit codes.
enum : int { kOldContentKept = 0, kNoNamespace = 100, kSetupFailed = 101, kLost = 102, kWrongContent = 103 };

// In a mount namespace of its own, the settings folder is a 64 KiB file system: a
// settings file that does not fit must leave the previous file as it was.
int fillTheDiskAndCheck(const std::string& folder) {
  if (unshare(CLONE_NEWNS) != 0) return kNoNamespace;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kNoNamespace;
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) return kNoNamespace;
  corv::setTraceSink([](std::string_view, int, std::string_view) {});
  QBSettingsManager::Configuration config;
  config.settingsFolder = folder;
  config.root = folder;
  config.bundleVersion = "2.0";
  {
    QBSettingsManager store(config);
    plist::Dictionary small;
    small.set("pointerSpeed", 7);
    if (!store.storePesistentDictionary(&small, store._build_full_file_path(0xB023))) return kSetupFailed;
    store.waitForPendingWrites();
    plist::Dictionary huge;
    huge.set("pointerSpeed", 8);
    huge.set("payload", plist::Data(200 * 1024, 0x5A));  // more than the file system holds
    store.storePesistentDictionary(&huge, store._build_full_file_path(0xB023));
    store.waitForPendingWrites();
  }
  auto value = plist::readPropertyListFile(std::string(folder) + "/com.corvane.manager.setting.b023.plist");
  if (!value.ok() || !value->isDict()) return kLost;
  return value->asDict()->getInteger("pointerSpeed") == 7 ? kOldContentKept : kWrongContent;
}

TEST(SettingsDiskFull, FailedWriteKeepsTheOldFile) {
  corv::testing::TempDir dir;
  pid_t pid = fork();
  if (pid == 0) _exit(fillTheDiskAndCheck(dir.path().string()));
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "this machine cannot give the test a mount namespace";
  EXPECT_EQ(WEXITSTATUS(status), kOldContentKept);
}

}  // namespace
