// The cross-computer status item of the running agent, read as a panel reads it: the test
// owns the session bus's StatusNotifierWatcher; a mouse of a cross-computer model on the
// simulated receiver reports its state, the agent registers its item with the watcher, and
// the item's menu, opened and used over the bus, switches the feature in the mouse's
// settings (read back as the settings window reads them). A panel that hangs (its watcher
// takes the registration and never answers) holds up neither the agent's start nor its
// answers to the settings window. On a session bus other users can reach, another user's
// process calling the menu is refused and the feature stays as it is.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include <string>

#include "Mac/Daemon/app/tests/CrossComputerMouseAgent.h"
#include "Mac/Daemon/app/tests/ForgedLogLines.h"
#include "Platform/desktop/tests/ConnectionOnLoop.h"
#include "Platform/desktop/tests/TestStatusNotifierWatcher.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/tests/ChildProcess.h"
#include "testing/Patience.h"

namespace agent::testing {
namespace {

constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
using Properties = std::map<std::string, sdbus::Variant>;
using LayoutEntry = sdbus::Struct<int32_t, Properties, std::vector<sdbus::Variant>>;

class TravexStatusItemProcessTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    panelSide = std::make_unique<desktop::testing::ConnectionOnLoop>(session->address());
    watcher = std::make_unique<desktop::testing::TestStatusNotifierWatcher>(*panelSide, watcherAnswers);
    ASSERT_NO_FATAL_FAILURE(mouse.start(home, session->address(), system->address()));
    panel = sdbus::createSessionBusConnectionWithAddress(session->address());
  }
  void TearDown() override {
    mouse.stopAgent();
    watcher.reset();
    panelSide.reset();
    SimulatedMouseAgentTest::TearDown();
  }

  // The global revision of the mouse's feature settings, once `done` holds (bounded).
  std::optional<plist::Dictionary> globalSettingsWhen(const std::function<bool(const plist::Dictionary&)>& done) {
    const auto globalOf = [](const plist::Dictionary& settings) -> const plist::Dictionary* {
      const plist::Dictionary* travex = settings.getDict("travexSettings");
      return travex ? travex->getDict("global_settings") : nullptr;
    };
    const auto settings = mouse.settingsWhen([&](const plist::Dictionary& s) {
      const plist::Dictionary* global = globalOf(s);
      return global && done(*global);
    });
    if (!settings) return std::nullopt;
    return *globalOf(*settings);
  }

  // The mouse's feature settings once it took part on this computer (bounded), as the
  // settings window reads them.
  std::optional<plist::Dictionary> configurationOfThisComputer() {
    const auto settings = mouse.settingsWhen(&CrossComputerMouseAgent::thisComputerTakesPart);
    if (!settings) return std::nullopt;
    return *settings->getDict("travexSettings");
  }

  // The window adds a second computer the mouse was paired with (not taking part now), so
  // the feature has a state to show.
  void addASecondComputer(plist::Dictionary configuration) {
    plist::Array hosts = *configuration.getArray("hostsinfos");
    plist::Dictionary other = *hosts[1].asDict();
    other.set("status", 1);
    other.set("host_name", "made-up-desk");
    other.set("host_id", "0f1e2d3c-made-up-desk");
    other.set("configured", false);
    other.set("revision", other.getInteger("revision") + 10);
    hosts[1] = other;
    configuration.set("hostsinfos", hosts);
    plist::Dictionary global = configuration.getDict("global_settings") ? *configuration.getDict("global_settings")
                                                                        : plist::Dictionary{};
    global.set("enabled", 1);
    global.set("global_revision", global.getInteger("global_revision") + 10);
    configuration.set("global_settings", global);
    mouse.store(plist::Dictionary{{"travexSettings", configuration}});
  }

  // The whole menu as a panel reads it.
  static LayoutEntry layoutOf(sdbus::IProxy& menu) {
    uint32_t revision = 0;
    LayoutEntry root;
    menu.callMethod("GetLayout")
        .onInterface(kMenuInterface)
        .withArguments(int32_t(0), int32_t(-1), std::vector<std::string>{})
        .storeResultsTo(revision, root);
    return root;
  }
  static void clickTheSwitch(sdbus::IProxy& menu) {
    menu.callMethod("Event")
        .onInterface(kMenuInterface)
        .withArguments(int32_t(1), std::string("clicked"), sdbus::Variant(int32_t(0)), uint32_t(0));
  }

  desktop::testing::TestStatusNotifierWatcher::Answers watcherAnswers =
      desktop::testing::TestStatusNotifierWatcher::Answers::kAtOnce;
  std::unique_ptr<desktop::testing::ConnectionOnLoop> panelSide;
  std::unique_ptr<desktop::testing::TestStatusNotifierWatcher> watcher;
  CrossComputerMouseAgent mouse;
  std::unique_ptr<sdbus::IConnection> panel;
};

