// The host controller over the management interface, against a scripted kernel on the
// other end of a socket pair: each command the controller sends is answered with the
// packets the case gives for its code, byte for byte as the kernel frames them.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <thread>

#include "Platform/bluetooth/ManagementHostController.h"
#include "Platform/bluetooth/ManagementPackets.h"

namespace bluetooth {
namespace {

using mgmt::Bytes;

// Builds a Command Complete packet: the code's low byte, its high byte, the status and then the
// answer, so code 0x0004 with status 0 starts the body with 04 00 00. The default index suits a
// command that is aimed at no one controller; answers about controller 0 pass 0.
Bytes complete(std::uint16_t opcode, std::uint8_t status, const Bytes& answer, std::uint16_t index = mgmt::kNoIndex) {
  Bytes body{std::uint8_t(opcode), std::uint8_t(opcode >> 8), status};
  body.insert(body.end(), answer.begin(), answer.end());
  return mgmt::packet(mgmt::kCommandComplete, index, body);
}

// Fills a zeroed block of fixed size field by field at its offsets, so whatever is not set reads
// as zero. The name is copied without a length check and must fit between its offset and the
// block's end.
Bytes controllerInfo(std::uint8_t version, std::uint16_t manufacturer, std::uint32_t current, const std::string& name) {
  Bytes info(mgmt::kInfoSize, 0);
  const Bytes address{0x66, 0x55, 0x44, 0x33, 0x22, 0x11};  // 11:22:33:44:55:66, least significant first
  std::copy(address.begin(), address.end(), info.begin() + mgmt::kInfoAddress);
  info[mgmt::kInfoVersion] = version;
  mgmt::putLe16(info, mgmt::kInfoManufacturer, manufacturer);
  // Set whatever `current` holds: the powered-off case passes 0 there and still expects the last
  // flag of its version to be true.
  info[mgmt::kInfoSupportedSettings + 1] = 0x02;  // Low Energy
  // Least significant byte first: 0x201 becomes 01 02 00 00.
  for (int i = 0; i < 4; ++i) info[mgmt::kInfoCurrentSettings + i] = std::uint8_t(current >> (8 * i));
  std::copy(name.begin(), name.end(), info.begin() + mgmt::kInfoName);
  return info;
}

// The kernel's side: answers each command by its code.
class ScriptedKernel {
 public:
  // The thread starts last, once both descriptors are set. SOCK_SEQPACKET keeps message
  // boundaries, so one recv() takes exactly one command. If the pair cannot be made, both ends
  // stay -1 and no thread runs.
  explicit ScriptedKernel(std::map<std::uint16_t, std::vector<Bytes>> answers) : answers_(std::move(answers)) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return;
    host_ = pair[0];
    kernel_ = pair[1];
    thread_ = std::thread([this] {
      Bytes request(64);
      // Ends when the controller closes its end or finish() shuts the socket down, as recv() then
      // returns 0.
      for (ssize_t got; (got = ::recv(kernel_, request.data(), request.size(), 0)) > 0;) {
        const Bytes r(request.begin(), request.begin() + got);
        commands.push_back(r);
        // A code the case does not script gets an empty list here, so that command stays
        // unanswered. MSG_NOSIGNAL keeps a controller that has already closed its end from killing
        // the test with SIGPIPE.
        for (const Bytes& answer : answers_[mgmt::le16(r, mgmt::kHeaderCode)])
          ::send(kernel_, answer.data(), answer.size(), MSG_NOSIGNAL);
      }
    });
  }
  // The thread must be joined before its descriptor is closed and before the members it uses are
  // destroyed.
  ~ScriptedKernel() {
    finish();
    ::close(kernel_);
  }
  // Ends the kernel's side; the commands it took are complete then.
  const std::vector<Bytes>& finish() {
    ::shutdown(kernel_, SHUT_RDWR);
    // The check lets finish() run twice: the test calls it to read the commands, and the
    // destructor calls it again.
    if (thread_.joinable()) thread_.join();
    return commands;
  }
  int hostEnd() const { return host_; }  // the controller closes it
  // Filled by the thread without a lock, so read it only after finish() has joined the thread.
  std::vector<Bytes> commands;

