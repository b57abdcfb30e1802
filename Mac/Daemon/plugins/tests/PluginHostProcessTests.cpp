// The plug-in host of the running agent, from the dial keyboard corv-sim-receiver serves to a
// Python plug-in over the agent's WebSocket server: the keyboard's profile of a hosted
// plug-in (its package signed at test time in a folder of root's the agent is pointed at)
// starts the server, the plug-in registers, its window in front on the test's X server makes
// it the active plug-in, a touch of the simulated dial reaches it, and removing the profile
// over the bus stops the server, which closes the plug-in's connection.
//
// The agent and the plug-in run in a network namespace of their own, so that the server's
// fixed port is free whatever else runs beside the test. The installed plug-ins' key must be
// root's: run as a user, the program is root of a root of its own (testing/netns/OwnRoot.h),
// where the user's files are root's.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "CrossPlatform/plugin_manager/tests/SignedPackages.h"
#include "CrossPlatform/plugin_manager/tests/TrustedKeyFolder.h"
#include "generated/CorvTreePaths.h"
#include "testing/plugins/PluginPackageWriter.h"
#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Daemon/plugins/tests/DialKeyboardPluginProfile.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/plist/File.h"
#include "Simulator/PairedDeviceModel.h"
#include "testing/netns/NamespaceRig.h"
#include "testing/netns/OwnRoot.h"

// Last: Xlib's macros clash with names above.
#include "Mac/Daemon/plugins/tests/ActiveWindow.h"

namespace agent::testing {
namespace {

using namespace std::chrono_literals;

using corv::testing::NamespaceRig;
using corv::testing::RigProcess;

// Why the program, run as a user, is not root of its own root (empty: it is, or it runs as root).
std::string ownRootRefused;

constexpr const char* kHostedGUID = "b230b36c-c624-40e3-a120-5486fdf4df0e";  // on the agent's hosted list
constexpr std::uint16_t kPluginPort = 10134;
// Where the agent sees the test's plug-ins folder (a folder of root's below "/"; only the
// agent's own mount namespace sees it there).
constexpr const char* kAgentsPluginsMount = "/mnt";

class PluginHostProcessTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!ownRootRefused.empty())
      GTEST_SKIP() << "the installed plug-ins' key must be root's, and this user may not be root of a root of its "
                      "own here: "
                   << ownRootRefused;
    if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    std::string whyNot;
    rig = NamespaceRig::Create(1, whyNot);
    if (!rig) GTEST_SKIP() << "no network namespaces here: " << whyNot;
    display = std::make_unique<corv::testing::PrivateXServer>();
    ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";

    interpreter = std::filesystem::canonical("/usr/bin/python3").string();
    if (access(kAgentsPluginsMount, F_OK) != 0)
      GTEST_SKIP() << "no " << kAgentsPluginsMount << " to show the agent its plug-ins at";
    ASSERT_FALSE(trustedFolder.path().empty()) << "no folder of the test's own";
    trusted = trustedFolder.path();
    for (const char* folder : {"", "Plugins", "keys"}) {
      std::filesystem::create_directories(trusted / folder);
      ::chmod((trusted / folder).c_str(), 0755);
    }
    keys = std::make_unique<plugin_test::TestKeyPair>((trusted / "keys").string());
    std::filesystem::copy_file(keys->publicKey, trusted / "Plugins/public.pem");
    ::chmod((trusted / "Plugins/public.pem").c_str(), 0644);
    writeHostedPackage();
    ::chmod((trusted / "Plugins" / kHostedGUID).c_str(), 0755);