TEST_F(TravexStatusItemProcessTest, TheMousesStateShowsAnItemWhoseMenuSwitchesTheFeature) {
  const auto configuration = configurationOfThisComputer();
  ASSERT_TRUE(configuration) << mouse.log();
  ASSERT_TRUE(watcher->registered(0).empty());  // one computer only: nothing to show
  addASecondComputer(*configuration);

  const auto registered = watcher->registered(1);
  ASSERT_EQ(registered.size(), 1u) << mouse.log();
  const std::string sender = registered[0].substr(0, registered[0].find('/'));
  const std::string path = registered[0].substr(registered[0].find('/'));
  auto item = sdbus::createProxy(*panel, sender, path);
  const std::string icon = item->getProperty("IconName").onInterface("org.kde.StatusNotifierItem").get<std::string>();
  EXPECT_EQ(icon.rfind("corvane-travex-", 0), 0u) << icon;
  const std::string themePath =
      item->getProperty("IconThemePath").onInterface("org.kde.StatusNotifierItem").get<std::string>();
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(themePath) / "hicolor/scalable/status" / (icon + ".svg")))
      << themePath;
  const sdbus::ObjectPath menuPath =
      item->getProperty("Menu").onInterface("org.kde.StatusNotifierItem").get<sdbus::ObjectPath>();
  auto menu = sdbus::createProxy(*panel, sender, menuPath);

  const auto before = globalSettingsWhen([](const plist::Dictionary& g) { return g.contains("global_revision"); });
  ASSERT_TRUE(before) << mouse.log();
  const std::int64_t enabled = before->getInteger("enabled");

  // The menu is brought up to date as it opens: the switch says what it will do.
  bool needUpdate = false;
  menu->callMethod("AboutToShow").onInterface(kMenuInterface).withArguments(int32_t(0)).storeResultsTo(needUpdate);
  const LayoutEntry root = layoutOf(*menu);
  ASSERT_FALSE(root.get<2>().empty());
  const LayoutEntry toggle = root.get<2>()[0].get<LayoutEntry>();
  EXPECT_EQ(toggle.get<0>(), 1);
  EXPECT_EQ(toggle.get<1>().at("label").get<std::string>(), enabled ? "Turn Off Travex" : "Turn On Travex");

  clickTheSwitch(*menu);
  const auto after = globalSettingsWhen([&](const plist::Dictionary& g) {
    return g.getInteger("global_revision") == before->getInteger("global_revision") + 1;
  });
  ASSERT_TRUE(after) << mouse.log();
  EXPECT_EQ(after->getInteger("enabled"), enabled ? 0 : 1);
}

// With the item and its menu on the bus, every method of the agent that takes text, the
// menu's and the item's too, is called with texts that would forge lines of the agent's
// log: no line of the log is then anyone's but the agent's.
TEST_F(TravexStatusItemProcessTest, NoMethodOfTheAgentWithItsItemShownForgesALineOfTheLog) {
  const auto configuration = configurationOfThisComputer();
  ASSERT_TRUE(configuration) << mouse.log();
  addASecondComputer(*configuration);
  ASSERT_EQ(watcher->registered(1).size(), 1u) << mouse.log();
  auto caller = sdbus::createSessionBusConnectionWithAddress(session->address());
  const auto methods = textMethodsOf(*caller, mouse.agent->pid());
  for (const char* name : {"Event", "EventGroup", "GetProperty", "GetLayout", "GetGroupProperties"})
    EXPECT_TRUE(std::any_of(methods.begin(), methods.end(), [&](const ConnectionMethod& found) {
      return found.second.interface == kMenuInterface && found.second.name == name;
    })) << name << " of the menu is not among the agent's methods";
  callWithEveryForgery(*caller, methods, {{0}, {kCrossComputerModel, mouse.unitId}}, corv::testing::patience());
  ipc::DaemonAccessClient(session->address()).getDaemonVersion();  // the work the calls began is done
  expectOnlyTheAgentsOwnLines(mouse.agent->completeLines());
}

class HungPanelProcessTest : public TravexStatusItemProcessTest {
 protected:
  HungPanelProcessTest() { watcherAnswers = desktop::testing::TestStatusNotifierWatcher::Answers::kNever; }
  void SetUp() override {
    // The agent's bus calls wait for their answers for as long as it takes: one that waited
    // for the watcher would never come back. The test's own calls keep their time-outs.
    ::setenv("SYSTEMD_BUS_TIMEOUT", "infinity", 1);
    TravexStatusItemProcessTest::SetUp();
    ::unsetenv("SYSTEMD_BUS_TIMEOUT");
  }
};

