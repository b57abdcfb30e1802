// The popup through CorvMgrDaemon as a process: the agent on private buses with a simulated
// mouse that has application profiles, the window's link to it, a made-up desktop (GIMP and
// Firefox installed system-wide, the user's copy of Firefox's entry, the window's own entry)
// and a made-up /proc in which GIMP and a helper without a desktop entry run; a plug-in
// package being developed for the mouse, which the agent offers in its developer mode.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileSystemModel>

#include <cstdlib>
#include <fstream>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/EditorServices.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/AppSS/AppSSOpenPanelProxyModel.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/AppSS/tests/FixtureDesktop.h"
#include "Mac/PreferencePane/AppSS/tests/PopupTestPage.h"
#include "Mac/PreferencePane/Controls/QBUIThumbSwitch.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/UserInfoCodec.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/RecordedLinks.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"

namespace agent::testing {
namespace {

using namespace prefpane;
using prefpane::testing::FixtureDesktop;
using prefpane::testing::PopupTestPage;

constexpr std::uint32_t kModel = 0x2B030;

class EventLog : public AppSSAnalytics {
 public:
  void applicationSpecificSettingsEnabled(bool enabled, std::uint32_t, std::uint32_t) override {
    events.push_back(enabled ? "enabled" : "disabled");
  }
  void applicationProfileAdded(const std::string& name, const std::optional<plist::Dictionary>&, std::uint32_t,
                               std::uint32_t) override {
    events.push_back("added " + name);
  }
  void applicationProfileRemoved(const std::string& name, std::uint32_t, std::uint32_t) override {
    events.push_back("removed " + name);
  }
  void addApplicationProfileButtonClicked() override { events.push_back("add clicked"); }
  std::vector<std::string> events;
};

std::vector<std::string> rows(const std::optional<AppSSList>& list) {
  std::vector<std::string> out;
  for (const AppSSListEntry& entry : list.value_or(AppSSList{})) {
    if (const std::int64_t* marker = markerOf(entry)) out.push_back(std::to_string(*marker));
    else if (const auto* profile = std::get_if<plist::Dictionary>(&entry)) out.push_back("P:" + profile->getString("name"));
    else out.push_back(std::get<AppSSApplication>(entry).name);
  }
  return out;
}

int rowOf(const std::optional<AppSSList>& list, const std::string& name) {
  const auto all = rows(list);
  const auto it = std::find(all.begin(), all.end(), name);
  return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

constexpr const char* kSketcherPlugin = "7b1e5d2c-4a3f-4e8b-9c0d-1e2f3a4b5c6d";

// An environment variable taken away for the life of the object (the agent inherits the
// test's environment).
class UnsetDuringTest {
 public:
  explicit UnsetDuringTest(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) before_ = value;
    ::unsetenv(name);
  }
  ~UnsetDuringTest() {
    if (before_) ::setenv(name_, before_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> before_;
};

class PopupOnRealAgentTest : public SimulatedMouseAgentTest {
 protected:
  // The simulated mouse's unit id as the agent lists it, once it does.
  static std::optional<std::uint32_t> unitOfMouse(ipc::DaemonAccessClient& reader) {
    std::optional<std::uint32_t> unit;
    for (auto until = std::chrono::steady_clock::now() + kGuard; !unit && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(20ms))
      try {
        for (const plist::Dictionary& record : reader.getDeviceInfoList())
          if (static_cast<std::uint32_t>(record.getInteger("productId")) == kModel)
            unit = static_cast<std::uint32_t>(record.getInteger("unitId"));
      } catch (const std::exception&) {
      }
    return unit;
  }
  // Lets the popup's list computations come back; whether they have.
  static bool settled(const AppSSPopupController& popup) {
    for (auto until = std::chrono::steady_clock::now() + kGuard;
         popup.pendingListComputations() > 0 && std::chrono::steady_clock::now() < until;)
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
    return popup.pendingListComputations() == 0;
  }
  // A plug-in package in the user's development folder of plug-ins, for the simulated mouse,
  // naming one program.
  void installDevelopedPlugin(const std::string& guid, const std::string& name, const std::string& program) {
    const auto manifests = home / ".local/share/corvane/Plugins" / guid / "Manifest";
    std::filesystem::create_directories(manifests);
    std::ofstream(manifests / "info.json") << R"({"GUID": ")" << guid << R"(", "info": {"name": ")" << name
                                           << R"(", "api_version": "2.0", "mac_paths": [{"path": ")" << program
                                           << R"("}]}})";
    std::ofstream(manifests / "defaults_2b030.json") << "{}";
    std::ofstream(manifests / "tools_2b030.json") << R"({"tools": [], "tasks": []})";
  }
};

