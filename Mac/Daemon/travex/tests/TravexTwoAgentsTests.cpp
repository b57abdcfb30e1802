// Two computers of one cross-computer mouse (TwoComputers.h): the agents find each other by
// broadcast over the test's own network, agree on one configuration that the settings
// windows of both read (each computer's entry with its own screen), and the mouse, sent to B
// by a change host on A's receiver, leaves A's device list connected to B's.
//
// With the feature on and B to the right of A, XTest motion on A's display run fast into A's
// right-hand edge hands the mouse to B, and B's pointer stands at the matching point of
// its facing edge; with clipboard sharing on, what an application owns on A's clipboard is
// then pasted on B.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sdbus-c++/sdbus-c++.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>

#include "Mac/Daemon/travex/tests/TwoComputers.h"
// The other applications on a computer's clipboard (they use Xlib, as the pusher below).
#include "Platform/clipboard/tests/X11ClipboardPeers.h"
#include "Mac/Daemon/travex/tests/EdgePush.h"
#include "testing/FileModes.h"

namespace agent::testing {
namespace {

// A program beside a computer's agent on its receiver, as every reader of the receiver's
// node is: asks the mouse's change host (0x1814) to switch to `host`, as that computer's
// agent does. Its requests carry software id 15, which the agent never draws.
bool changeHostOnReceiverOf(const Computer& computer, std::uint8_t host) {
  constexpr std::uint8_t kSoftwareId = 0x0F, kMouseIndex = 1;
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = (computer.folder() / "receiver.sock").string();
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  // The answer to one long request: the first report with its device index, feature index
  // and function byte (others' answers come to this reader too).
  const auto ask = [&](std::uint8_t feature, std::uint8_t function, std::vector<std::uint8_t> parameters) {
    std::vector<std::uint8_t> report(20, 0);
    report[0] = 0x11;
    report[1] = kMouseIndex;
    report[2] = feature;
    report[3] = static_cast<std::uint8_t>(function << 4 | kSoftwareId);
    std::copy(parameters.begin(), parameters.end(), report.begin() + 4);
    std::optional<std::vector<std::uint8_t>> answer;
    if (::send(fd, report.data(), report.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(report.size())) return answer;
    for (auto until = std::chrono::steady_clock::now() + kLongGuard; !answer && std::chrono::steady_clock::now() < until;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      std::uint8_t in[64];
      const ssize_t n = ::recv(fd, in, sizeof in, 0);
      if (n <= 0) break;
      if (n >= 5 && in[1] == kMouseIndex && in[2] == feature && in[3] == report[3])
        answer = std::vector<std::uint8_t>(in, in + n);
    }
    return answer;
  };
  bool sent = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    const auto index = ask(0x00, 0, {0x18, 0x14});
    if (index && (*index)[4] != 0) sent = ask((*index)[4], 1, {host}).has_value();
  }
  ::close(fd);
  return sent;
}

// The main screen's size in the entry of host `hostId` of a stored configuration
// ("WIDTHxHEIGHT"), or empty.
std::string screenOf(const plist::Dictionary& settings, const std::string& hostId) {
  const plist::Dictionary* configuration = settings.getDict("travexSettings");
  const plist::Array* hosts = configuration ? configuration->getArray("hostsinfos") : nullptr;
  if (!hosts) return {};
  for (const auto& host : *hosts) {
    const plist::Dictionary* entry = host.asDict();
    const plist::Array* monitors = entry ? entry->getArray("monitors") : nullptr;
    if (!monitors || entry->getString("host_id") != hostId) continue;
    for (const auto& monitor : *monitors)
      if (const plist::Dictionary* m = monitor.asDict(); m && m->getBool("is_main"))
        return std::to_string(m->getInteger("width")) + "x" + std::to_string(m->getInteger("height"));
  }
  return {};
}

// Where the pointer of `display` is, or (-1, -1).
std::pair<int, int> pointerOn(const std::string& display) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return {-1, -1};
  Window root = 0, child = 0;
  int rootX = -1, rootY = -1, windowX = 0, windowY = 0;
  unsigned mask = 0;
  if (!XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask))
    rootX = rootY = -1;
  XCloseDisplay(x);
  return {rootX, rootY};
}