    // The keyboard's settings: a profile of the hosted plug-in for the interpreter the
    // plug-in runs in.
    ASSERT_TRUE(storeDialKeyboardPluginProfile(home.path(), std::string(kAgentsPluginsMount) + "/Plugins", kHostedGUID,
                                               "Profile", interpreter));
  }
  void TearDown() override {
    front.reset();
    plugin.reset();
    agent.reset();
    receiver.reset();
    rig.reset();
    SimulatedMouseAgentTest::TearDown();
  }

  void writeHostedPackage() const {
    const auto package =
        plugin_test::writePluginPackage(trusted / "Plugins", {kHostedGUID, "Retoucher", interpreter, {interpreter}});
    ::chmod((package / "Manifest").c_str(), 0755);
    plugin_test::SignPackageFolder(*keys, package.string());
  }

  // The agent in the rig's namespace, both outputs in its log; in a mount namespace of its
  // own, it sees the test's folder as a folder of root's below "/", as the installed one is.
  void startAgent(const std::filesystem::path& devices) {
    agent = rig->Start(1, {"/usr/bin/unshare",
                           "--mount",
                           "--propagation",
                           "private",
                           "--",
                           "/bin/sh",
                           "-c",
                           "mount --bind \"$0\" \"$1\" && shift && exec \"$@\"",
                           trusted.string(),
                           kAgentsPluginsMount,
                           "/usr/bin/env",
                           "-u",
                           "WAYLAND_DISPLAY",
                           "DISPLAY=" + display->name(),
                           "HOME=" + home.path().string(),
                           "DBUS_SESSION_BUS_ADDRESS=" + session->address(),
                           "DBUS_SYSTEM_BUS_ADDRESS=" + system->address(),
                           "XDG_SESSION_ID=c1",
                           "CORV_LOG_LEVEL=" + std::to_string(logLevel),
                           "CORV_SIM_HID_DIR=" + devices.string(),
                           "/bin/sh",
                           "-c",
                           "exec \"$0\" >>\"$1\" 2>&1",
                           CORV_AGENT_BINARY,
                           logFile().string()});
    // A crash of the agent fails the test.
    if (agent) agent->FailOnSignals("the agent", [this] { return log(); });
  }
  // The plug-in, started once the agent's server takes connections; it says its process
  // id first (the shell's, which the interpreter keeps).
  void startPlugin() {
    const std::string script = CORV_SOURCE_DIR "/CrossPlatform/plugin_manager/tests/registering_plugin.py";
    plugin = rig->Start(
        1, {"/bin/sh", "-c",
            "until /usr/bin/python3 -c 'import socket,sys; socket.create_connection((\"127.0.0.1\", int(sys.argv[1])))' \"$1\" "
            "2>/dev/null; do sleep 0.1; done; echo \"pid $$\"; exec /usr/bin/python3 \"$0\" --port \"$1\" --guid \"$2\" --tool Brush",
            script, std::to_string(kPluginPort), kHostedGUID});
  }
  // The keyboard with the hosted plug-in's profile on the receiver, the agent on it, the
  // plug-in registered and its window in front, a touch of the dial heard by the plug-in.
  void startWithPluginInFront() {
    const auto devices = home / "devices";
    std::filesystem::create_directories(devices);
    receiver =
        std::make_unique<ControlledReceiver>(devices, std::vector<std::string>{"--model", "0:0x6B350:Dial Keyboard"});
    ASSERT_TRUE(receiver->ready());
    startAgent(devices);
    ASSERT_TRUE(agent);
    ASSERT_NO_FATAL_FAILURE(registerPlugin());
    // The plug-in can be active before the agent has set up the dial it just found.
    std::optional<nlohmann::json> touch;
    for (auto until = std::chrono::steady_clock::now() + kGuard; !touch && std::chrono::steady_clock::now() < until;) {
      ASSERT_TRUE(receiver->command("touch 0 1"));
      touch = frame("vantor_touch_event", 2s);
      if (!touch) {
        ASSERT_TRUE(receiver->command("touch 0 0"));
      }
    }
    ASSERT_TRUE(touch) << log();
  }
  // The plug-in started and registered, its window in front.
  void registerPlugin() {
    startPlugin();
    ASSERT_TRUE(plugin);
    const auto said = plugin->WaitForLine("pid ");
    ASSERT_TRUE(said) << "the agent's server never took connections\n" << log();
    const pid_t pid = static_cast<pid_t>(std::stol(said->substr(said->find(' ') + 1)));
    ASSERT_TRUE(frame("register_ack")) << log();
    front = std::make_unique<ActiveWindow>(display->name(), pid);
    ASSERT_TRUE(front->made());
    ASSERT_TRUE(frame("activate_plugin")) << log();
  }
  std::filesystem::path package() const { return trusted / "Plugins" / kHostedGUID; }
  // The package's tools: its one tool with `option` as its first option, signed or not.
  void changeTools(const std::string& option, bool sign) const {
    std::ofstream(package() / "Manifest/tools_6b350.json", std::ios::binary | std::ios::trunc)
        << R"({"tools": [{"name": "Brush", "tool_options": [{"name": ")" << option
        << R"(", "enabled": true}]}], "tasks": [{"name": "changetoolvalue", "mac_id": 1, "ratchet_enabled": false}]})";
    if (sign) plugin_test::SignPackageFolder(*keys, package().string());
  }
  // The reload as the settings window asks it; the error's name when refused.
  std::optional<std::string> reload() {
    try {
      ipc::DaemonAccessClient(session->address())
          .call(agent::kDaemonAccessInterface, "reloadPluginWithModelIdWithExecutablePath",
                [&](sdbus::Message& m) { m << std::string(kHostedGUID) << kDialKeyboard << interpreter; }, {});
    } catch (const sdbus::Error& error) {
      return error.getName() + " " + error.getMessage();
    }
    return std::nullopt;
  }
  // What the window shows of the keyboard's first plug-in: whether it is white-listed, its
  // version; nothing while the agent knows no plug-in of the keyboard.
  std::optional<std::pair<bool, std::string>> pluginInfo() {
    bool found = false;
    plist::Dictionary info;
    ipc::DaemonAccessClient(session->address())
        .call(
            agent::kDaemonAccessInterface, "getPluginInfoAtIndexWithModelId",
            [&](sdbus::Message& m) { m << std::int32_t(0) << kDialKeyboard; },
            [&](sdbus::Message& m) {
              m >> found;
              info = ipc::DaemonAccessClient::readDictionary(m);
            });
    if (!found) return std::nullopt;
    return std::make_pair(info.getBool("whitelisted"), info.getString("version"));
  }
  std::pair<bool, std::string> shownPlugin() {
    const auto info = pluginInfo();
    EXPECT_TRUE(info);
    return info.value_or(std::make_pair(false, std::string()));
  }
  // Turns the dial by `slots` until the plug-in hears a turn of that sign (the first turn of
  // a touch only begins it): that frame, the turn frames of the other sign read before it
  // added to `otherSign`; nothing when none came in time.
  std::optional<nlohmann::json> turnHeard(int slots, std::vector<nlohmann::json>& otherSign) {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      if (!receiver->turnDial(slots)) return std::nullopt;
      while (auto turn = frame("vantor_turn_event", 2s)) {
        const int delta = turn->value("delta", 0);
        if (delta != 0 && (delta > 0) == (slots > 0)) return turn;
        if (delta != 0) otherSign.push_back(*turn);
      }
    }
    return std::nullopt;
  }
  // The count of the agent's lines holding `text`.
  std::size_t logged(const std::string& text) const {
    const std::string all = log();
    std::size_t count = 0;
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++count;
    return count;
  }

  std::filesystem::path logFile() const { return home / "agent.log"; }
  std::string log() const {
    std::ifstream in(logFile());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The plug-in's next received frame of this type (frames of other types before it are
  // passed over); nothing if none came in time.
  std::optional<nlohmann::json> frame(const std::string& type, std::chrono::milliseconds within = kGuard) {
    for (auto until = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < until;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      const auto line = plugin->ReadLine(std::max(left, std::chrono::milliseconds(1)));
      if (!line) return std::nullopt;
      if (line->rfind("received ", 0) != 0) continue;
      auto json = nlohmann::json::parse(line->substr(9), nullptr, false);
      if (json.is_object() && json.value("message_type", "") == type) return json;
    }
    return std::nullopt;
  }

  std::unique_ptr<NamespaceRig> rig;
  std::unique_ptr<corv::testing::PrivateXServer> display;
  plugin_test::TrustedKeyFolder trustedFolder;
  std::filesystem::path trusted;
  std::unique_ptr<plugin_test::TestKeyPair> keys;
  std::string interpreter;
  std::unique_ptr<RigProcess> agent;
  std::unique_ptr<RigProcess> plugin;
  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<ActiveWindow> front;
  int logLevel = 3;  // the agent's
};

