// The owner of the other end of a loopback TCP connection, from the kernel (netlink and
// the /proc table) over real sockets, and from table fixtures; the user of a process.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Platform/ipc/KernelTcpPeerLookup.h"
#include "Platform/ipc/ProcessOwner.h"

namespace ipc {
namespace {

// The connection as the socket `fd` sees it: its own end is local, the other end remote. Addresses
// keep their network byte order, while ports are turned into host order.
TcpConnection viewOf(int fd) {
  sockaddr_in local{}, remote{};
  socklen_t length = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  // The length is both input and output, so it is set again before the second call.
  length = sizeof remote;
  ::getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &length);
  TcpConnection view;
  std::memcpy(view.localAddress.data(), &local.sin_addr, 4);
  std::memcpy(view.remoteAddress.data(), &remote.sin_addr, 4);
  view.localPort = ntohs(local.sin_port);
  view.remotePort = ntohs(remote.sin_port);
  return view;
}

// A listening socket on a free loopback port, one client connected to it, and the
// server's end of that connection.
struct LoopbackPair {
  LoopbackPair() {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which lets the kernel choose a free one; getsockname below reads back
    // which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    client = ::socket(AF_INET, SOCK_STREAM, 0);
    // The kernel completes the handshake from the listener's backlog, so connect returns before
    // accept is called and one thread can do both.
    EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    server = ::accept(listener, nullptr, nullptr);
  }
  ~LoopbackPair() {
    for (int fd : {server, client, listener}) ::close(fd);
  }
  int listener = -1, client = -1, server = -1;
};

TEST(TcpPeerLookup, KernelNamesTheUserOfTheConnectingSocket) {
  LoopbackPair pair;
  const TcpConnection ours = viewOf(pair.server);
  // Both ends describe the same connection with local and remote swapped.
  ASSERT_EQ(ours.Reversed(), viewOf(pair.client));

  KernelTcpPeerLookup lookup;
  EXPECT_EQ(lookup.PeerUid(ours), ::getuid());
  // PeerUid takes the server's view, but the two SocketOwner lookups take the view of the socket
  // whose owner is wanted, hence the reversal to the client's.
  EXPECT_EQ(lookup.SocketOwnerByProcTable(ours.Reversed()), ::getuid());
  const auto byNetlink = KernelTcpPeerLookup::SocketOwnerByNetlink(ours.Reversed());
  // Netlink may give no answer, and then only the other two lookups are checked.
  if (byNetlink) {
    EXPECT_EQ(*byNetlink, ::getuid());
  }

  // A connection that does not exist (another port) has no owner.
  TcpConnection unknown = ours;
  // Port 1, or 2 if ours is already 1, always differs from the real port: 40000 would become 1.
  unknown.localPort = static_cast<std::uint16_t>(ours.localPort == 1 ? 2 : 1);
  EXPECT_EQ(lookup.PeerUid(unknown), std::nullopt);
}

class ProcTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-proc-XXXXXX").string();
    // A fatal failure in SetUp keeps the test's body from running without its folder.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = std::filesystem::path(folder_) / name;
    // Names may contain folders, such as "77/status", so the parents are made first.
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the path is returned.
    std::ofstream(path) << text;
    return path.string();
  }
  std::string folder_;
};

TEST_F(ProcTableTest, TableLineOfTheSocketGivesItsUid) {
  // 127.0.0.1:40000 -> 127.0.0.1:10134 (0x9C40, 0x2796), as a little-endian machine writes it.
  const std::string table = Write("tcp",
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:2796 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1 1 0\n"
      "   1: 0100007F:9C40 0100007F:2796 01 00000000:00000000 00:00000000 00000000  1234        0 2 1 0\n"
      "   2: 0100007F:9C41 0100007F:2796 01 00000000:00000000 00:00000000 00000000  12x4        0 3 1 0\n");
  if constexpr (std::endian::native != std::endian::little) GTEST_SKIP() << "the fixture is a little-endian table";
  const KernelTcpPeerLookup lookup(table);
  struct Row {
    std::uint16_t localPort;
    std::optional<uid_t> owner;
  };
  // 40000 is 9C40 in the table and finds uid 1234. 40001 is 9C41, whose uid "12x4" is not a
  // number, so it has no owner. 40002 has no line at all.
  for (const Row& row : {Row{40000, 1234}, Row{40001, std::nullopt}, Row{40002, std::nullopt}}) {
    TcpConnection socket{{127, 0, 0, 1}, row.localPort, {127, 0, 0, 1}, 10134};
    EXPECT_EQ(lookup.SocketOwnerByProcTable(socket), row.owner) << row.localPort;
  }
  // A table that cannot be opened also means no owner, not an error.
  EXPECT_EQ(KernelTcpPeerLookup(folder_ + "/missing").SocketOwnerByProcTable({}), std::nullopt);
}

TEST_F(ProcTableTest, ProcessOwnerIsTheEffectiveUid) {
  // The Uid line lists the real uid first and the effective one second; they differ here, so
  // reading the wrong column would give 1000 instead of 2000.
  Write("77/status", "Name:\tsketcher\nUid:\t1000\t2000\t2000\t2000\nGid:\t1000\t1000\t1000\t1000\n");
  Write("78/status", "Name:\tbroken\nUid:\tnone\n");
  EXPECT_EQ(EffectiveUidOfProcess(77, folder_), 2000u);
  EXPECT_EQ(EffectiveUidOfProcess(78, folder_), std::nullopt);
  // Neither 79 nor 0 has a status file in this folder.
  EXPECT_EQ(EffectiveUidOfProcess(79, folder_), std::nullopt);
  EXPECT_EQ(EffectiveUidOfProcess(0, folder_), std::nullopt);
  // Without a folder argument the lookup is made on the running test process itself.
  EXPECT_EQ(EffectiveUidOfProcess(::getpid()), ::geteuid());
}

}  // namespace
}  // namespace ipc