class TravexTwoAgentsTest : public ::testing::Test, public TwoComputers {
 protected:
  void SetUp() override { start(); }

  // Each computer meets the mouse and stores its own configuration of it; then A's settings
  // window starts discovery.
  void meetTheMouseAndDiscover() {
    ASSERT_NO_FATAL_FAILURE(meetTheMouse());
    a->store(unitId, plist::Dictionary{{"travexCommand", 1},
                                       {"travexCommandParameters",
                                        plist::Dictionary{{"travexCommandParameterForce", true}}}});
  }

  // The user moves the mouse on A fast into the right edge (1280 wide) at half its height
  // until B has taken the pointer over; the receiver's activity counter shows the mouse in
  // use meanwhile. The mouse takes its time to reach B (as a real one does), so B has the
  // hand-over first.
  void pushPointerIntoTheRightEdgeOfA() {
    ASSERT_TRUE(pushPointerIntoTheRightEdge(*a, *receiver, 1280, [&] {
      return b->log().find("RepositionCursor Setting cursor to") != std::string::npos;
    })) << a->log() << b->log();
  }
};

// The host ids of the beacon senders whose times a computer keeps in `file`.
std::set<std::string> keptSenders(const std::filesystem::path& file) {
  std::set<std::string> hostIds;
  auto kept = plist::readPropertyListFile(file);
  if (const plist::Array* entries = kept ? kept->asArray() : nullptr) {
    for (const plist::Value& entry : *entries) {
      const plist::Value* hostId = entry.get("hostId");
      if (hostId && hostId->asData()) hostIds.emplace(hostId->asData()->begin(), hostId->asData()->end());
    }
  }
  return hostIds;
}

TEST_F(TravexTwoAgentsTest, DiscoveryStartedOnOneComputerGivesBothOneConfigurationAndTheMouseMovesToTheOther) {
  ASSERT_NO_FATAL_FAILURE(meetTheMouseAndDiscover());
  // Both computers then hold one configuration of the two, and both settings windows are told.
  EXPECT_TRUE(eventually([&] { return configuredHosts(a->settings(unitId)) == both; })) << a->log() << b->log();
  EXPECT_TRUE(eventually([&] { return configuredHosts(b->settings(unitId)) == both; })) << a->log() << b->log();
  // Each computer's entry, on both, holds its own screen.
  for (Computer* computer : {a.get(), b.get()}) {
    const plist::Dictionary settings = computer->settings(unitId);
    EXPECT_EQ(screenOf(settings, idOfA), "1280x800") << computer->log();
    EXPECT_EQ(screenOf(settings, idOfB), "1600x900") << computer->log();
  }
  // Each keeps the newest sending time of the other's beacons for its next start, in a file
  // of its user's alone.
  for (auto [computer, other] : {std::pair{a.get(), idOfB}, std::pair{b.get(), idOfA}}) {
    const auto kept = computer->home / ".local/share/corvane/TravexPeerLayer/BeaconSendingTimes.plist";
    EXPECT_TRUE(eventually([&] { return keptSenders(kept).contains(other); })) << computer->log();
    EXPECT_EQ(corv::testing::permissionBits(kept), 0600);
  }
  for (Computer* computer : {a.get(), b.get()}) {
    const auto told = computer->notes->waitFor([&](const ipc::Notification& n) {
      const plist::Dictionary* data = n.userInfo.getDict("data");
      return n.name == kNotificationDeviceNotification && n.userInfo.getInteger("notificationType") == 7 &&
             n.userInfo.getInteger("unitId") == unitId && data && configuredHosts(*data) == both;
    });
    EXPECT_TRUE(told) << computer->log();
  }

  // A change host to B's slot on A's receiver, as A's agent sends it: B's device list has the
  // mouse connected, A's no longer.
  ASSERT_TRUE(changeHostOnReceiverOf(*a, 1));
  EXPECT_TRUE(eventually([&] { return b->connectionState(unitId) == 1 && a->connectionState(unitId) != 1; }))
      << a->log() << b->log();
}

