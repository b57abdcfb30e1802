#pragma once
// Two computers of one cross-computer mouse, each a CorvMgrDaemon process in a network
// namespace of its own with its own HOME, private session and system buses, private X server
// (of its own screen size) and receiver: corv-sim-receiver serves computer A's receiver in
// A's device folder and B's in B's, the mouse paired with both (A on its host slot 0, B on
// slot 1) and on one at a time. The agents find each other by broadcast over the test's own
// network.
//
// Needs root for the namespaces, Xvfb and python3-dbusmock for logind (a test skips without).
// The buses and displays are reached by their socket files: abstract sockets are per network
// namespace. CORV_AGENT_BINARY names the agent. An agent found ended by a signal (a crash)
// fails the running test.

#include <gtest/gtest.h>
#include <unistd.h>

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
#include "Mac/Daemon/app/tests/CrossComputerMouseAgent.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/plist/File.h"
#include "Simulator/PairedDeviceModel.h"
#include "testing/netns/NamespaceRig.h"
#include "testing/Patience.h"

namespace agent::testing {

// Discovery, a tunnel's handshake and two agents' setups under a sanitizer on a loaded
// machine: a bound for a hang only.
const std::chrono::milliseconds kLongGuard = corv::testing::patience();

// Whether `condition` comes to hold within the guard; `meanwhile` runs between two looks
// (by default a pause of 50 ms).
inline bool eventually(const std::function<bool()>& condition, const std::function<void()>& meanwhile = {}) {
  for (auto until = std::chrono::steady_clock::now() + kLongGuard; std::chrono::steady_clock::now() < until;) {
    if (condition()) return true;
    if (meanwhile) meanwhile();
    else std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// One computer: its home, buses, device folder, the notifications on its session bus and
// its agent, started in its namespace.
class Computer {
 public:
  // Its display on a number of its own, not the first free one: once a test ends it (as at a
  // crash) no other test's server takes the number, where the agent's windows would open.
  Computer(const std::string& name, const std::string& screen)
      : display(std::move(*corv::testing::PrivateXServer::onDisplayOfItsOwn(screen))), name_(name) {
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

  void start(corv::testing::NamespaceRig& rig, size_t member) {
    std::vector<std::string> argv{"/usr/bin/env", "-u", "WAYLAND_DISPLAY", "DISPLAY=" + display.name(),
                                  "HOME=" + home.path().string(),
                                  "DBUS_SESSION_BUS_ADDRESS=" + buses.session.address(),
                                  "DBUS_SYSTEM_BUS_ADDRESS=" + buses.system.address(), "XDG_SESSION_ID=c1",
                                  "CORV_LOG_LEVEL=3", "CORV_SIM_HID_DIR=" + folder().string(),
                                  "CORV_INJECT_LOG=" + (home / "inject.jsonl").string(), "XKB_DEFAULT_LAYOUT=us"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.insert(argv.end(), {
                                  // Both outputs go to its log; nothing the agent prints can fill a pipe.
                                  "/bin/sh", "-c", "exec \"$0\" >>\"$1\" 2>&1", CORV_AGENT_BINARY,
                                  logFile().string()});
    agent_ = rig.Start(member, argv);
    // A crash of the agent fails the test.
    if (agent_) agent_->FailOnSignals(name_ + "'s agent", [this] { return log(); });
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
  // More of the agent's environment ("NAME=value"), set before start().
  std::vector<std::string> environment;

 private:
  std::string name_;
  std::unique_ptr<corv::testing::RigProcess> agent_;
};

// The host entries of a stored configuration that a computer filled in (status 1), by host
// id.
inline std::set<std::string> configuredHosts(const plist::Dictionary& settings) {
  std::set<std::string> ids;
  const plist::Dictionary* configuration = settings.getDict("travexSettings");
  const plist::Array* hosts = configuration ? configuration->getArray("hostsinfos") : nullptr;
  if (!hosts) return ids;
  for (const auto& host : *hosts)
    if (const plist::Dictionary* entry = host.asDict(); entry && entry->getInteger("status") == 1)
      ids.insert(entry->getString("host_id"));
  return ids;
}

// The stored configuration with the feature on and a bridge from the right edge of the host
// `fromId` to the host `toId` (and back from its left edge), each entry's revision and the
// global one raised so that both computers take it.
inline plist::Dictionary withBridge(const plist::Dictionary& settings, const std::string& fromId,
                                    const std::string& toId) {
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

// A rig of `members` namespaces, or why this machine cannot give it with dbusmock and Xvfb
// (empty when it can).
inline std::string rigUnavailable(std::size_t members, std::unique_ptr<corv::testing::NamespaceRig>& rig) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) return why;
  std::string whyNot;
  rig = corv::testing::NamespaceRig::Create(members, whyNot);
  if (!rig) return "no network namespaces here: " + whyNot;
  if (access(corv::testing::kXvfb, X_OK) != 0) return "Xvfb is not installed";
  return {};
}

// Both computers, started: A at 1280 x 800, B at 1600 x 900, the mouse on A.
class TwoComputers {
 public:
  // Skips the test where the machine cannot give the namespaces, dbusmock or Xvfb.
  // `environmentOfA`: more of A's agent's environment.
  void start(std::vector<std::string> environmentOfA = {}) {
    if (auto why = rigUnavailable(2, rig); !why.empty()) GTEST_SKIP() << why;
    try {
      a = std::make_unique<Computer>("A", "1280x800x24");
      b = std::make_unique<Computer>("B", "1600x900x24");
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
    ASSERT_FALSE(a->display.name().empty() || b->display.name().empty()) << "Xvfb did not start";
    std::vector<std::string> mouseOnBoth = crossComputerMouseInSlot0();
    mouseOnBoth.insert(mouseOnBoth.end(), {"--host-dir", b->folder().string()});
    receiver = std::make_unique<ControlledReceiver>(a->folder(), mouseOnBoth);
    ASSERT_TRUE(receiver->ready());
    a->environment = std::move(environmentOfA);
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

  // Each computer meets the mouse and stores its own configuration of it; the mouse is
  // back on A.
  void meetTheMouse() {
    ASSERT_TRUE(eventually([&] { return configuredHosts(a->settings(unitId)).size() == 1; })) << a->log();
    ASSERT_TRUE(sendMouseTo(1)) << a->log() << b->log();
    ASSERT_TRUE(eventually([&] { return configuredHosts(b->settings(unitId)).size() == 1; })) << b->log();
    ASSERT_TRUE(sendMouseTo(0)) << a->log() << b->log();
    idOfA = *configuredHosts(a->settings(unitId)).begin();
    idOfB = *configuredHosts(b->settings(unitId)).begin();
    ASSERT_NE(idOfA, idOfB);
    both = {idOfA, idOfB};
  }

  const std::uint32_t unitId = sim::pairedDeviceUnitId(0, 0xB028);
  std::string idOfA, idOfB;
  std::set<std::string> both;
  std::unique_ptr<corv::testing::NamespaceRig> rig;
  std::unique_ptr<Computer> a, b;
  std::unique_ptr<ControlledReceiver> receiver;
};

}  // namespace agent::testing