TEST_F(PluginHostProcessTest, TheHostedPluginOfTheDialKeyboardsProfileGetsTheTouchAndItsRemovalStopsTheServer) {
  const auto devices = home / "devices";
  std::filesystem::create_directories(devices);
  ControlledReceiver receiver(devices, {"--model", "0:0x6B350:Dial Keyboard"});
  ASSERT_TRUE(receiver.ready());
  startAgent(devices);
  ASSERT_TRUE(agent);

  startPlugin();
  ASSERT_TRUE(plugin);
  const auto said = plugin->WaitForLine("pid ");
  ASSERT_TRUE(said) << "the agent's server never took connections\n" << log();
  const pid_t pid = static_cast<pid_t>(std::stol(said->substr(said->find(' ') + 1)));
  const auto ack = frame("register_ack");
  ASSERT_TRUE(ack) << log();

  // The plug-in's window in front: it is the active plug-in.
  ActiveWindow front(display->name(), pid);
  ASSERT_TRUE(front.made());
  const auto active = frame("activate_plugin");
  ASSERT_TRUE(active) << log();

  // The plug-in can be active before the agent has finished setting up the dial it just
  // found (a touch then reaches no listener, as on a real keyboard): the hand touches until
  // the plug-in hears it, lifting between touches.
  std::optional<nlohmann::json> touch;
  for (auto until = std::chrono::steady_clock::now() + kGuard; !touch && std::chrono::steady_clock::now() < until;) {
    ASSERT_TRUE(receiver.command("touch 0 1"));
    touch = frame("vantor_touch_event", 2s);
    if (!touch) {
      ASSERT_TRUE(receiver.command("touch 0 0"));
    }
  }
  ASSERT_TRUE(touch) << log();
  EXPECT_EQ((*touch)["touch_state"], 1);

  // The last hosted profile goes: the server stops and the plug-in's connection closes.
  bool removed = false;
  ipc::DaemonAccessClient(session->address())
      .call(
          agent::kDaemonAccessInterface, "removeProfileForPidUnitIdWithAppPath",
          [&](sdbus::Message& m) {
            m << kDialKeyboard << sim::pairedDeviceUnitId(0, static_cast<std::uint16_t>(kDialKeyboard)) << interpreter;
          },
          [&](sdbus::Message& m) { m >> removed; });
  EXPECT_TRUE(removed);
  EXPECT_TRUE(plugin->WaitForLine("closed ")) << log();
}

