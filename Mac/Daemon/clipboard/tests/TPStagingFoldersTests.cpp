// The private staging folders: only UUID pasteboard ids are staged, nothing appears
// outside the process's folder, every folder is 0700, and folders go when they are
// removed, with the object, and for agent processes that have ended.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "Mac/Daemon/clipboard/TPStagingFolders.h"
#include "Mac/Daemon/clipboard/tests/TemporaryFolder.h"
#include "testing/TiedChild.h"

namespace tp {
namespace {

namespace fs = std::filesystem;

std::set<fs::path> everythingBelow(const fs::path& root) {
  std::set<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) found.insert(entry.path());
  return found;
}

unsigned modeOf(const fs::path& path) {
  struct stat st{};
  lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// The id of a process that has ended and been reaped.
pid_t endedProcess() {
  const pid_t child = corv::testing::forkTied();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

class TPStagingFoldersTest : public testing::TemporaryFolderTest {};

TEST_F(TPStagingFoldersTest, OnlyAUuidIdIsStagedInsideTheProcessFolder) {
  const std::string base = (dir / "corvane/clipboard").string();
  TPStagingFolders staging(base);
  const std::string valid = "5E0C6C7A-1111-4A4A-9B9B-0123456789AB";
  for (const std::string id : {"../x", "a/b", "", "5E0C6C7A-1111-4A4A-9B9B-0123456789ABC", "..", "/etc"})
    EXPECT_EQ(staging.folderForPasteboardId(id), std::nullopt) << id;
  const auto folder = staging.folderForPasteboardId(valid);
  ASSERT_TRUE(folder);
  EXPECT_EQ(fs::path(*folder), fs::path(staging.processFolder()) / valid);
  // Nothing but the base, the process folder and the one pasteboard folder.
  EXPECT_EQ(everythingBelow(dir), (std::set<fs::path>{dir / "corvane", base, staging.processFolder(), *folder}));
  for (const fs::path& made : {fs::path(base), fs::path(staging.processFolder()), fs::path(*folder)})
    EXPECT_EQ(modeOf(made), 0700u) << made;

  const auto fresh = staging.freshFolder();
  ASSERT_TRUE(fresh);
  EXPECT_EQ(modeOf(*fresh), 0700u);
  staging.remove(*folder);
  EXPECT_FALSE(fs::exists(*folder));
  // Only folders of this process's own are removed.
  fs::create_directories(dir / "other");
  staging.remove((dir / "other").string());
  staging.remove(staging.processFolder() + "/../../..");
  EXPECT_TRUE(fs::exists(dir / "other"));
  EXPECT_TRUE(fs::exists(*fresh));
}

TEST_F(TPStagingFoldersTest, ProcessFolderGoesWithTheStagingAndEndedProcessesFoldersAtStart) {
  const std::string base = (dir / "clipboard").string();
  const pid_t ended = endedProcess();
  const fs::path leftOver = fs::path(base) / std::to_string(ended);
  const fs::path running = fs::path(base) / std::to_string(getppid());
  fs::create_directories(leftOver / "5E0C6C7A-1111-4A4A-9B9B-0123456789AB");
  fs::create_directories(running);
  std::string processFolder;
  {
    TPStagingFolders staging(base);
    ASSERT_TRUE(staging.folderForPasteboardId("5E0C6C7A-1111-4A4A-9B9B-0123456789AB"));
    processFolder = staging.processFolder();
    EXPECT_FALSE(fs::exists(leftOver));
    EXPECT_TRUE(fs::exists(running));  // a process that still runs keeps its folder
    EXPECT_TRUE(fs::exists(processFolder));
  }
  EXPECT_FALSE(fs::exists(processFolder));
  EXPECT_TRUE(fs::exists(running));
}

TEST_F(TPStagingFoldersTest, ALinkOrAWideFolderInTheWayIsRefusedOrMadePrivate) {
  // The process folder planted as a link elsewhere: nothing is staged through it.
  const std::string base = (dir / "clipboard").string();
  fs::create_directories(base);
  fs::create_directories(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", fs::path(base) / std::to_string(getpid()));
  {
    TPStagingFolders staging(base);
    EXPECT_EQ(staging.folderForPasteboardId("5E0C6C7A-1111-4A4A-9B9B-0123456789AB"), std::nullopt);
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
  }
  EXPECT_TRUE(fs::exists(dir / "elsewhere"));
  fs::remove(fs::path(base) / std::to_string(getpid()));

  // A folder of this user's that others can read is made private.
  chmod(base.c_str(), 0755);
  TPStagingFolders staging(base);
  ASSERT_TRUE(staging.folderForPasteboardId("5E0C6C7A-1111-4A4A-9B9B-0123456789AB"));
  EXPECT_EQ(modeOf(base), 0700u);
}

}  // namespace
}  // namespace tp
