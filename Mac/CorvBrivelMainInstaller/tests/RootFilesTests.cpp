/*
 * Calls writeRootFile on throwaway roots and checks what is on disk afterwards: contents, modes,
 * leftovers, and that nothing outside the root was touched. Each test prepares the folders, links
 * or files that the write will meet, then writes a short text through the bytes helper. One test
 * kills a child process in the middle of a write to show that the old file survives.
 */
#include "Mac/CorvBrivelMainInstaller/RootFiles.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Mac/CorvBrivelMainInstaller/tests/SetupFixtures.h"
#include "testing/TiedChild.h"

namespace setup {
namespace {

using testing::modeOf;
using testing::readText;
using testing::TempRoot;
using testing::writeText;

// The span only points into the text. A temporary string passed in the same call expression lives
// until writeRootFile returns, but a span kept longer would dangle.
std::span<const std::uint8_t> bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(RootFiles, MakesFoldersAndFileWithTheirModes) {
  TempRoot root;
  RootFile file{root.path(), "var/lib/corvane/shared/made-up.plist", 0755, 0644};
  ASSERT_TRUE(writeRootFile(file, bytes("first")));
  EXPECT_EQ(readText(root / "var/lib/corvane/shared/made-up.plist"), "first");
  EXPECT_EQ(modeOf(root / "var/lib/corvane/shared/made-up.plist"), 0644u);
  EXPECT_EQ(modeOf(root / "var/lib/corvane/shared"), 0755u);

  // The second write meets existing folders and an existing file, and has to replace the contents
  // whole.
  ASSERT_TRUE(writeRootFile(file, bytes("second")));
  EXPECT_EQ(readText(root / "var/lib/corvane/shared/made-up.plist"), "second");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "var/lib/corvane/shared"),
                          std::filesystem::directory_iterator()),
            1) << "no temporary file is left behind";
}

TEST(RootFiles, AWorldWritableFolderLeftByAnOlderInstallationIsClosed) {
  TempRoot root;
  // The mode is set by a separate chmod because create_directories is subject to the umask, which
  // would usually remove the write bit for others.
  std::filesystem::create_directories(root / "var/lib/corvane/shared");
  ::chmod((root / "var/lib/corvane/shared").c_str(), 0777);
  ASSERT_TRUE(writeRootFile({root.path(), "var/lib/corvane/shared/made-up.plist"}, bytes("x")));
  EXPECT_EQ(modeOf(root / "var/lib/corvane/shared"), 0755u);
}

// Each row plants one obstacle on the path, at a parent, at the folder or at the file itself. The
// write must fail, and it must not have followed a link on the way to that failure.
TEST(RootFiles, RefusesLinksAndNonFoldersInTheWay) {
  struct Case {
    const char* name;
    std::function<void(const TempRoot& root, const std::filesystem::path& elsewhere)> plant;
  } cases[] = {
      {"link at the folder",
       [](const TempRoot& root, const std::filesystem::path& elsewhere) {
         std::filesystem::create_directories(root / "var/lib/corvane");
         std::filesystem::create_directory_symlink(elsewhere, root / "var/lib/corvane/shared");
       }},
      {"link at a parent folder",
       [](const TempRoot& root, const std::filesystem::path& elsewhere) {
         std::filesystem::create_directories(root / "var/lib");
         std::filesystem::create_directories(elsewhere / "shared");
         std::filesystem::create_directory_symlink(elsewhere, root / "var/lib/corvane");
       }},
      {"file at the folder",
       [](const TempRoot& root, const std::filesystem::path&) { writeText(root / "var/lib/corvane/shared", "plain"); }},
      {"link at the file",
       [](const TempRoot& root, const std::filesystem::path& elsewhere) {
         std::filesystem::create_directories(root / "var/lib/corvane/shared");
         writeText(elsewhere / "victim", "victim's");
         std::filesystem::create_symlink(elsewhere / "victim", root / "var/lib/corvane/shared/made-up.plist");
       }},
      {"folder at the file",
       [](const TempRoot& root, const std::filesystem::path&) {
         std::filesystem::create_directories(root / "var/lib/corvane/shared/made-up.plist");
       }},
  };
  for (const Case& c : cases) {
    TempRoot root;
    // Stands for a place outside the root that a planted link leads to.
    TempRoot elsewhere;
    c.plant(root, elsewhere.path());
    auto written = writeRootFile({root.path(), "var/lib/corvane/shared/made-up.plist"}, bytes("planted?"));
    EXPECT_FALSE(written) << c.name;
    for (auto& entry : std::filesystem::recursive_directory_iterator(elsewhere.path())) {
      if (entry.is_regular_file()) {
        EXPECT_NE(readText(entry.path()), "planted?") << c.name;
      }
    }
    // mkdtemp creates the folder as 0700, so 0755 here would mean that the folder mode was applied
    // through the link.
    EXPECT_NE(modeOf(elsewhere.path()), 0755u) << c.name << ": the link's target keeps its mode";
  }
}

TEST(RootFiles, AWriteKilledBeforeItsRenameLeavesTheOldFile) {
  TempRoot root;
  RootFile file{root.path(), "etc/corvane/managed/made-up.plist"};
  ASSERT_TRUE(writeRootFile(file, bytes("old contents")));

  // SIGKILL cannot be caught and runs no cleanup, so the interrupted write needs a process of its
  // own.
  pid_t child = corv::testing::forkTied();
  ASSERT_GE(child, 0);
  if (child == 0) {
    (void)writeRootFile(file, bytes("new contents"), [] { ::raise(SIGKILL); });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Proves that the hook before the rename was reached: a child whose write ran to its end would
  // exit normally with 0.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(readText(root / "etc/corvane/managed/made-up.plist"), "old contents");

  // The next write is not hindered by the one cut short.
  ASSERT_TRUE(writeRootFile(file, bytes("new contents")));
  EXPECT_EQ(readText(root / "etc/corvane/managed/made-up.plist"), "new contents");
}

TEST(RootFiles, RefusesPathsThatClimbOut) {
  TempRoot root;
  // The path starts inside etc but resolves to the root's parent, so for a root /tmp/a the file
  // would be /tmp/escaped.plist.
  EXPECT_FALSE(writeRootFile({root.path(), "etc/../../escaped.plist"}, bytes("x")));
  EXPECT_FALSE(std::filesystem::exists(root.path().parent_path() / "escaped.plist"));
}

}  // namespace
}  // namespace setup
