// The driver host and the agent as processes on one simulated device folder: the folder's
// legacy Bluetooth devices are driven by the host and reach the agent through the host's
// sockets in the folder's "driver" folder, on a private session bus.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/GestureLibrary/replay/FingerScript.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/tests/AgentProcess.h"
#include "Mac/Daemon/touch/tests/TouchSettings.h"
#include "Platform/bluetooth/tests/BluezMock.h"
#include "Platform/desktop/tests/RequestedNotices.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Simulator/BatteryFeatures.h"
#include "Simulator/IdentityFeatures.h"
#include "Simulator/LegacyTouchpadFeature.h"
#include "CorvBrivelDriver/host/testing/LegacyDeviceFolder.h"
#include "testing/SocketFolder.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using agent::testing::AgentBuses;
using agent::testing::AgentProcess;
using agent::testing::kGuard;
using agent::testing::NotificationLog;
using driverhost::testing::LegacyDeviceFolder;
using sim::legacy::BluetoothModel;

constexpr const char* kDeviceAdded = "com.corvane.manager.daemon.hid_device_added";
constexpr const char* kDeviceRemoved = "com.corvane.manager.daemon.hid_device_removed";

// Waits (bounded, as a safety net only) until `done` holds.
template <typename Condition>
bool eventually(Condition done) {
  for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// corv-driverhost on the folder, its log in `log`.
class HostProcess {
 public:
  HostProcess(const std::filesystem::path& folder, const std::filesystem::path& log) {
    // The folder's variable first: it is the one the host reads, whatever the test's own says.
    std::string variable = "CORV_SIM_HID_DIR=" + folder.string();
    std::vector<char*> envp{variable.data()};
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {CORV_DRIVERHOST_BINARY, nullptr};
    corv::testing::spawnTied(&pid_, argv[0], &actions, nullptr, const_cast<char* const*>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
  }
  ~HostProcess() { kill(SIGKILL); }
  void kill(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

struct Served {
  std::string name, hidId;
  BluetoothModel model;
  std::string address;   // the device's, as the simulator gives it
  std::string nameOf0005;  // what its name-and-type feature says
  uint8_t type;
};

// The device's Vextor 2.0 side: protocol 2.0, its name and type, a battery.
std::shared_ptr<sim::VextorDevice> vextorSide(const Served& d) {
  sim::VextorDevice::Options options;
  options.protocolMajor = 2;
  options.targetSw = 0;  // as the in-driver engine asks
  auto device = std::make_shared<sim::VextorDevice>(options);
  device->addFeature(sim::deviceNameTypeFeature(d.nameOf0005, d.type));
  auto battery = std::make_shared<sim::Guarded<sim::Battery>>();
  device->addFeature(sim::batteryLevelStatusFeature(battery));
  if (d.model == BluetoothModel::TrackpadA)
    device->addFeature(sim::legacyTouchpadFeature(std::make_shared<sim::Guarded<sim::LegacyTouchpad>>()));
  return device;
}

// The lines of a JSON-lines log written so far (none while it does not exist).
std::vector<nlohmann::json> jsonLines(const std::filesystem::path& path) {
  std::vector<nlohmann::json> out;
  std::istringstream lines(readFile(path));
  for (std::string line; std::getline(lines, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded()) out.push_back(std::move(j));
  }
  return out;
}

// The left button's presses (1) and releases (0), and pointer motion ("motion"), in order.
std::vector<std::string> buttonsAndMotion(const std::vector<nlohmann::json>& lines) {
  std::vector<std::string> out;
  for (const auto& j : lines) {
    const std::string code = j.value("code", "");
    if (code == "BTN_LEFT")
      out.push_back(j.value("value", -1) == 1 ? "down" : "up");
    else if ((code == "REL_X" || code == "REL_Y") && (out.empty() || out.back() != "motion"))
      out.push_back("motion");
  }
  return out;
}

std::string modaliasOf(uint16_t productId) {
  char text[32];
  std::snprintf(text, sizeof text, "usb:v%04Xp%04Xd0001", static_cast<unsigned>(CORV_VENDOR_ID), productId);
  return text;
}

const plist::Dictionary* findByPid(const std::vector<plist::Dictionary>& list, uint16_t productId) {
  for (const auto& d : list)
    if (d.getInteger("productId") == productId) return &d;
  return nullptr;
}

class DriverHostProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto reason = ipc::testing::DbusMockTemplate::unavailableReason(); !reason.empty())
      GTEST_SKIP() << "the agent's system bus needs python3-dbusmock: " << reason;
    buses = std::make_unique<AgentBuses>();
    // BlueZ knows both devices paired and connected: the agent lists what it pairs with.
    bluez = std::make_unique<bluetooth::testing::BluezMock>(buses->system.address());
    ASSERT_TRUE(bluez->ready());
    const std::string adapter = bluez->addAdapter();
    for (const auto& d : served) {
      const std::string device = bluez->addDevice(d.address, "Paired " + d.name);
      bluez->pair(d.address);
      bluez->update(device, "org.bluez.Device1",
                    {{"Modalias", sdbus::Variant(modaliasOf(sim::legacy::infoOf(d.model).productId))},
                     {"Connected", sdbus::Variant(true)}});
    }
    noticeDaemon = std::make_unique<ipc::testing::DbusMockTemplate>(buses->session.address(), "notification_daemon");
    ASSERT_TRUE(noticeDaemon->waitForName("org.freedesktop.Notifications"));
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    devices = std::make_unique<LegacyDeviceFolder>(folder.string());
    for (const auto& d : served)
      ASSERT_TRUE(devices->serve(d.name, "sim/" + d.hidId, d.model, vextorSide(d)));
  }

  // The socket the host serves the device on, once it is there.
  bool hostServes(const Served& d) {
    return eventually([&] {
      std::error_code error;
      for (const auto& item : std::filesystem::directory_iterator(folder / "driver", error))
        if (item.path().filename().string().find("." + d.hidId + ".sock") != std::string::npos) return true;
      return false;
    });
  }

  // The host (in `host`) once it serves the devices awaited, and the agent on the folder (in
  // `agentProcess`, writing the input it injects to `injectLog`) once it has added every
  // served device; false, after a failure that shows the logs, when one of them did not come
  // up.
  bool startHostAndAgent(const std::vector<Served>& awaited) {
    host = std::make_unique<HostProcess>(folder, hostLog);
    for (const auto& d : awaited)
      if (!hostServes(d)) {
        ADD_FAILURE() << "the host does not serve " << d.name << "\n" << readFile(hostLog);
        return false;
      }
    NotificationLog notes(buses->session.address(), {kDeviceAdded});
    ::setenv("CORV_INJECT_LOG", injectLog.c_str(), 1);
    agentProcess = std::make_unique<AgentProcess>(home, buses->session.address(), buses->system.address(), "agent.log",
                                                  folder.string());
    ::unsetenv("CORV_INJECT_LOG");
    if (eventually([&] { return notes.count(kDeviceAdded) >= served.size(); })) return true;
    ADD_FAILURE() << "the agent did not add every device\n" << agentProcess->log() << readFile(hostLog);
    return false;
  }
  // Whether the agent has injected a scroll.
  static bool scrolledIn(const std::filesystem::path& injectLog) {
    for (const auto& j : jsonLines(injectLog))
      if (j.value("code", "") == "REL_WHEEL_HI_RES") return true;
    return false;
  }

  // The summaries of the notices the desktop was asked to show, in order.
  std::vector<std::string> notices() {
    std::vector<std::string> out;
    for (const auto& notice : desktop::testing::requestedNotices(*noticeDaemon)) out.push_back(notice.summary);
    return out;
  }
  size_t noticesOf(const std::string& summary) {
    const auto all = notices();
    return static_cast<size_t>(std::count(all.begin(), all.end(), summary));
  }

  // The horizontal motion the host's virtual pointer of the device posted last, or 0.
  int lastMotion(const Served& d) {
    int last = 0;
    std::istringstream lines(readFile(folder / "driver" / ("input-" + d.hidId + ".jsonl")));
    for (std::string line; std::getline(lines, line);) {
      const auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_discarded() && j.value("code", "") == "REL_X") last = j.value("value", 0);
    }
    return last;
  }
  // The motion of one report moving the mouse 40 counts right, once the host posted it.
  int motionOfAReport(const Served& d, const std::function<bool(int)>& wanted) {
    sim::Bytes report = sim::legacy::mouseReport(0, 40, 0, 0);
    if (d.model == BluetoothModel::TouchMouseB) report.resize(21, 0);  // no finger on its surface
    int motion = 0;
    eventually([&] {
      devices->send(d.name, report);
      std::this_thread::sleep_for(20ms);
      motion = lastMotion(d);
      return wanted(motion);
    });
    return motion;
  }

  // The touch mouse, the keyboard and the mouse listed with the name their own feature
  // gives and a battery: each set up from its class's defaults.
  bool allListed(ipc::DaemonAccessClient& client) {
    const auto list = client.getDeviceInfoList();
    for (const auto& d : {touchMouse, keyboard, mouse}) {
      const auto* entry = findByPid(list, sim::legacy::infoOf(d.model).productId);
      if (!entry || entry->getString("deviceName") != d.nameOf0005 || !entry->get("batteryState")) return false;
    }
    return true;
  }
  // Every served device listed in connection state `state` (1 connected, 2 not).
  bool allInState(ipc::DaemonAccessClient& client, int64_t state) {
    const auto list = client.getDeviceInfoList();
    for (const auto& d : served) {
      const auto* entry = findByPid(list, sim::legacy::infoOf(d.model).productId);
      if (!entry || entry->getInteger("connectionState", -1) != state) return false;
    }
    return true;
  }

  // What the list holds, for a failure's message.
  static std::string describe(ipc::DaemonAccessClient& client) {
    std::string text;
    for (const auto& entry : client.getDeviceInfoList())
      text += std::to_string(entry.getInteger("productId")) + " '" + entry.getString("deviceName") + "' type " +
              std::to_string(entry.getInteger("deviceType")) + " state " +
              std::to_string(entry.getInteger("connectionState")) + (entry.get("batteryState") ? " battery\n" : "\n");
    return text;
  }

  // `count` fingers on the touchpad moving together by (dx, dy) of its size a frame, a frame
  // at a time at the device's pace, until `done` holds (at most `frames` frames); then
  // lifted. False when `done` never held.
  bool stroke(int count, double dx, double dy, int frames, const std::function<bool()>& done) {
    bool held = false;
    int f = 0;
    for (; f < frames && !(held = done()); ++f) {
      std::vector<gesture::replay::ScriptFinger> fingers;
      for (int i = 0; i < count; ++i) fingers.push_back({i + 1, 0.15 + 0.12 * i + dx * f, 0.3 + dy * f, 6, 6});
      playFrame(f, std::move(fingers));
    }
    playFrame(f, {});
    return held;
  }
  void playFrame(int index, std::vector<gesture::replay::ScriptFinger> fingers) {
    gesture::replay::ScriptFrame frame;
    frame.timeMs = 1000 + 11 * static_cast<uint64_t>(index);
    frame.fingers = std::move(fingers);
    for (auto& report : sim::legacy::touchpadReports(frame)) {
      devices->send(touchpad.name, std::move(report));
      ++touchpadReportsSent;
    }
    std::this_thread::sleep_for(11ms);  // the touchpad's report interval
  }
  // The global touch settings, added to those the agent has.
  static void setGlobalTouchSettings(ipc::DaemonAccessClient& client) {
    plist::Dictionary global = client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
    for (const auto& [key, value] : touchtest::globalSettings()) global.set(key, value);
    client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, global);
  }
  // The touchpad's settings as the window sends them, three-finger drag on or off (a
  // three-finger swipe switches apps without it).
  void setTouchpadSettings(ipc::DaemonAccessClient& client, bool threeFingerDrag) {
    using namespace touchtest;
    setGlobalTouchSettings(client);
    client.setDeviceSettingsUnitIdSettings(
        sim::legacy::infoOf(touchpad.model).productId, 0,
        with(with(with(touchpadSettings(), "swipeBetweenPages", on(false)), "swipeBetweenAppsValue", n(2)),
             "threeFingerDrag", on(threeFingerDrag)));
  }
  // A tracking speed as the window sends it: the mouse's alone, the touch mouse's with the
  // rest of its settings (its gesture device takes them as a whole).
  void setTrackingSpeed(ipc::DaemonAccessClient& client, const Served& d, int speed) {
    const uint16_t pid = sim::legacy::infoOf(d.model).productId;
    if (d.model != BluetoothModel::TouchMouseB) {
      client.setDeviceSettingsUnitIdSettings(pid, 0, plist::Dictionary{{"trackingSpeed", speed}});
      return;
    }
    setGlobalTouchSettings(client);
    client.setDeviceSettingsUnitIdSettings(pid, 0, touchtest::with(touchtest::touchMouseSettings(), "trackingSpeed",
                                                                   touchtest::n(speed)));
  }

  corv::testing::TempDir home;
  // The devices' sockets, and the driver host's in its "driver" folder below them.
  corv::testing::SocketFolder devicesFolder{"corv-devices", 80};
  std::filesystem::path folder = devicesFolder.path();
  std::filesystem::path hostLog = home.path() / "host.log";
  // The input the agent injects, as JSON lines.
  std::filesystem::path injectLog = home.path() / "inject.jsonl";
  std::unique_ptr<AgentBuses> buses;
  std::unique_ptr<bluetooth::testing::BluezMock> bluez;
  std::unique_ptr<ipc::testing::DbusMockTemplate> noticeDaemon;
  std::unique_ptr<LegacyDeviceFolder> devices;
  size_t touchpadReportsSent = 0;
  const Served touchMouse{"touchmouse", "0005:2B89:B00D.0001", BluetoothModel::TouchMouseB, "C4:0A:1B:2C:3D:13",
                          "Touchtop Mouse", 3};
  const Served keyboard{"keyboard", "0005:2B89:B317.0002", BluetoothModel::KeyboardC, "C4:0A:1B:2C:3D:10",
                        "Glowline Keys", 0};
  const Served mouse{"mouse", "0005:2B89:B011.0003", BluetoothModel::MouseB, "C4:0A:1B:2C:3D:12", "Stepwheel Mouse", 3};
  const Served touchpad{"touchpad", "0005:2B89:B00C.0004", BluetoothModel::TrackpadA, "C4:0A:1B:2C:3D:14",
                        "Flatpad", 4};
  const std::vector<Served> served = {touchMouse, keyboard, mouse, touchpad};
  // What startHostAndAgent started.
  std::unique_ptr<HostProcess> host;
  std::unique_ptr<AgentProcess> agentProcess;
};

