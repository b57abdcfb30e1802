#include "Mac/Driver/SocketEventService.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "CorvBrivelDriver/host/DriverHostMessages.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/RunLoopUntil.h"
#include "testing/SocketFolder.h"
#include "testing/TiedChild.h"

namespace driverclient {
namespace {

int listenAt(const std::string& path) {
  if (path.size() > corv::testing::kLongestSocketPath) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void sendMessage(int fd, const driverhost::Message& message) {
  const auto packet = driverhost::encode(message);
  ::send(fd, packet->data(), packet->size(), MSG_NOSIGNAL);
}

std::optional<driverhost::Call> receiveCall(int fd) {
  uint8_t buffer[512];
  const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
  if (n <= 0) return std::nullopt;
  auto message = driverhost::decode(std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
  if (!message || !std::holds_alternative<driverhost::Call>(*message)) return std::nullopt;
  return std::get<driverhost::Call>(*message);
}

// The host's side of a test on a thread of its own, ended however the test leaves: a failed
// assertion fails the test and no more (the listener is shut, which wakes an accept that
// nobody will answer, and the thread is joined).
class HostThread {
 public:
  template <class Body>
  HostThread(int listener, Body body) : listener_(listener), thread_(std::move(body)) {}
  ~HostThread() {
    if (!thread_.joinable()) return;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
  }
  HostThread(const HostThread&) = delete;
  HostThread& operator=(const HostThread&) = delete;
  void join() { thread_.join(); }

 private:
  int listener_;
  std::thread thread_;
};

// The driver folder is the test's own, made by its user, who stands for the driver host's
// user (as in simulated mode); for root that is root's folder.
struct SocketFixture : ::testing::Test {
  std::string folder;
  std::string path;
  SocketEventService::Options hostIsThisUser;
  void SetUp() override {
    const std::string name = driverhost::socketName("CorvaneQBBTHIDDriver_LegacyMouseB", "0005:2B89:B010.0001");
    folder = corv::testing::makeSocketFolder("corv-driver", name.size()).string();
    ASSERT_FALSE(folder.empty()) << "no folder for the driver's socket";
    ::chmod(folder.c_str(), 0755);
    path = folder + "/" + name;
    hostIsThisUser.driverHostUid = ::geteuid();
  }
  void TearDown() override {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

TEST_F(SocketFixture, CallsGetTheirRepliesAndRecordsReachTheLoop) {
  const int listener = listenAt(path);
  ASSERT_GE(listener, 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  std::vector<driverhost::Call> seen;
  HostThread host(listener, [&] {
    const int fd = ::accept(listener, nullptr, nullptr);
    while (auto call = receiveCall(fd)) {
      seen.push_back(*call);
      if (call->selector == kSelectorGetEvent) {
        sendMessage(fd, driverhost::Reply{call->sequence, 0, {}});
        sendMessage(fd, driverhost::RecordMessage{makeRecord(kRecordBatteryLevel, 1, std::vector<uint8_t>{55})});
        const uint8_t shortPacket[] = {3, 1, 0};
        ::send(fd, shortPacket, sizeof shortPacket, MSG_NOSIGNAL);
        sendMessage(fd, driverhost::Reply{999, 0, {}});  // answers no call
        sendMessage(fd, driverhost::RecordMessage{makeRecord(kRecordCapsLock, 2, std::vector<uint8_t>{1})});
      } else {
        sendMessage(fd, driverhost::Reply{call->sequence, 0, {call->selector == kSelectorVersion ? 2u : 0u}});
      }
      if (call->selector == kSelectorClose) break;
    }
    ::close(fd);
  });
  runloop::ManualRunLoop loop;
  SocketEventService service(loop, path, "CorvaneQBBTHIDDriver_LegacyMouseB", hostIsThisUser);
  auto connection = service.open();
  ASSERT_TRUE(connection);
  // The call returns at once; its answer is handled on the loop when it comes.
  std::optional<std::pair<int, std::vector<uint64_t>>> version;
  connection->sendScalar(kSelectorVersion, {}, 1, [&](int result, std::span<const uint64_t> out) {
    version.emplace(result, std::vector<uint64_t>(out.begin(), out.end()));
  });
  EXPECT_FALSE(version.has_value());
  ASSERT_TRUE(corv::testing::runLoopUntil(loop, [&] { return version.has_value(); }));
  EXPECT_EQ(version->first, kSuccess);
  EXPECT_EQ(version->second, std::vector<uint64_t>{2});
  std::vector<uint32_t> types;
  std::optional<int> ended;
  EXPECT_EQ(connection->callAsync(kSelectorGetEvent, [&](int result, std::span<const uint64_t> scalars) {
    if (result != kSuccess) {
      ended = result;
      return;
    }
    types.push_back(recordType(recordFromScalars(scalars.first<kRecordScalars>())));
  }), kSuccess);
  ASSERT_TRUE(corv::testing::runLoopUntil(loop, [&] { return types.size() == 2; }));
  EXPECT_EQ(types, (std::vector<uint32_t>{kRecordBatteryLevel, kRecordCapsLock}));
  // A call that wants outputs must wait for them: only sendScalar has them.
  std::vector<uint64_t> out;
  EXPECT_EQ(connection->callScalar(kSelectorVersion, {}, &out, 1), kErrorUnsupported);
  const uint64_t one[] = {1};
  EXPECT_EQ(connection->callScalar(kSelectorClose, one), kSuccess);
  host.join();
  // The host hung up after the close: the record call ends, once, after its records.
  ASSERT_TRUE(corv::testing::runLoopUntil(loop, [&] { return ended.has_value(); }));
  EXPECT_EQ(*ended, kErrorNoDevice);
  EXPECT_EQ(types.size(), 2u);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].scalars, std::vector<uint64_t>{1});
  connection->close();
  ::close(listener);
}

// A host that takes calls and never answers: nothing waits for it; each call fails after
// the reply time-out on the loop's clock, and the calls still waiting fail when it goes.
TEST_F(SocketFixture, AnUnansweredCallFailsAfterTheReplyTimeoutAndWhenTheHostGoes) {
  const int listener = listenAt(path);
  ASSERT_GE(listener, 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  int hostFd = -1;
  HostThread host(listener, [&] { hostFd = ::accept(listener, nullptr, nullptr); });
  runloop::ManualRunLoop loop;
  SocketEventService service(loop, path, "CorvaneQBBTHIDDriver_LegacyMouseB", hostIsThisUser);
  auto connection = service.open();
  ASSERT_TRUE(connection);
  host.join();
  std::vector<int> results;
  const auto record = [&](int result, std::span<const uint64_t>) { results.push_back(result); };
  connection->sendScalar(kSelectorVersion, {}, 1, record);
  loop.advance(SocketEventService::Options{}.replyTimeout - std::chrono::milliseconds(1));
  EXPECT_TRUE(results.empty());
  loop.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(results, std::vector<int>{kErrorGeneral});

  connection->sendScalar(kSelectorVersion, {}, 1, record);
  ::close(hostFd);
  ASSERT_TRUE(corv::testing::runLoopUntil(loop, [&] { return results.size() == 2; }));
  EXPECT_EQ(results.back(), kErrorNoDevice);
  connection->close();
  ::close(listener);
}

TEST_F(SocketFixture, APeerOfAnotherUserIsRefused) {
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = corv::testing::forkTied();
  if (child == 0) {
    ::close(ready[0]);
    ::close(done[1]);
    const int fd = listenAt(path);
    // Listening after becoming another user makes the socket's credentials that user's;
    // only root may become one (the refusal's errno goes to the test).
    if (fd < 0) _exit(1);
    if (::setuid(65534) != 0) {
      const char refused[2] = {2, static_cast<char>(errno)};
      (void)!::write(ready[1], refused, sizeof refused);
      _exit(0);
    }
    if (::listen(fd, 1) != 0) _exit(1);
    const char listening[2] = {1, 0};
    if (::write(ready[1], listening, sizeof listening) != sizeof listening) _exit(1);
    char c = 0;
    if (::read(done[0], &c, 1) < 0) _exit(1);
    _exit(0);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char answer[2] = {};
  ASSERT_EQ(::read(ready[0], answer, sizeof answer), 2);
  if (answer[0] == 2) {
    ::close(ready[0]);
    ::close(done[1]);
    ::waitpid(child, nullptr, 0);
    GTEST_SKIP() << "this user may not become another user to listen as one (setuid: " << std::strerror(answer[1])
                 << "), which only root may";
  }
  runloop::ManualRunLoop loop;
  SocketEventService service(loop, path, "CorvaneQBBTHIDDriver_LegacyMouseB", hostIsThisUser);
  EXPECT_FALSE(service.open());
  SocketEventService::Options hostUser;
  hostUser.driverHostUid = 65534;
  EXPECT_TRUE(SocketEventService(loop, path, "x", hostUser).open());
  ::close(ready[0]);
  ::close(done[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(SocketFixture, AFolderOthersMayWriteIsNotTrusted) {
  const int listener = listenAt(path);
  ASSERT_EQ(::listen(listener, 1), 0);
  runloop::ManualRunLoop loop;
  SocketEventService service(loop, path, "x", hostIsThisUser);
  ::chmod(folder.c_str(), 0777);
  EXPECT_FALSE(SocketEventService::untrustedFolderReason(path, ::geteuid()).empty());
  EXPECT_FALSE(service.open());
  ::chmod(folder.c_str(), 0755);
  EXPECT_TRUE(SocketEventService::untrustedFolderReason(path, ::geteuid()).empty());
  EXPECT_TRUE(service.open());
  ::close(listener);
}

// The host's user owns the folder: root gives it to a made-up user; any other user, who may
// give nothing away, stands for the host's user with its own folder.
TEST_F(SocketFixture, AFolderOfTheHostsUserIsTrustedOnlyWhenThatIsTheHostsUser) {
  const int listener = listenAt(path);
  ASSERT_EQ(::listen(listener, 1), 0);
  const bool root = ::geteuid() == 0;
  const uid_t hostsUser = root ? 65534 : ::geteuid();
  if (root) {
    ASSERT_EQ(::chown(folder.c_str(), hostsUser, 0), 0);
  }
  EXPECT_FALSE(SocketEventService::untrustedFolderReason(path).empty()) << "root only";
  EXPECT_TRUE(SocketEventService::untrustedFolderReason(path, hostsUser).empty());
  EXPECT_FALSE(SocketEventService::untrustedFolderReason(path, hostsUser + 1).empty()) << "another user";
  runloop::ManualRunLoop loop;
  SocketEventService::Options hostUser;
  hostUser.driverHostUid = hostsUser;
  EXPECT_TRUE(SocketEventService(loop, path, "x", hostUser).open());
  EXPECT_FALSE(SocketEventService(loop, path, "x", {}).open());
  if (root) ::chown(folder.c_str(), 0, 0);
  ::close(listener);
}

}  // namespace
}  // namespace driverclient
