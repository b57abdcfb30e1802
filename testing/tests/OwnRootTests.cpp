// A program's own root, made in a child (single-threaded, as the kernel requires) as the
// test's user or root: it is root there, over a root folder of root's that no one else may
// write, the user's files are root's, the working folder and the folders of "/" are where
// they were, and "mnt" is empty.

#include "testing/netns/OwnRoot.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/TiedChild.h"

namespace {

// What the child found wrong, one bit each.
enum Wrong : int { kNotRoot = 1, kRootFolder = 2, kUsersFile = 4, kWorkingFolder = 8, kMnt = 16, kRefused = 64 };

bool emptyFolder(const char* path) {
  DIR* folder = ::opendir(path);
  if (!folder) return false;
  int entries = 0;
  while (const dirent* entry = ::readdir(folder))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++entries;
  ::closedir(folder);
  return entries == 0;
}

TEST(OwnRoot, TheUsersFilesAreRootsUnderARootFolderOfItsOwn) {
  std::string pattern = (std::filesystem::temp_directory_path() / "corv-own-root-XXXXXX").string();
  ASSERT_TRUE(::mkdtemp(pattern.data()));
  const std::filesystem::path folder = pattern;
  const std::string file = (folder / "mine").string();
  std::ofstream(file) << "the user's";
  char workingFolder[PATH_MAX];
  ASSERT_TRUE(::getcwd(workingFolder, sizeof workingFolder));
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);

  const pid_t child = corv::testing::forkTied();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeEnds[0]);
    std::string whyNot;
    int wrong = 0;
    if (!corv::testing::EnterOwnRoot(whyNot)) {
      wrong = kRefused;
      (void)!::write(pipeEnds[1], whyNot.data(), whyNot.size());
    } else {
      struct stat status {};
      if (::geteuid() != 0) wrong |= kNotRoot;
      if (::stat("/", &status) != 0 || status.st_uid != 0 || (status.st_mode & 022) != 0) wrong |= kRootFolder;
      if (::stat(file.c_str(), &status) != 0 || status.st_uid != 0) wrong |= kUsersFile;
      char now[PATH_MAX];
      if (!::getcwd(now, sizeof now) || std::strcmp(now, workingFolder) != 0) wrong |= kWorkingFolder;
      if (!emptyFolder("/mnt")) wrong |= kMnt;
    }
    ::_exit(wrong);
  }
  ::close(pipeEnds[1]);
  std::string whyNot;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) whyNot.append(buffer, got);
  ::close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(WIFEXITED(status));
  const int wrong = WEXITSTATUS(status);
  // Only a machine that lets this user make no user namespace at all keeps it out.
  if (wrong == kRefused && whyNot.rfind("unshare", 0) == 0) GTEST_SKIP() << whyNot;
  EXPECT_EQ(wrong & kRefused, 0) << whyNot;
  EXPECT_EQ(wrong & kNotRoot, 0) << "not root in its own root";
  EXPECT_EQ(wrong & kRootFolder, 0) << "\"/\" is not root's alone";
  EXPECT_EQ(wrong & kUsersFile, 0) << "the user's file is not root's";
  EXPECT_EQ(wrong & kWorkingFolder, 0) << "the working folder moved";
  EXPECT_EQ(wrong & kMnt, 0) << "\"/mnt\" is not empty";
}

}  // namespace