TEST_F(HungPanelProcessTest, TheAgentAnswersWhileTheWatcherHoldsItsRegistration) {
  // The agent came up with the hung watcher on the bus (SetUp waited for its start).
  const auto configuration = configurationOfThisComputer();
  ASSERT_TRUE(configuration) << mouse.log();
  addASecondComputer(*configuration);
  const auto registered = watcher->registered(1);
  ASSERT_EQ(registered.size(), 1u) << mouse.log();

  // The registration is not answered, ever: the agent still serves the settings window
  // (the mouse's settings as the window changed them) and the panel's reads of the item.
  ipc::DaemonAccessClient client(session->address());
  const plist::Dictionary settings = client.getDeviceSettingsUnitId(kCrossComputerModel, mouse.unitId);
  const plist::Dictionary* travex = settings.getDict("travexSettings");
  ASSERT_NE(travex, nullptr) << mouse.log();
  const plist::Array* hosts = travex->getArray("hostsinfos");
  ASSERT_TRUE(hosts && hosts->size() == 3 && (*hosts)[1].asDict()) << mouse.log();
  EXPECT_EQ((*hosts)[1].asDict()->getString("host_name"), "made-up-desk");
  const std::string sender = registered[0].substr(0, registered[0].find('/'));
  auto item = sdbus::createProxy(*panel, sender, registered[0].substr(registered[0].find('/')));
  EXPECT_EQ(item->getProperty("IconName").onInterface("org.kde.StatusNotifierItem").get<std::string>().rfind(
                "corvane-travex-", 0),
            0u);
  // A second settings window's call, made after the item's reads, is answered too.
  EXPECT_FALSE(client.getDeviceInfoList().empty()) << mouse.log();
  EXPECT_EQ(watcher->registered(1).size(), 1u);  // still the one registration, unanswered
}

class OtherUserPanelProcessTest : public TravexStatusItemProcessTest {
 protected:
  static constexpr uid_t kOtherUid = 65534;  // nobody
  OtherUserPanelProcessTest() { sessionUsers = ipc::testing::PrivateBus::Users::kEveryone; }
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "starting a process as a second user needs root (setuid: Operation not permitted)";
    TravexStatusItemProcessTest::SetUp();
  }

  // What the menu caller, run as `uid`, printed (one line per call); empty when it failed.
  std::string callMenuAs(uid_t uid, const std::string& sender, const std::string& menuPath) {
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) return {};
    const pid_t caller = ipc::testing::startChildProcess({CORV_STATUS_MENU_CALLER, session->address(), sender, menuPath},
                                                         uid, -1, output[1]);
    ::close(output[1]);
    std::string printed;
    char buffer[256];
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, size_t(got));
    ::close(output[0]);
    int status = 0;
    if (caller < 0 || ::waitpid(caller, &status, 0) != caller || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      ADD_FAILURE() << "the menu caller ended with status " << status;
    return printed;
  }
};

TEST_F(OtherUserPanelProcessTest, AnotherUsersCallsOfTheMenuAreRefusedAndTheFeatureStaysAsItIs) {
  const auto configuration = configurationOfThisComputer();
  ASSERT_TRUE(configuration) << mouse.log();
  addASecondComputer(*configuration);
  const auto registered = watcher->registered(1);
  ASSERT_EQ(registered.size(), 1u) << mouse.log();
  const std::string sender = registered[0].substr(0, registered[0].find('/'));
  auto item = sdbus::createProxy(*panel, sender, registered[0].substr(registered[0].find('/')));
  const std::string menuPath =
      item->getProperty("Menu").onInterface("org.kde.StatusNotifierItem").get<sdbus::ObjectPath>();
  const auto before = globalSettingsWhen([](const plist::Dictionary& g) { return g.contains("global_revision"); });
  ASSERT_TRUE(before) << mouse.log();

  EXPECT_EQ(callMenuAs(kOtherUid, sender, menuPath),
            "AboutToShow org.freedesktop.DBus.Error.AccessDenied\n"
            "GetLayout org.freedesktop.DBus.Error.AccessDenied\n"
            "GetGroupProperties org.freedesktop.DBus.Error.AccessDenied\n"
            "Event org.freedesktop.DBus.Error.AccessDenied\n");
  // This user's panel is served, and its click switches the feature once: the other
  // user's click, handled before it, did nothing.
  auto menu = sdbus::createProxy(*panel, sender, menuPath);
  const LayoutEntry root = layoutOf(*menu);
  ASSERT_FALSE(root.get<2>().empty());
  clickTheSwitch(*menu);
  const auto revisionOf = [](const plist::Dictionary& g) { return g.getInteger("global_revision"); };
  ASSERT_TRUE(globalSettingsWhen([&](const plist::Dictionary& g) { return revisionOf(g) > revisionOf(*before); }))
      << mouse.log();
  ipc::DaemonAccessClient(session->address()).getDeviceInfoList();  // what was queued before is done
  const auto after = globalSettingsWhen([](const plist::Dictionary&) { return true; });
  ASSERT_TRUE(after) << mouse.log();
  EXPECT_EQ(revisionOf(*after), revisionOf(*before) + 1);
  EXPECT_EQ(after->getInteger("enabled"), before->getInteger("enabled") ? 0 : 1);
  EXPECT_THAT(mouse.log(), ::testing::HasSubstr("refused Event from :"));
  EXPECT_THAT(mouse.log(), ::testing::HasSubstr("its connection is of user " + std::to_string(kOtherUid)));
}

}  // namespace
}  // namespace agent::testing