TEST_F(PopupOnRealAgentTest, ProfilesAreAddedEditedAndRemovedInTheAgent) {
  FixtureDesktop desktop;
  const std::string gimp = desktop.program("gimp");
  const std::string firefox = desktop.program("firefox");
  const std::string helper = desktop.program("indexer");
  desktop.entry(desktop.systemApplications(), "org.gimp.GIMP", "GIMP", "gimp");
  desktop.entry(desktop.systemApplications(), "firefox", "Firefox", "firefox");
  desktop.entry(desktop.userApplications(), "firefox", "Firefox (mine)", "firefox");
  desktop.entry(desktop.systemApplications(), kAppSSOwnBundleIdentifier, "Corv Brivel", desktop.program("corv-brivel"));
  desktop.run(1200, gimp);
  desktop.run(1201, helper);

  // The mouse's stored settings hold its (empty) application profiles.
  ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.manager.setting.0002b030.plist",
                                           plist::Dictionary{{"profiles", plist::Dictionary{{"profileData",
                                                                                             plist::Dictionary{}}}}}));
  // A plug-in package being developed for the mouse, serving a program without a desktop
  // entry, and the agent's developer mode, under which unsigned packages are offered.
  const std::string sketcher = desktop.program("sketcher");
  installDevelopedPlugin(kSketcherPlugin, "Sketcher", sketcher);
  ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.manager.setting.ffff.plist",
                                           plist::Dictionary{{"DeveloperModeOn", true}}));
  const UnsetDuringTest ownDataHome("XDG_DATA_HOME");
  const auto folder = home / "devices";
  std::filesystem::create_directories(folder);
  ControlledReceiver receiver(folder, {"--model", "0:0x2B030:Sim Profiles Mouse"});
  ASSERT_TRUE(receiver.ready());
  AgentProcess agent(home, session->address(), system->address(), "agent.log", folder.string());

  runloop::ManualRunLoop loop;
  prefpane::DBusAgentBus paneBus(loop, session->address(), corv::testing::patience());
  defaults::UserDefaults hostDefaults("com.corvane.brivel", home / "window-defaults");
  prefpane::QBUIDaemonInterface link({&loop, &paneBus, &hostDefaults, home / "com.corvane.manager.daemon.plist"});
  prefpane::WindowKeyboardGrabs keyboardGrabs;
  prefpane::PluginLocalizedStringReader pluginTexts;
  ipc::DaemonAccessClient reader(session->address());
  const std::optional<std::uint32_t> unit = unitOfMouse(reader);
  ASSERT_TRUE(unit) << agent.log();

  // The popup reaches the agent through the window's link.
  EventLog analytics;
  InstantAppSSAnimator animator;
  int settingsChanges = 0;
  std::vector<std::string> confirmations;
  Qt::KeyboardModifiers held;
  AppSSPopupController::Context context;
  context.link = &link;
  context.discovery = [environment = desktop.environment()] { return environment; };
  context.animator = &animator;
  context.analytics = &analytics;
  context.settingsChanged = [&] { ++settingsChanges; };
  context.showDeleteConfirmation = [&](const QString& name) { confirmations.push_back(name.toStdString()); };
  context.showBackgroundShade = [](bool) {};
  context.modifiers = [&] { return held; };

  FixedPageClass pageClass{{"PopupTestPage", {kModel}, {}, 1, {}, {}}};
  auto device = std::make_shared<PrefDeviceModel>();
  device->modelId = kModel;
  device->unitId = *unit;
  prefpane::testing::RecordedLinks recordedLinks;
  const auto optionEditors = AssignmentOptionsControllerFactory::withWindowEditors();
  const std::set<std::string> packedLayouts;  // the page builds from none
  PopupTestPage page("PopupTestPage", kModel, device, pageClass,
                     EditorServices{link, keyboardGrabs, pluginTexts, prefpane::testing::keylessResources(), nullptr,
                                    optionEditors, recordedLinks.links, packedLayouts, loop});
  page.view()->resize(800, 600);
  QWidget window;
  window.resize(800, 600);
  AppSSPopupController popup(&window, prefpane::testing::keylessResources(), context);
  popup.setAssociatedDeviceVC(&page);
  auto settle = [&] { return settled(popup); };
  popup.showAppSSPopup();
  ASSERT_TRUE(settle());

  // Switching on.
  popup.enableSwitch()->setStateShouldAnimateStateChange(1, false);
  popup.enableAppSpecificSettingsSwitchWasChanged();
  EXPECT_TRUE(reader.getDeviceSettingsUnitId(kModel, *unit).getBool(kDaemonKeyProfilesEnabled)) << agent.log();
  EXPECT_EQ(settingsChanges, 1);
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"enabled"}));

  // The applications offered.
  popup.updateBadge();
  ASSERT_TRUE(settle());
  popup.appListTableView()->chooseRow(rowOf(popup.deviceProfilesList(), "103"));
  EXPECT_EQ(rows(popup.finalListOfApplications()),
            (std::vector<std::string>{"101", "104", "Sketcher", "105", "106", "GIMP", "107", "Firefox (mine)", "108",
                                      "109", "110"}))
      << agent.log();
  ASSERT_TRUE(popup.mirellePotentials());
  ASSERT_EQ(popup.mirellePotentials()->size(), 1u);
  EXPECT_EQ(std::get<AppSSApplication>(popup.mirellePotentials()->front()).path, sketcher);
  EXPECT_EQ(popup.shownPanel(), 2u);

  // Picking GIMP: the agent keeps a profile for its program, which the page edits.
  popup.runningAppListTableView()->chooseRow(rowOf(popup.finalListOfApplications(), "GIMP"));
  ASSERT_TRUE(settle());
  plist::Array profiles;
  reader.call(ipc::DaemonAccessClient::kInterface, "getProfilesListForPidUnitId",
              [&](sdbus::Message& m) { m << kModel << *unit; },
              [&](sdbus::Message& m) {
                const plist::Value list = ipc::UserInfoCodec::readVariant(m);
                if (list.asArray()) profiles = *list.asArray();
              });
  ASSERT_EQ(profiles.size(), 1u) << agent.log();
  EXPECT_EQ(profiles[0].asDict()->getString("path"), gimp);
  EXPECT_EQ(page.currentConfiguredProfilePath, gimp);
  plist::Dictionary gimpSettings;
  reader.call(ipc::DaemonAccessClient::kInterface, "getDeviceSettingsUnitIdForAppPathForSettingsGroup",
              [&](sdbus::Message& m) { m << kModel << *unit << gimp << std::string(); },
              [&](sdbus::Message& m) { gimpSettings = ipc::DaemonAccessClient::readDictionary(m); });
  EXPECT_FALSE(gimpSettings.empty()) << agent.log();
  EXPECT_EQ(analytics.events.back(), "added GIMP");

  // The open panel greys out GIMP now.
  popup.showAppSSPopup();
  ASSERT_TRUE(settle());
  EXPECT_FALSE(popup.panelShouldEnablePath((desktop.systemApplications() / "org.gimp.GIMP.desktop").string()));
  EXPECT_TRUE(popup.panelShouldEnablePath((desktop.systemApplications() / "firefox.desktop").string()));

  // A plain click on GIMP's delete button asks first; Option alone removes it at once, and the
  // page returns to all applications.
  auto* cell = dynamic_cast<QBUIAppSSTableCellView*>(
      popup.appListTableView()->cellWidget(rowOf(popup.deviceProfilesList(), "P:GIMP"), 0));
  ASSERT_NE(cell, nullptr);
  popup.deleteButtonWasClickedOnCell(cell);
  EXPECT_EQ(confirmations, (std::vector<std::string>{"GIMP"}));
  popup.applicationProfileRemovalWasCanceled();
  popup.showAppSSPopup();
  ASSERT_TRUE(settle());
  cell = dynamic_cast<QBUIAppSSTableCellView*>(
      popup.appListTableView()->cellWidget(rowOf(popup.deviceProfilesList(), "P:GIMP"), 0));
  ASSERT_NE(cell, nullptr);
  held = Qt::AltModifier;
  popup.deleteButtonWasClickedOnCell(cell);
  ASSERT_TRUE(settle());
  EXPECT_EQ(confirmations.size(), 1u);
  EXPECT_EQ(rows(popup.deviceProfilesList()), (std::vector<std::string>{"101", "102", "103", "110"})) << agent.log();
  EXPECT_EQ(page.currentConfiguredProfilePath, "");
  EXPECT_EQ(analytics.events.back(), "removed GIMP");
}

