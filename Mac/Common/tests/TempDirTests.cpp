#include "Mac/Common/tests/TempDir.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A test's HOME holds the sockets of the programs it runs (a device folder in it): one of
// the longest name the folder leaves room for can listen there whatever TMPDIR is, and
// the folder lies under TMPDIR while that is short enough.
TEST(TempDir, LeavesRoomForASocketInAFolderOfItsOwnWhereverTmpdirLies) {
  std::string shortFolder = "/tmp/corv-td-XXXXXX";
  ASSERT_TRUE(::mkdtemp(shortFolder.data()));
  const fs::path longFolder = fs::path(shortFolder) / std::string(90, 'd');
  fs::create_directories(longFolder);
  struct Case {
    const char* what;
    fs::path tmpdir;
    bool underTmpdir;
  } const cases[] = {
      {"a short TMPDIR", shortFolder, true},
      {"a TMPDIR that leaves no room for a socket", longFolder, false},
  };
  // A device folder in the HOME, and a socket name that fills what is left.
  const std::string name = "hid/" + std::string(corv::testing::TempDir::kRoomForSockets - 5, 's');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
    fs::path kept;
    {
      corv::testing::TempDir home;
      ASSERT_FALSE(home.path().empty());
      kept = home.path();
      EXPECT_EQ(home.path().parent_path() == c.tmpdir, c.underTmpdir) << home.path();
      fs::create_directories(home / "hid");
      const std::string path = (home / name).string();
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof address.sun_path) << path;
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      ASSERT_GE(fd, 0);
      EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
      ::close(fd);
    }
    EXPECT_FALSE(fs::exists(kept)) << "the folder goes with the test";
  }
  ::unsetenv("TMPDIR");
  fs::remove_all(shortFolder);
}

}  // namespace