 private:
  // Packets by command code, sent in the order listed; only the thread uses the map once it runs.
  std::map<std::uint16_t, std::vector<Bytes>> answers_;
  int host_ = -1, kernel_ = -1;
  std::thread thread_;
};

TEST(ManagementHostController, ReadsTheFirstControllersVersionAndState) {
  struct Case {
    const char* what;
    std::map<std::uint16_t, std::vector<Bytes>> answers;
    LocalVersionAnswer::Outcome outcome;
    LocalVersion version;
  };
  // A count of 1 and then index 0, each 16 bits, least significant byte first.
  const Bytes oneController{0x01, 0x00, 0x00, 0x00};
  // The unrelated event comes before the real answer, so the controller has to pass over it. A
  // refusal arrives as Command Status instead of Command Complete, and the short answer carries a
  // success status with only 40 bytes. Failed cases expect an untouched LocalVersion.
  const Case cases[] = {
      {"a powered Bluetooth 5.0 controller, after an unrelated event",
       {{mgmt::kReadIndexList, {mgmt::packet(0x0004, 0, {}), complete(mgmt::kReadIndexList, 0, oneController)}},
        {mgmt::kReadControllerInfo,
         {complete(mgmt::kReadControllerInfo, 0, controllerInfo(9, 0x0002, 0x201, "computer"), 0)}}},
       LocalVersionAnswer::Outcome::kAnswered,
       {9, 0x0002, "11:22:33:44:55:66", "computer", true, true}},
      {"a powered-off Bluetooth 2.1 controller",
       {{mgmt::kReadIndexList, {complete(mgmt::kReadIndexList, 0, oneController)}},
        {mgmt::kReadControllerInfo, {complete(mgmt::kReadControllerInfo, 0, controllerInfo(4, 0x000F, 0, "old"), 0)}}},
       LocalVersionAnswer::Outcome::kAnswered,
       {4, 0x000F, "11:22:33:44:55:66", "old", false, true}},
      {"no controller",
       {{mgmt::kReadIndexList, {complete(mgmt::kReadIndexList, 0, {0x00, 0x00})}}},
       LocalVersionAnswer::Outcome::kFailed,
       {}},
      {"the controller refuses",
       {{mgmt::kReadIndexList, {complete(mgmt::kReadIndexList, 0, oneController)}},
        {mgmt::kReadControllerInfo, {mgmt::packet(mgmt::kCommandStatus, 0, {0x04, 0x00, 0x11})}}},
       LocalVersionAnswer::Outcome::kFailed,
       {}},
      {"a short answer",
       {{mgmt::kReadIndexList, {complete(mgmt::kReadIndexList, 0, oneController)}},
        {mgmt::kReadControllerInfo, {complete(mgmt::kReadControllerInfo, 0, Bytes(40, 0), 0)}}},
       LocalVersionAnswer::Outcome::kFailed,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the controller, so it is destroyed after it and outlives the calls to the
    // lambda.
    ScriptedKernel kernel(c.answers);
    ManagementHostController controller([&] { return kernel.hostEnd(); });
    const LocalVersionAnswer answer = controller.readLocalVersion();
    EXPECT_EQ(answer.outcome, c.outcome) << answer.error;
    EXPECT_EQ(answer.version, c.version);
    const std::vector<Bytes>& commands = kernel.finish();
    // Stops the test here, since commands[0] does not exist in an empty list.
    ASSERT_FALSE(commands.empty());
    // Code 0x0003, index 0xFFFF for no controller and a parameter length of 0, two bytes each.
    EXPECT_EQ(commands[0], (Bytes{0x03, 0x00, 0xFF, 0xFF, 0x00, 0x00})) << "Read Controller Index List";
    // With no controller listed there is no index to ask about, so a second command is checked
    // only if one was sent.
    if (commands.size() > 1) {
      EXPECT_EQ(commands[1], (Bytes{0x04, 0x00, 0x00, 0x00, 0x00, 0x00})) << "Read Controller Information of 0";
    }
  }
}

TEST(ManagementHostController, ASystemWithoutBluetoothDoesNotAnswer) {
  ManagementHostController controller([] {
    // Fails as socket() does for an address family the system lacks: errno set, then -1. The
    // outcome must be kNotAnswered, distinct from the kFailed of a system that answers without a
    // usable version.
    errno = EAFNOSUPPORT;
    return -1;
  });
  const LocalVersionAnswer answer = controller.readLocalVersion();
  EXPECT_EQ(answer.outcome, LocalVersionAnswer::Outcome::kNotAnswered);
  EXPECT_NE(answer.error.find("no management socket"), std::string::npos);
}

}  // namespace
}  // namespace bluetooth
