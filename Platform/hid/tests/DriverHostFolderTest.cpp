// Which of the driver host's sockets the agent trusts: in a folder of root or of the host's
// user that nobody else may write, a socket of root or of that user named for the hid id.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "Platform/hid/DriverHostFolder.h"
#include "testing/SocketFolder.h"

namespace hid {
namespace {

// Neither id is 0, so root, the host's user and a third user stay distinct in the cases. The ids
// are used as plain numbers, and chown needs no account to exist for them.
constexpr uid_t kHostUid = 65534;
constexpr uid_t kOtherUid = 1000;
constexpr const char* kHidId = "0005:2B89:B00D.0001";

// A socket file at `path` (bound, then its descriptor closed: the file stays).
bool makeSocketFile(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  // bind() creates the file, and closing the descriptor does not remove it. Nothing listens on it
  // afterwards, which is enough because the test looks at names, owners and modes.
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

// One arrangement of owners and folder mode, with the verdict expected for it. An empty hostUid
// means that no such user exists, which leaves root as the sole accepted owner.
struct Case {
  const char* what;
  uid_t folderOwner;
  mode_t folderMode;
  uid_t socketOwner;
  std::optional<uid_t> hostUid;
  bool trusted;
};

TEST(DriverHostFolderTest, TrustsOnlyRootAndTheHostsUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "the owners are set with chown, which needs root";
  // Rows are best read in pairs. The last has the same owners and mode as the second, and only the
  // missing host user turns the result. Modes 0775 and 0757 each add a single write bit, for the
  // group and for others.
  const Case cases[] = {
      {"root's folder and socket", 0, 0755, 0, kHostUid, true},
      {"the host user's folder and socket", kHostUid, 0755, kHostUid, kHostUid, true},
      {"root's folder, the host user's socket", 0, 0755, kHostUid, kHostUid, true},
      {"another user's socket", 0, 0755, kOtherUid, kHostUid, false},
      {"another user's folder", kOtherUid, 0755, 0, kHostUid, false},
      {"a group-writable folder", 0, 0775, 0, kHostUid, false},
      {"a folder anyone may write", kHostUid, 0757, kHostUid, kHostUid, false},
      {"no host user on the system: root only", kHostUid, 0755, kHostUid, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string("CorvaneQBBTHIDDriver_LegacyTouchMouseB.") + kHidId + ".sock";
    const std::string folder = corv::testing::makeSocketFolder("corv-driver-folder", name.size()).string();
    ASSERT_FALSE(folder.empty());
    const std::string socket = folder + "/" + name;
    ASSERT_TRUE(makeSocketFile(socket));
    ASSERT_EQ(::lchown(socket.c_str(), c.socketOwner, 0), 0);
    ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, 0), 0);
    // chmod sets the mode exactly, whereas a mode given at creation would be cut by the umask and
    // could lose the write bits under test.
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    const auto found = findDriverSocket(folder, kHidId, c.hostUid);
    EXPECT_EQ(found.has_value(), c.trusted);
    if (found) {
      EXPECT_EQ(*found, socket);
    }
    // The folder holds a socket for .0001 only, so asking for .0002 must find nothing even where
    // the folder is trusted.
    EXPECT_FALSE(findDriverSocket(folder, "0005:2B89:B00D.0002", c.hostUid)) << "another device";
    std::filesystem::remove_all(folder);
  }
}

// A missing folder gives no socket, and the reason text must still be filled so that a caller has
// something to report.
TEST(DriverHostFolderTest, NoFolderNoSocket) {
  EXPECT_FALSE(findDriverSocket("/nonexistent/corvane/driver", kHidId, kHostUid));
  EXPECT_FALSE(untrustedDriverFolderReason("/nonexistent/corvane/driver", kHostUid).empty());
}

}  // namespace
}  // namespace hid