TEST_F(TravexTwoAgentsTest, PointerPushedIntoTheRightEdgeOfAHandsMouseAndPointerToB) {
  ASSERT_NO_FATAL_FAILURE(meetTheMouseAndDiscover());
  ASSERT_TRUE(eventually([&] { return configuredHosts(b->settings(unitId)) == both; })) << a->log() << b->log();
  ASSERT_TRUE(eventually([&] { return configuredHosts(a->settings(unitId)) == both; })) << a->log() << b->log();

  // A's settings window puts B to the right of A and turns the feature on.
  a->store(unitId, withBridge(a->settings(unitId), idOfA, idOfB));
  ASSERT_TRUE(eventually([&] { return a->log().find("-- adding a switch zone (edge: right)") != std::string::npos; }))
      << a->log();

  // The user moves the mouse on A fast into the right edge (1280 wide) at half its height.
  ASSERT_NO_FATAL_FAILURE(pushPointerIntoTheRightEdgeOfA());
  // Edge "right" of A: B's pointer enters at the left of its 1600 x 900 screen, half way down.
  EXPECT_TRUE(eventually([&] { return pointerOn(b->display.name()) == std::make_pair(0, 450); }))
      << pointerOn(b->display.name()).first << "," << pointerOn(b->display.name()).second << "\n"
      << a->log() << b->log();
  // The mouse arrives: B lists it connected, A no longer.
  ASSERT_TRUE(receiver->command("hold 0 0"));
  EXPECT_TRUE(eventually([&] { return b->connectionState(unitId) == 1 && a->connectionState(unitId) != 1; }))
      << a->log() << b->log();
}

// With clipboard sharing on, what an application owns on A's clipboard (text and a 3 MiB
// picture) is announced to B when the pointer goes there, and an application on B pastes
// it: B's agent fetches it from A's through their tunnel.
TEST_F(TravexTwoAgentsTest, WhatIsCopiedOnAIsPastedOnBAfterThePointerMovesThere) {
  ASSERT_NO_FATAL_FAILURE(meetTheMouseAndDiscover());
  ASSERT_TRUE(eventually([&] { return configuredHosts(b->settings(unitId)) == both; })) << a->log() << b->log();
  ASSERT_TRUE(eventually([&] { return configuredHosts(a->settings(unitId)) == both; })) << a->log() << b->log();
  plist::Dictionary sharing = withBridge(a->settings(unitId), idOfA, idOfB);
  ASSERT_NE(sharing.getDict("travexSettings"), nullptr);
  plist::Dictionary configuration = *sharing.getDict("travexSettings");
  plist::Dictionary global = *configuration.getDict("global_settings");
  global.set("clipboard_sync", 1);
  configuration.set("global_settings", global);
  sharing.set("travexSettings", configuration);
  a->store(unitId, sharing);
  ASSERT_TRUE(eventually([&] { return a->log().find("-- adding a switch zone (edge: right)") != std::string::npos; }))
      << a->log();

  std::string picture(3u << 20, '\0');
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>((i * 131 + 7) % 251);
  const std::string text = "copied on A \xE2\x9C\x93";
  clipboard::testing::Owner application(a->display.name(), {{"UTF8_STRING", text}, {"image/png", picture}}, true);
  ASSERT_TRUE(application.ready());
  ASSERT_TRUE(eventually([&] { return a->log().find("Captured the following") != std::string::npos; })) << a->log();

  ASSERT_NO_FATAL_FAILURE(pushPointerIntoTheRightEdgeOfA());
  clipboard::testing::Reader pasting(b->display.name());
  ASSERT_TRUE(pasting.ready());
  ASSERT_TRUE(eventually([&] {
    const auto targets = pasting.targets();
    return std::find(targets.begin(), targets.end(), "image/png") != targets.end();
  })) << a->log() << b->log();
  const auto pastedText = pasting.read("UTF8_STRING");
  ASSERT_TRUE(pastedText) << a->log() << b->log();
  EXPECT_EQ(pastedText->bytes, text);
  const auto pastedPicture = pasting.read("image/png");
  ASSERT_TRUE(pastedPicture) << a->log() << b->log();
  EXPECT_EQ(pastedPicture->bytes.size(), picture.size());
  EXPECT_TRUE(pastedPicture->bytes == picture);
}