// RESTORE DEFAULTS on the dial keyboard's page while its plug-in is not running: the
// window's reload of the known plug-in is answered, and nothing is reloaded, nor refused.
TEST_F(PluginHostProcessTest, AReloadOfAKnownPluginWithoutASessionIsAnsweredAndReloadsNothing) {
  const auto devices = home / "devices";
  std::filesystem::create_directories(devices);
  startAgent(devices);
  ASSERT_TRUE(agent);
  // Known once the agent, on the bus, shows it.
  ASSERT_TRUE(eventually([&] {
    try {
      return pluginInfo().has_value();
    } catch (const sdbus::Error&) {
      return false;  // not on the bus yet
    }
  })) << log();
  EXPECT_EQ(reload(), std::nullopt) << log();
  // A refused reload would have its line by the time its answer came.
  EXPECT_EQ(logged("Refusing to reload plugin"), 0u) << log();
  EXPECT_EQ(logged("Reloaded plugin"), 0u) << log();
}

// The reloads the settings window asks for as the package's tools change under them (an
// option chosen, RESTORE DEFAULTS): a signed change is taken, an unsigned one leaves the
// plug-in untrusted and deaf to the dial on its open connection, a signed one again is
// taken, and a plug-in that connects again is trusted with the manifests signed now, not
// with a reading its signature never covered.
TEST_F(PluginHostProcessTest, ReloadsTrustOnlyWhatTheSignatureCoveredAndAnUntrustedPluginHearsNothing) {
  logLevel = 4;  // each dial report's line
  ASSERT_NO_FATAL_FAILURE(startWithPluginInFront());
  std::vector<nlohmann::json> otherSign;
  const auto firstTurn = turnHeard(2, otherSign);
  ASSERT_TRUE(firstTurn) << log();
  EXPECT_EQ((*firstTurn)["task_options"]["current_tool_option"], "Size");

  changeTools("Width", /*sign=*/true);
  EXPECT_EQ(reload(), std::nullopt) << log();
  EXPECT_TRUE(shownPlugin().first);

  changeTools("Unsigned", /*sign=*/false);
  EXPECT_EQ(reload(), std::nullopt) << log();
  EXPECT_FALSE(shownPlugin().first) << "a reading its signature does not cover is trusted";
  // The dial turned the other way while the plug-in is untrusted: the agent handles it,
  // the plug-in hears none of it.
  constexpr const char* kUntrustedTurn = "OnRotate, slot = -3,";
  const std::size_t handled = logged(kUntrustedTurn);
  ASSERT_TRUE(receiver->turnDial(-3));
  for (auto until = std::chrono::steady_clock::now() + kGuard;
       logged(kUntrustedTurn) <= handled && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(50ms);
  ASSERT_GT(logged(kUntrustedTurn), handled) << "the agent never handled the turn\n" << log();

  changeTools("Depth", /*sign=*/true);
  EXPECT_EQ(reload(), std::nullopt) << "a signed package again is not reloaded\n" << log();
  EXPECT_TRUE(shownPlugin().first);
  const auto trustedTurn = turnHeard(4, otherSign);
  EXPECT_TRUE(trustedTurn) << log();
  EXPECT_TRUE(otherSign.empty()) << "the untrusted plug-in heard the dial: " << otherSign.front().dump();

  // Untrusted again, then signed on disk without a reload: the plug-in connects again.
  changeTools("Unsigned", /*sign=*/false);
  EXPECT_EQ(reload(), std::nullopt) << log();
  changeTools("Signed", /*sign=*/true);
  front.reset();
  plugin.reset();
  ASSERT_NO_FATAL_FAILURE(registerPlugin());
  // The turns right after the registration may come before the agent has taken the tools
  // in (no option yet); none may carry the option no signature covered.
  std::optional<nlohmann::json> reconnectedTurn;
  for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
    reconnectedTurn = turnHeard(5, otherSign);
    ASSERT_TRUE(reconnectedTurn) << log();
    const auto option = (*reconnectedTurn)["task_options"]["current_tool_option"];
    ASSERT_NE(option, "Unsigned") << "a tool option no signature covered reached the plug-in";
    if (option != "") break;
  }
  EXPECT_EQ((*reconnectedTurn)["task_options"]["current_tool_option"], "Signed") << log();
}

