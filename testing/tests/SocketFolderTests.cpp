#include "testing/SocketFolder.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A listening socket at `path`: the address holds it.
bool canListenAt(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() > corv::testing::kLongestSocketPath) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  return bound;
}

// Whatever TMPDIR is, a socket of the longest name fits the folder; the folder lies under
// TMPDIR while that is short enough.
TEST(SocketFolder, FitsTheLongestNameWhereverTmpdirLies) {
  // A short folder, and one below it too long for any socket.
  std::string shortFolder = "/tmp/corv-sf-XXXXXX";
  ASSERT_TRUE(::mkdtemp(shortFolder.data()));
  const fs::path longFolder = fs::path(shortFolder) / std::string(100, 'd');
  fs::create_directories(longFolder);
  struct Case {
    const char* what;
    fs::path tmpdir;
    bool underTmpdir;
  } cases[] = {
      {"a short TMPDIR", shortFolder, true},
      {"a TMPDIR too long for any socket", longFolder, false},
  };
  const std::string name(60, 's');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
    const fs::path folder = corv::testing::makeSocketFolder("corv-sockets", name.size());
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.parent_path() == c.tmpdir, c.underTmpdir) << folder;
    EXPECT_TRUE(canListenAt((folder / name).string())) << folder;
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::remove_all(folder);
  }
  ::unsetenv("TMPDIR");
  fs::remove_all(shortFolder);
}

TEST(SocketFolder, GoesWithWhatItHoldsWhenTheTestEnds) {
  fs::path kept;
  {
    corv::testing::SocketFolder folder("corv-sockets");
    ASSERT_FALSE(folder.path().empty());
    kept = folder.path();
    fs::create_directories(folder / "driver");
    EXPECT_TRUE(canListenAt((folder / "driver" / "host.sock").string()));
  }
  EXPECT_FALSE(fs::exists(kept));
}

}  // namespace
