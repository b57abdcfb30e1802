#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Common/tests/TempDir.h"
#include "Platform/plist/File.h"
#include "testing/netns/OwnNamespaces.h"
#include "testing/TiedChild.h"

namespace {

// Child exit codes.
enum : int { kOldContentKept = 0, kNoNamespace = 100, kSetupFailed = 101, kLost = 102, kWrongContent = 103 };

// In a mount namespace of its own (in a user namespace of its own where this user may not
// make one alone), the settings folder is a 64 KiB file system: a settings file that does
// not fit must leave the previous file as it was. The machine's refusal goes to `refusal`.
int fillTheDiskAndCheck(const std::string& folder, int refusal) {
  const auto refused = [refusal](int error) {
    (void)!write(refusal, &error, sizeof error);
    return kNoNamespace;
  };
  if (int error = corv::testing::UnshareForThisUser(CLONE_NEWNS)) return refused(error);
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return refused(errno);
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) return refused(errno);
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
  int refusal[2];
  ASSERT_EQ(pipe2(refusal, O_CLOEXEC), 0);
  pid_t pid = corv::testing::forkTied();
  if (pid == 0) _exit(fillTheDiskAndCheck(dir.path().string(), refusal[1]));
  close(refusal[1]);
  int error = 0;
  const bool refused = read(refusal[0], &error, sizeof error) == sizeof error;
  close(refusal[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (refused)
    GTEST_SKIP() << "this machine lets this user make no small file system of the test's own in a mount namespace, "
                    "neither alone nor in a user namespace of its own: "
                 << std::strerror(error);
  EXPECT_EQ(WEXITSTATUS(status), kOldContentKept);
}

}  // namespace