TEST_F(DriverHostProcessTest, LegacyDevicesReachTheAgentThroughTheHostAndFollowItsLife) {
  host = std::make_unique<HostProcess>(folder, hostLog);
  for (const auto& d : served) ASSERT_TRUE(hostServes(d)) << readFile(hostLog);
  NotificationLog notes(buses->session.address(), {kDeviceAdded, kDeviceRemoved});
  AgentProcess agent(home, buses->session.address(), buses->system.address(), "agent.log", folder.string());
  ASSERT_TRUE(eventually([&] { return notes.count(kDeviceAdded) >= served.size(); })) << agent.log() << readFile(hostLog);
  ipc::DaemonAccessClient client(buses->session.address());
  ASSERT_TRUE(eventually([&] { return allListed(client); })) << describe(client) << agent.log();
  const auto list = client.getDeviceInfoList();
  for (const auto& d : {touchMouse, keyboard}) {
    const auto* entry = findByPid(list, sim::legacy::infoOf(d.model).productId);
    EXPECT_EQ(entry->getString("deviceAddress"), d.address);
    EXPECT_EQ(entry->getInteger("deviceType", -1), d.type) << d.name;
  }

  // A tracking speed set through the settings interface changes the motion the host posts
  // for a report of 40 counts: the mouse's through its driver, the touch mouse's through its
  // gesture device.
  for (const auto& d : {mouse, touchMouse}) {
    setTrackingSpeed(client, d, 5);
    const int slow = motionOfAReport(d, [](int m) { return m > 0 && m < 40; });
    setTrackingSpeed(client, d, 95);
    const int fast = motionOfAReport(d, [](int m) { return m > 40; });
    EXPECT_TRUE(slow > 0 && slow < 40) << d.name << " " << slow << agent.log();
    EXPECT_GT(fast, 40) << d.name << agent.log();
  }

  // Caps lock pressed on the keyboard: the system's light comes on, the agent shows it in a
  // notice window of its own.
  client.setDeviceSettingsUnitIdSettings(sim::legacy::infoOf(keyboard.model).productId, 0,
                                         plist::Dictionary{{"enableCapsLockOsd", true}});
  devices->send(keyboard.name, sim::legacy::keyboardReport(0, {0x39}));
  devices->send(keyboard.name, sim::legacy::keyboardReport(0, {}));
  const auto capsLockWindows = [&] {
    const std::string log = agent.log();
    const std::string line = "notice window for Square \"Square_CapsLockOn\"";
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_TRUE(eventually([&] { return capsLockWindows() == 1; }))
      << readFile(folder / "driver" / ("input-" + keyboard.hidId + ".jsonl")) << agent.log();

  // The host is killed: the devices leave and the user is told once that it is not running.
  // They stay paired, so the list keeps them, as not connected.
  ASSERT_TRUE(eventually([&] { return allInState(client, 1); })) << describe(client);
  host->kill(SIGKILL);
  EXPECT_TRUE(eventually([&] { return noticesOf("Driver host not running") == 1; })) << agent.log();
  EXPECT_TRUE(eventually([&] { return notes.count(kDeviceRemoved) >= served.size(); })) << agent.log();
  EXPECT_TRUE(eventually([&] { return allInState(client, 2); })) << describe(client) << agent.log();

  // Started again, the host serves the devices, and the agent takes them up again.
  const size_t addedBefore = notes.count(kDeviceAdded);
  host = std::make_unique<HostProcess>(folder, hostLog);
  EXPECT_TRUE(eventually([&] { return notes.count(kDeviceAdded) >= addedBefore + served.size(); }))
      << agent.log() << readFile(hostLog);
  EXPECT_TRUE(eventually([&] { return allListed(client) && allInState(client, 1); })) << describe(client) << agent.log();
  EXPECT_EQ(noticesOf("Driver host not running"), 1u);
  // Set up again as the host serves them: the tracking speeds still hold.
  for (const auto& d : {mouse, touchMouse})
    EXPECT_GT(motionOfAReport(d, [](int m) { return m > 40; }), 40) << d.name << agent.log();
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

// Each process on the folder connects once to each device, as a hidraw node is opened once:
// the host and the agent are its two peers. What a process connects to it reads: over four
// hundred touchpad reports (a full queue of an unread connection's several times over), no
// connection of any device runs out of room, and a scroll after them still reaches the agent.
TEST_F(DriverHostProcessTest, EachProcessConnectsOnceToADeviceAndReadsWhatItConnectedTo) {
  ASSERT_TRUE(startHostAndAgent(served));
  AgentProcess& agent = *agentProcess;
  ipc::DaemonAccessClient client(buses->session.address());
  // Listed with their own names and batteries: the agent's device library has talked to them.
  ASSERT_TRUE(eventually([&] { return allListed(client); })) << describe(client) << agent.log();
  for (const auto& d : served) {
    EXPECT_EQ(devices->peers(d.name), 2u) << d.name;
    EXPECT_EQ(devices->connections(d.name), 2u) << d.name << ": a process connected again";
  }

  setTouchpadSettings(client, false);
  for (int s = 0; s < 4; ++s) stroke(1, 0.001, 0, 100, [] { return false; });
  auto scrolled = [&] { return scrolledIn(injectLog); };
  EXPECT_TRUE(stroke(2, 0, 0.008, 60, scrolled)) << readFile(injectLog) << agent.log();
  EXPECT_GT(touchpadReportsSent, 400u);
  for (const auto& d : served) EXPECT_EQ(devices->refused(d.name), 0u) << d.name << agent.log();
  EXPECT_EQ(devices->peers(touchpad.name), 2u);
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

// The values of one code in a JSON-lines input log, in order.
std::vector<int> valuesOf(const std::vector<nlohmann::json>& lines, const std::string& code) {
  std::vector<int> out;
  for (const auto& j : lines)
    if (j.value("code", "") == code) out.push_back(j.value("value", 0));
  return out;
}

TEST_F(DriverHostProcessTest, AWheelMouseSeenFirstIsSetUpWithItsClassDefaults) {
  // Nothing written to the settings folder before: the mouse's settings are its class's.
  ASSERT_TRUE(startHostAndAgent({mouse}));
  AgentProcess& agent = *agentProcess;
  ipc::DaemonAccessClient client(buses->session.address());
  const uint16_t pid = sim::legacy::infoOf(mouse.model).productId;
  // Set up: its features run, so its battery is listed.
  ASSERT_TRUE(eventually([&] {
    const auto list = client.getDeviceInfoList();
    const auto* entry = findByPid(list, pid);
    return entry && entry->get("batteryState");
  })) << describe(client) << agent.log();
  const plist::Dictionary settings = client.getDeviceSettingsUnitId(pid, 0);
  EXPECT_EQ(settings.getInteger("trackingSpeed"), 33) << plist::Value(settings).describe();
  EXPECT_EQ(settings.get("scrollDirectionNatural") ? settings.get("scrollDirectionNatural")->readBool() : std::nullopt,
            false);
  const plist::Dictionary* actions = settings.getDict("buttonActionValues");
  ASSERT_TRUE(actions) << plist::Value(settings).describe();
  EXPECT_EQ(actions->getInteger("4"), 100);
  EXPECT_EQ(agent.log().find("configuration error for kDaemonKeyTrackingSpeed"), std::string::npos) << agent.log();

  // Left click, one wheel notch up, then button 4 (back, from the class's action values).
  const auto pointer = folder / "driver" / ("input-" + mouse.hidId + ".jsonl");
  for (const auto& report : {sim::legacy::mouseReport(0x01, 0, 0, 0), sim::legacy::mouseReport(0, 0, 0, 0),
                             sim::legacy::mouseReport(0, 0, 0, 1), sim::legacy::mouseReport(0x08, 0, 0, 0),
                             sim::legacy::mouseReport(0, 0, 0, 0)})
    devices->send(mouse.name, report);
  const auto injectedKeys = [&] { return valuesOf(jsonLines(injectLog), "KEY_BACK"); };
  EXPECT_TRUE(eventually([&] { return injectedKeys() == std::vector<int>{1, 0}; })) << readFile(injectLog) << agent.log();
  EXPECT_TRUE(eventually([&] { return !valuesOf(jsonLines(pointer), "REL_WHEEL").empty(); })) << readFile(pointer);
  const auto posted = jsonLines(pointer);
  EXPECT_EQ(valuesOf(posted, "BTN_LEFT"), (std::vector<int>{1, 0})) << readFile(pointer);
  // The desktop's default for mice is not natural: up stays up, once.
  EXPECT_EQ(valuesOf(posted, "REL_WHEEL"), std::vector<int>{1}) << readFile(pointer);
  EXPECT_EQ(valuesOf(posted, "REL_WHEEL_HI_RES"), std::vector<int>{120}) << readFile(pointer);
  EXPECT_TRUE(valuesOf(posted, "BTN_SIDE").empty()) << "button 4 is the agent's" << readFile(pointer);
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

TEST_F(DriverHostProcessTest, ThreeFingersOnTheTouchpadDragWithTheSettingAndNotWithout) {
  ASSERT_TRUE(startHostAndAgent({touchpad}));
  AgentProcess& agent = *agentProcess;
  ipc::DaemonAccessClient client(buses->session.address());
  const auto pointer = folder / "driver" / ("input-" + touchpad.hidId + ".jsonl");
  auto posted = [&] { return buttonsAndMotion(jsonLines(pointer)); };
  auto injected = [&] { return buttonsAndMotion(jsonLines(injectLog)); };
  auto logs = [&] { return readFile(pointer) + "--- injected\n" + readFile(injectLog) + "--- agent\n" + agent.log(); };

  // With the setting, the stroke holds the button down while the fingers move the pointer;
  // the lift releases it.
  setTouchpadSettings(client, true);
  auto dragged = [&] {
    const auto seen = posted();
    const auto down = std::find(seen.begin(), seen.end(), "down");
    return down != seen.end() && std::find(down, seen.end(), "motion") != seen.end();
  };
  ASSERT_TRUE(stroke(3, 0.004, 0, 150, dragged)) << logs();
  EXPECT_TRUE(eventually([&] { return !posted().empty() && posted().back() == "up"; })) << logs();
  // The pointer may move a little before the drag is told from a swipe.
  auto drag = posted();
  drag.erase(drag.begin(), std::find(drag.begin(), drag.end(), "down"));
  EXPECT_EQ(drag, (std::vector<std::string>{"down", "motion", "up"})) << logs();
  EXPECT_TRUE(injected().empty()) << logs();

  // Without it, the stroke is a swipe between workspaces (a stroke too short to travel the
  // swipe's distance, lifted slowly, is cancelled and does nothing): the agent asks the
  // desktop for the workspace to the right, which this session has no way of switching to,
  // so it is a recorded no-op, and no Control+Right stands in for it (it would move a text
  // field's caret). No button goes down anywhere. The two-finger scroll after it, once the
  // agent scrolls, shows the agent has taken the whole stroke in.
  setTouchpadSettings(client, false);
  const size_t before = jsonLines(pointer).size();
  stroke(3, 0.008, 0, 60, [] { return false; });
  EXPECT_TRUE(eventually([&] {
    return agent.log().find("MoveToRightSpace: not available on this desktop") != std::string::npos;
  })) << logs();
  auto scrolled = [&] { return scrolledIn(injectLog); };
  ASSERT_TRUE(stroke(2, 0, 0.008, 60, scrolled)) << logs();
  auto after = jsonLines(pointer);
  after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before));
  for (const auto& step : buttonsAndMotion(after)) EXPECT_NE(step, "down") << logs();
  for (const auto& step : injected()) EXPECT_NE(step, "down") << logs();
  EXPECT_TRUE(valuesOf(jsonLines(injectLog), "KEY_RIGHT").empty()) << logs();
  EXPECT_TRUE(valuesOf(jsonLines(injectLog), "KEY_LEFTCTRL").empty()) << logs();
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

}  // namespace