// The popup reaches the agent through the window's link handed in, on the bus the link
// talks to it on (its list computations too), not on the environment's session bus (here
// another private bus, without the agent).
TEST_F(PopupOnRealAgentTest, ThePopupReachesTheAgentOnTheWindowsBusNotTheEnvironments) {
  FixtureDesktop desktop;
  const std::string gimp = desktop.program("gimp");
  desktop.entry(desktop.systemApplications(), "org.gimp.GIMP", "GIMP", "gimp");
  desktop.run(1200, gimp);
  const auto folder = home / "devices";
  std::filesystem::create_directories(folder);
  ControlledReceiver receiver(folder, {"--model", "0:0x2B030:Sim Profiles Mouse"});
  ASSERT_TRUE(receiver.ready());
  AgentProcess agent(home, session->address(), system->address(), "agent.log", folder.string());
  ipc::DaemonAccessClient reader(session->address());
  const std::optional<std::uint32_t> unit = unitOfMouse(reader);
  ASSERT_TRUE(unit) << agent.log();

  // The window's link on the agent's bus; the environment names the other bus.
  const char* kSessionVariable = "DBUS_SESSION_BUS_ADDRESS";
  const UnsetDuringTest restoreSession(kSessionVariable);
  ::setenv(kSessionVariable, system->address().c_str(), 1);
  runloop::ManualRunLoop loop;
  prefpane::DBusAgentBus paneBus(loop, session->address(), corv::testing::patience());
  defaults::UserDefaults hostDefaults("com.corvane.brivel", home / "window-defaults");
  prefpane::QBUIDaemonInterface link({&loop, &paneBus, &hostDefaults, home / "com.corvane.manager.daemon.plist"});
  prefpane::WindowKeyboardGrabs keyboardGrabs;
  prefpane::PluginLocalizedStringReader pluginTexts;
  ASSERT_TRUE(prefpane::testing::linkedProxyOf(loop, link)) << agent.log();

  // The popup with the window's link handed in (no agents of its own).
  EventLog analytics;
  InstantAppSSAnimator animator;
  AppSSPopupController::Context context;
  context.link = &link;
  context.discovery = [environment = desktop.environment()] { return environment; };
  context.animator = &animator;
  context.analytics = &analytics;
  context.settingsChanged = [] {};
  context.showBackgroundShade = [](bool) {};
  FixedPageClass pageClass{{"PopupTestPage", {kModel}, {}, 1, {}, {}}};
  auto device = std::make_shared<PrefDeviceModel>();
  device->modelId = kModel;
  device->unitId = *unit;
  prefpane::testing::RecordedLinks recordedLinks;
  const auto optionEditors = AssignmentOptionsControllerFactory::withWindowEditors();
  const std::set<std::string> packedLayouts;  // the page builds from none
  PopupTestPage page("PopupTestPage", kModel, device, pageClass,
                     EditorServices{link, keyboardGrabs, pluginTexts, prefpane::testing::keylessResources(), nullptr,
                                    optionEditors, recordedLinks.links, packedLayouts, loop});
  QWidget window;
  window.resize(800, 600);
  AppSSPopupController popup(&window, prefpane::testing::keylessResources(), context);
  popup.setAssociatedDeviceVC(&page);
  popup.showAppSSPopup();
  ASSERT_TRUE(settled(popup));

  // Switching on is stored by the agent; GIMP picked from the chooser gets its profile there,
  // and the list the worker fetches from the agent shows it.
  popup.enableSwitch()->setStateShouldAnimateStateChange(1, false);
  popup.enableAppSpecificSettingsSwitchWasChanged();
  EXPECT_TRUE(reader.getDeviceSettingsUnitId(kModel, *unit).getBool(kDaemonKeyProfilesEnabled)) << agent.log();
  popup.updateBadge();
  ASSERT_TRUE(settled(popup));
  popup.appListTableView()->chooseRow(rowOf(popup.deviceProfilesList(), "103"));
  ASSERT_GE(rowOf(popup.finalListOfApplications(), "GIMP"), 0);
  popup.runningAppListTableView()->chooseRow(rowOf(popup.finalListOfApplications(), "GIMP"));
  ASSERT_TRUE(settled(popup));
  popup.showAppSSPopup();
  ASSERT_TRUE(settled(popup));
  EXPECT_GE(rowOf(popup.deviceProfilesList(), "P:GIMP"), 0) << agent.log();
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"enabled", "add clicked", "added GIMP"}));
}

}  // namespace
}  // namespace agent::testing