// An update that writes the package's files one at a time while the window reloads: its
// "info.json" renamed over, unsigned and signed in turn, between the reloads' reads. Whatever
// a reload read, what the window is shown as trusted is what the signature covers.
TEST_F(PluginHostProcessTest, APackageRenamedOverDuringReloadsIsNeverTrustedWithWhatNoSignatureCovered) {
  ASSERT_NO_FATAL_FAILURE(startWithPluginInFront());
  const std::filesystem::path info = package() / "Manifest/info.json";
  std::string signedInfo;
  {
    std::ifstream in(info, std::ios::binary);
    signedInfo.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto unsignedInfo = nlohmann::json::parse(signedInfo);
  unsignedInfo["info"]["version"] = "6.6.6";
  const auto renameOver = [&](const std::string& text, const char* staged) {
    std::ofstream(package() / staged, std::ios::binary | std::ios::trunc) << text;
    std::filesystem::rename(package() / staged, info);
  };

  std::atomic<bool> done{false};
  std::thread update([&] {
    for (bool signedNow = false; !done; signedNow = !signedNow)
      renameOver(signedNow ? signedInfo : unsignedInfo.dump(), signedNow ? "signed.staged" : "unsigned.staged");
  });
  std::size_t trustedUnsigned = 0, refused = 0;
  const auto started = std::chrono::steady_clock::now();
  for (int round = 0; round < 200; ++round) {
    if (reload()) ++refused;
    const auto [whiteListed, version] = shownPlugin();
    if (whiteListed && version == "6.6.6") ++trustedUnsigned;
  }
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - started);
  done = true;
  update.join();
  EXPECT_EQ(trustedUnsigned, 0u) << "a reading of the unsigned info was trusted";
  EXPECT_EQ(refused, 0u) << log();
  // The reloads' warnings are limited: a minute's first, and its last one held back, written
  // as the minute ends (the limit counts the minutes the reloads took, however long).
  const std::size_t warned =
      logged("Manifest file changed since the plugin was read") + logged("Caught exception trying to reload");
  EXPECT_LE(warned, 2 * (static_cast<std::size_t>(minutes.count()) + 1)) << log();

  renameOver(signedInfo, "signed.staged");
  EXPECT_EQ(reload(), std::nullopt);
  EXPECT_EQ(shownPlugin(), std::make_pair(true, std::string("1.0.0")));
}

}  // namespace
}  // namespace agent::testing

int main(int argc, char** argv) {
  // Before any thread: only a single-threaded process may make a user namespace.
  if (::geteuid() != 0) corv::testing::EnterOwnRoot(agent::testing::ownRootRefused);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