// A's display server ends (as at a crash) while the feature is on and the mouse is on A:
// each of A's agent's own users of that display stops with one line of its log (its
// windows, which reach the display through their relay, among them), and the agent goes
// on: it serves its bus and the mouse still moves between the computers.
TEST_F(TravexTwoAgentsTest, ADisplayGoneEndsOnlyItsUsersAndTheAgentGoesOn) {
  ASSERT_NO_FATAL_FAILURE(meetTheMouseAndDiscover());
  ASSERT_TRUE(eventually([&] { return configuredHosts(a->settings(unitId)) == both; })) << a->log() << b->log();
  a->store(unitId, withBridge(a->settings(unitId), idOfA, idOfB));
  ASSERT_TRUE(eventually([&] { return a->log().find("-- adding a switch zone (edge: right)") != std::string::npos; }))
      << a->log();

  const std::string gone = "] The X server of " + a->display.name() + " went away: the mouse monitor stops using it";
  const std::string windowsGone =
      "] The X server of " + a->display.name() + " went away: the agent's windows go on without it";
  a->display.kill();
  ASSERT_TRUE(eventually([&] { return a->log().find(gone) != std::string::npos; })) << a->log();
  ASSERT_TRUE(eventually([&] { return a->log().find(windowsGone) != std::string::npos; })) << a->log();
  EXPECT_EQ(a->log().find(gone), a->log().rfind(gone)) << a->log();
  EXPECT_EQ(a->log().find(windowsGone), a->log().rfind(windowsGone)) << a->log();
  EXPECT_EQ(configuredHosts(a->settings(unitId)), both) << a->log();
  EXPECT_TRUE(sendMouseTo(1)) << a->log() << b->log();
  EXPECT_TRUE(sendMouseTo(0)) << a->log() << b->log();
  EXPECT_EQ(configuredHosts(a->settings(unitId)), both) << a->log();
}

// A computer's agent that dies by a signal nobody sent it (a crash) fails the running test
// as the computer goes, naming it and showing its log. The agent is the process that holds
// its name on the computer's session bus.
TEST_F(TravexTwoAgentsTest, TheRigFailsTheTestOfAComputerWhoseAgentDiedByASignal) {
  std::uint32_t agentPid = 0;
  {
    auto caller = sdbus::createSessionBusConnectionWithAddress(b->buses.session.address());
    sdbus::createProxy(*caller, "org.freedesktop.DBus", "/org/freedesktop/DBus")
        ->callMethod("GetConnectionUnixProcessID")
        .onInterface("org.freedesktop.DBus")
        .withArguments(std::string(ipc::DaemonAccessClient::kBusName))
        .storeResultsTo(agentPid);
  }
  ASSERT_GT(agentPid, 0u);
  ::kill(static_cast<pid_t>(agentPid), SIGABRT);
  // Until it has ended, left for the rig to reap.
  siginfo_t ended{};
  ASSERT_EQ(::waitid(P_PID, agentPid, &ended, WEXITED | WNOWAIT), 0);
  EXPECT_NONFATAL_FAILURE(
      b.reset(), "B's agent (process " + std::to_string(agentPid) + ") died by signal " + std::to_string(SIGABRT));
}

}  // namespace
}  // namespace agent::testing
