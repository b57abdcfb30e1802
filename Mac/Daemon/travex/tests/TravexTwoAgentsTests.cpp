// Two computers of one cross-computer mouse, each a CorvMgrDaemon process in a network
// namespace of its own with its own HOME, private session and system buses, private X server
// (of its own screen size) and receiver:
// corv-sim-receiver serves computer A's receiver in A's device folder and B's in B's, the
// mouse paired with both (A on its host slot 0, B on slot 1) and on one at a time. The
// agents find each other by broadcast over the test's own network, agree on one
// configuration that the settings windows of both read (each computer's entry with its own
// screen), and the mouse, sent to B by a change host on A's receiver, leaves A's device list
// connected to B's.
//
// With the feature on and B to the right of A, XTest motion on A's display run fast into A's
// right-hand edge hands the mouse to B, and B's pointer stands at the matching point of
// its facing edge; with clipboard sharing on, what an application owns on A's clipboard is
// then pasted on B.
//
// Needs root for the namespaces, Xvfb and python3-dbusmock for logind (skipped without). The
// buses and displays are reached by their socket files: abstract sockets are per network
// namespace.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Daemon/app/tests/AgentProcess.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/plist/File.h"
#include "Simulator/PairedDeviceModel.h"
#include "testing/netns/NamespaceRig.h"
// The other applications on a computer's clipboard (they use Xlib, as the macros below).
#include "Platform/clipboard/tests/X11ClipboardPeers.h"
// Xlib's macros (None, Bool) after every header that uses the names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace agent::testing {
namespace {

using corv::testing::NamespaceRig;
using corv::testing::RigProcess;

constexpr std::uint32_t kCrossComputerModel = 0x2B028;
// Discovery, a tunnel's handshake and two agents' setups under a sanitizer on a loaded
// machine: a bound for a hang only.
constexpr auto kLongGuard = std::chrono::seconds(180);

bool eventually(const std::function<bool()>& condition) {
  for (auto until = std::chrono::steady_clock::now() + kLongGuard; std::chrono::steady_clock::now() < until;) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// One computer: its home, buses, device folder, the notifications on its session bus and
// its agent, started in its namespace.
class Computer {
 public:
  Computer(const std::string& name, const std::string& screen) : display(screen), name_(name) {
    std::filesystem::create_directories(folder());
    // The feature's and the peer layer's lines join the agent's in its log, for a failure's
    // report.
    plist::Dictionary logging;
    for (const char* module : {"tarsel", "orsolo"}) {
      const std::string prefix = std::string("com.corvane.") + module + ".";
      logging.set(prefix + "enableLogging", true);
      logging.set(prefix + "loggingOutput", 1);
      logging.set(prefix + "loggingLevel", 3);
      logging.set(prefix + "logTagLevel", 3);
    }
    std::filesystem::create_directories(home / ".config/corvane");
    if (!plist::writePropertyListFile(home / ".config/corvane/com.corvane.xlog.plist", logging).ok())
      ADD_FAILURE() << "the log settings could not be written";
    notes = std::make_unique<NotificationLog>(buses.session.address());
  }

  std::filesystem::path folder() const { return home / "devices"; }
  std::filesystem::path logFile() const { return home / "agent.log"; }

  void start(NamespaceRig& rig, size_t member) {
    std::vector<std::string> argv{"/usr/bin/env", "-u", "WAYLAND_DISPLAY", "DISPLAY=" + display.name(),
                                  "HOME=" + home.path().string(),
                                  "DBUS_SESSION_BUS_ADDRESS=" + buses.session.address(),
                                  "DBUS_SYSTEM_BUS_ADDRESS=" + buses.system.address(), "XDG_SESSION_ID=c1",
                                  "CORV_LOG_LEVEL=3", "CORV_SIM_HID_DIR=" + folder().string(),
                                  "CORV_INJECT_LOG=" + (home / "inject.jsonl").string(), "XKB_DEFAULT_LAYOUT=us",
                                  // Both outputs go to its log; nothing the agent prints can fill a pipe.
                                  "/bin/sh", "-c", "exec \"$0\" >>\"$1\" 2>&1", CORV_AGENT_BINARY,
                                  logFile().string()};
    agent_ = rig.Start(member, argv);
  }
  bool started() const { return agent_ != nullptr; }

  std::string log() const {
    std::ifstream in(logFile());
    std::stringstream text;
    text << in.rdbuf();
    return name_ + "'s agent:\n" + text.str();
  }

  // The mouse's settings as this computer's settings window reads them; empty while the
  // agent is not on its bus.
  plist::Dictionary settings(std::uint32_t unitId) {
    try {
      return ipc::DaemonAccessClient(buses.session.address()).getDeviceSettingsUnitId(kCrossComputerModel, unitId);
    } catch (const std::exception&) {
      return {};
    }
  }
  void store(std::uint32_t unitId, const plist::Dictionary& values) {
    ipc::DaemonAccessClient(buses.session.address()).setDeviceSettingsUnitIdSettings(kCrossComputerModel, unitId, values);
  }
  // The mouse's connection state in this computer's device list; -1 when it is not listed.
  std::int64_t connectionState(std::uint32_t unitId) {
    try {
      for (const auto& device : ipc::DaemonAccessClient(buses.session.address()).getDeviceInfoList())
        if (device.getInteger("unitId") == unitId) return device.getInteger("connectionState");
    } catch (const std::exception&) {
    }
    return -1;
  }

  corv::testing::TempDir home;
  AgentBuses buses;
  corv::testing::PrivateXServer display;
  std::unique_ptr<NotificationLog> notes;

 private:
  std::string name_;
  std::unique_ptr<RigProcess> agent_;
};

// The host entries of a stored configuration that a computer filled in (status 1), by host
// id.
std::set<std::string> configuredHosts(const plist::Dictionary& settings) {
  std::set<std::string> ids;
  const plist::Dictionary* configuration = settings.getDict("travexSettings");
  const plist::Array* hosts = configuration ? configuration->getArray("hostsinfos") : nullptr;
  if (!hosts) return ids;
  for (const auto& host : *hosts)
    if (const plist::Dictionary* entry = host.asDict(); entry && entry->getInteger("status") == 1)
      ids.insert(entry->getString("host_id"));
  return ids;
}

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

// The stored configuration with the feature on and a bridge from the right edge of the host
// `fromId` to the host `toId` (and back from its left edge), each entry's revision and the
// global one raised so that both computers take it.
plist::Dictionary withBridge(const plist::Dictionary& settings, const std::string& fromId, const std::string& toId) {
  plist::Dictionary configuration = settings.getDict("travexSettings") ? *settings.getDict("travexSettings")
                                                                       : plist::Dictionary{};
  plist::Value* hosts = configuration.get("hostsinfos");
  std::int64_t fromIndex = -1, toIndex = -1;
  if (hosts && hosts->asArray())
    for (const auto& host : *hosts->asArray())
      if (const plist::Dictionary* entry = host.asDict()) {
        if (entry->getString("host_id") == fromId) fromIndex = entry->getInteger("host_index");
        if (entry->getString("host_id") == toId) toIndex = entry->getInteger("host_index");
      }
  auto bridge = [](std::int64_t target, const char* edge) {
    return plist::Value(plist::Dictionary{{"target_host_index", target}, {"edge", edge}, {"offset_start", 0},
                                          {"offset_end", 0}, {"offset_start_percent", 0}, {"offset_end_percent", 0},
                                          {"interpolated", 0}});
  };
  if (hosts && hosts->asArray())
    for (auto& host : *hosts->asArray())
      if (plist::Dictionary* entry = host.asDict()) {
        const std::string id = entry->getString("host_id");
        if (id != fromId && id != toId) continue;
        entry->set("bridges", plist::Array{id == fromId ? bridge(toIndex, "right") : bridge(fromIndex, "left")});
        entry->set("revision", entry->getInteger("revision") + 10);
      }
  plist::Dictionary global = configuration.getDict("global_settings") ? *configuration.getDict("global_settings")
                                                                      : plist::Dictionary{};
  global.set("enabled", 1);
  global.set("global_revision", global.getInteger("global_revision") + 10);
  configuration.set("global_settings", global);
  return plist::Dictionary{{"travexSettings", configuration}};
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

class TravexTwoAgentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    std::string whyNot;
    rig = NamespaceRig::Create(2, whyNot);
    if (!rig) GTEST_SKIP() << "no network namespaces here: " << whyNot;
    if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    try {
      a = std::make_unique<Computer>("A", "1280x800x24");
      b = std::make_unique<Computer>("B", "1600x900x24");
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
    ASSERT_FALSE(a->display.name().empty() || b->display.name().empty()) << "Xvfb did not start";
    receiver = std::make_unique<ControlledReceiver>(
        a->folder(), std::vector<std::string>{"--model", "0:0x2B028:Sim Travel Mouse", "--hosts", "0", "--host-dir",
                                              b->folder().string()});
    ASSERT_TRUE(receiver->ready());
    a->start(*rig, 1);
    b->start(*rig, 2);
    ASSERT_TRUE(a->started() && b->started());
    ASSERT_TRUE(a->notes->waitFor(kDarwinNotificationUpAndRunning)) << a->log();
    ASSERT_TRUE(b->notes->waitFor(kDarwinNotificationUpAndRunning)) << b->log();
  }

  // The mouse goes to `host` with its channel button; true once the computer it went to
  // lists it connected and the other no longer does.
  bool sendMouseTo(unsigned host) {
    if (!receiver->command("host 0 " + std::to_string(host))) return false;
    Computer& to = host == 0 ? *a : *b;
    Computer& from = host == 0 ? *b : *a;
    return eventually([&] { return to.connectionState(unitId) == 1 && from.connectionState(unitId) != 1; });
  }

  // Each computer meets the mouse and stores its own configuration of it; then A's settings
  // window starts discovery.
  void meetTheMouseAndDiscover() {
    ASSERT_TRUE(eventually([&] { return configuredHosts(a->settings(unitId)).size() == 1; })) << a->log();
    ASSERT_TRUE(sendMouseTo(1)) << a->log() << b->log();
    ASSERT_TRUE(eventually([&] { return configuredHosts(b->settings(unitId)).size() == 1; })) << b->log();
    ASSERT_TRUE(sendMouseTo(0)) << a->log() << b->log();
    idOfA = *configuredHosts(a->settings(unitId)).begin();
    idOfB = *configuredHosts(b->settings(unitId)).begin();
    ASSERT_NE(idOfA, idOfB);
    both = {idOfA, idOfB};
    a->store(unitId, plist::Dictionary{{"travexCommand", 1},
                                       {"travexCommandParameters",
                                        plist::Dictionary{{"travexCommandParameterForce", true}}}});
  }

  // The user moves the mouse on A fast into the right edge (1280 wide) at half its height
  // until B has taken the pointer over; the receiver's activity counter shows the mouse in
  // use meanwhile. The mouse takes its time to reach B (as a real one does), so B has the
  // hand-over first.
  void pushPointerIntoTheRightEdgeOfA() {
    ASSERT_TRUE(receiver->command("hold 0 1"));
    Display* input = XOpenDisplay(a->display.name().c_str());
    ASSERT_NE(input, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(input, &event, &error, &major, &minor)) << "Xvfb without XTest";
    int push = 0;
    const bool handedOver = eventually([&] {
      ++push;
      receiver->command("activity 0 " + std::to_string(2 + push % 200));
      XTestFakeMotionEvent(input, 0, 600, 400, CurrentTime);
      XFlush(input);
      // The velocity is measured between moves at least 1 ms apart.
      const auto earliest = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
      while (std::chrono::steady_clock::now() < earliest) std::this_thread::yield();
      XTestFakeMotionEvent(input, 0, 1279, 400, CurrentTime);
      XFlush(input);
      return b->log().find("RepositionCursor Setting cursor to") != std::string::npos;
    });
    XCloseDisplay(input);
    ASSERT_TRUE(handedOver) << a->log() << b->log();
  }

  const std::uint32_t unitId = sim::pairedDeviceUnitId(0, 0xB028);
  std::string idOfA, idOfB;
  std::set<std::string> both;
  std::unique_ptr<NamespaceRig> rig;
  std::unique_ptr<Computer> a, b;
  std::unique_ptr<ControlledReceiver> receiver;
};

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

}  // namespace
}  // namespace agent::testing
