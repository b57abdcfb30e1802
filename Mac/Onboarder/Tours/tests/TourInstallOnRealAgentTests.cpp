// A guided tour's installation end to end: CorvMgrDaemon as a process on private buses
// with the simulated 0x2B030, plug-in packages for the Photoshop and Lightroom plug-ins
// whose applications are programs of the test's home, and the real Plugsetter on a test
// root (behind a stand-in for the elevation) with a stand-in for the extension manager
// tool. The page's install-profiles command opens the tour with both plug-ins chosen;
// their results come back as the agent's plug-in install notifications.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Mac/Onboarder/Tours/DeviceOnboardingViewController.h"
#include "Mac/Onboarder/Tours/GuidedTours.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/PaneLog.h"
#include "Mac/PreferencePane/PaneResources.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorController.h"
#include "Mac/Onboarder/Tours/tests/TourWindowOnRealAgent.h"
#include "Mac/PreferencePane/tests/WindowOnRealAgent.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/plist/File.h"
#include "Plugsetter/Common/DictionaryJSON.h"
#include "Plugsetter/Common/PlugsetterTable.h"

namespace onboarder::tours {
namespace {

using namespace std::chrono_literals;
using prefpane::testing::WindowOnRealAgent;

constexpr std::uint32_t kMouse = 0x2B030;
constexpr const char* kPhotoshop = "b230b36c-c624-40e3-a120-5486fdf4df0e";
constexpr const char* kLightroom = "e9710460-cf66-49a2-80ed-5ee8a1b267e5";
const std::string kScripts = CORV_SOURCE_DIR "/Mac/Daemon/plugins/tests/";

DeviceOnboardingViewController* shownTour(prefpane::PrefsPane& pane) {
  const auto& shown = pane.modalQueue().arrayModalViewControllers();
  return shown.empty() ? nullptr : dynamic_cast<DeviceOnboardingViewController*>(shown.front().get());
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

struct Outcome {
  bool succeeded;
  std::string app;
};

TEST(TourInstallOnRealAgent, TheChosenPluginsInstallTheirFailuresShowAndTryAgainAsksOnlyForThem) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  agent::testing::AgentBuses buses;
  corv::testing::TempDir home;

  // The two applications, and a package for each plug-in that serves the mouse (unsigned:
  // the agent offers them in developer mode).
  const std::pair<const char*, const char*> plugins[] = {{kPhotoshop, "photoshop"}, {kLightroom, "lightroom"}};
  for (const auto& [guid, program] : plugins) {
    const auto path = home / "apps" / program;
    writeFile(path, "#!/bin/sh\n");
    std::filesystem::permissions(path, std::filesystem::perms(0755));
    const auto manifests = home / ".local/share/corvane/Plugins" / guid / "Manifest";
    writeFile(manifests / "info.json", std::string(R"({"GUID": ")") + guid + R"(", "info": {"name": ")" + program +
                                           R"(", "api_version": "2.0", "mac_paths": [{"path": ")" + path.string() +
                                           R"("}]}})");
    writeFile(manifests / "defaults_2b030.json", "{}");
    writeFile(manifests / "tools_2b030.json", R"({"tools": [], "tasks": []})");
    // The application's picture in the package's gallery.
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::darkCyan);
    std::filesystem::create_directories(manifests.parent_path() / "Gallery");
    ASSERT_TRUE(icon.save(QString::fromStdString((manifests.parent_path() / "Gallery" / program).string() + ".icns"),
                          "PNG"));
  }
  ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.manager.setting.ffff.plist",
                                           plist::Dictionary{{"DeveloperModeOn", true}}));

  // Plugsetter on the shipped table's layout below a test root, started through the
  // stand-in elevation; the extension manager stand-in fails.
  const std::filesystem::path root = home / "plugsetter-root";
  const std::filesystem::path tableFile = home / "plugsetter.json";
  auto table = plugsetter::loadFromJSONFile(CORV_SOURCE_DIR "/packaging/files/plugsetter.json");
  ASSERT_TRUE(table);
  (*table)["owner"] = ::getpwuid(::getuid())->pw_name;
  (*table)["group"] = ::getgrgid(::getgid())->gr_name;
  std::ofstream(tableFile) << table->dump();
  auto places = plugsetter::PlugsetterTable::load(tableFile);
  ASSERT_TRUE(places.ok()) << places.error();
  places->placeBelow(root);
  writeFile(places->lightroomSource / "Info.lua", "return {}\n");
  writeFile(places->extensionManager, "#!/bin/sh\nexit 1\n");
  std::filesystem::permissions(places->extensionManager, std::filesystem::perms(0755));
  const std::filesystem::path wrapper = home / "plugsetter-on-test-root.sh";
  writeFile(wrapper, "#!/bin/sh\nexec '" CORV_PLUGSETTER "' \"$@\" --table '" + tableFile.string() + "' --root '" +
                         root.string() + "'\n");
  std::filesystem::permissions(wrapper, std::filesystem::perms(0755));
  ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.tarsel.plist",
                                           plist::Dictionary{{"PluginInstallerElevation", kScripts + "fake_elevation.sh"},
                                                             {"PlugsetterPath", wrapper.string()}}));
  // The mouse has had its first tour (none opens by itself) and holds application profiles.
  ASSERT_TRUE(plist::writePropertyListFile(
      home / ".config/corvane/com.corvane.manager.setting.0002b030.plist",
      plist::Dictionary{{"profiles", plist::Dictionary{{"profileData", plist::Dictionary{}}}}}));

  const auto devicesFolder = home / "hid";
  std::filesystem::create_directories(devicesFolder);
  agent::testing::ControlledReceiver receiver(devicesFolder, {"--model", "0:0x2B030:Made-up Nuvrel"});
  ASSERT_TRUE(receiver.ready());
  agent::testing::NotificationLog notes(buses.session.address(), {agent::kNotificationPluginInstall});
  agent::testing::AgentProcess agent(home, buses.session.address(), buses.system.address(), "agent.log",
                                     devicesFolder.string());
  ASSERT_TRUE(notes.waitFor(agent::kNotificationDaemonLaunched)) << agent.log();
  ipc::DaemonAccessClient client(buses.session.address());
  ASSERT_TRUE(prefpane::testing::agentListsDevices(client, 1, agent::testing::kGuard)) << agent.log();
  const std::uint32_t unit = static_cast<std::uint32_t>(client.getDeviceInfoList().front().getInteger("unitId", 0));
  client.setDeviceSettingsUnitIdSettings(kMouse, unit, plist::Dictionary{{"onBoardingHasRun", plist::Value(true)}});

  ipc::DBusNotificationCenter::Options options;
  options.address = buses.session.address();
  ipc::DBusNotificationCenter notifications(options);
  std::vector<Outcome> outcomes;
  auto services = [&outcomes] {
    TourServices services = TourServices::window();
    services.pluginInstallOutcome = [&outcomes](bool ok, std::uint32_t, std::uint32_t, const std::string& app,
                                                const std::string&, bool, bool, bool) {
      outcomes.push_back({ok, app});
    };
    return services;
  };
  testing::TourWindowOnRealAgent rig(buses.session.address(), home.path(), services, &notifications);
  WindowOnRealAgent& window = rig.window;
  auto logged = [&] { return rig.logged(); };
  ASSERT_TRUE(window.open()) << agent.log();
  prefpane::PrefsPane& pane = *window.pane;
  // The window's clock stands while the tour waits for the results of its installation:
  // its time-out would take the place of the agent's answers.
  auto turnUntil = [&](const std::function<bool()>& done) {
    return rig.turnUntil(done, [&] {
      const DeviceOnboardingViewController* tour = shownTour(pane);
      return tour && tour->onboardingState() == TourStateInstallingProfiles;
    });
  };
  if (auto* selector = dynamic_cast<prefpane::DeviceSelectorController*>(pane.currentViewController())) {
    for (prefpane::DeviceSelectorItemView* tile : selector->deviceCollectionView()->tiles())
      if (tile->device()->modelId == kMouse) QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
  }
  ASSERT_TRUE(turnUntil([&] { return pane.currentPageId() == kMouse; })) << agent.log();

  // The notices the window opens with are dismissed.
  ASSERT_TRUE(turnUntil([&] {
    if (pane.modalQueue().isAnyModalNotificationShowing()) pane.modalQueue().cancelModal(0);
    return !pane.modalQueue().isAnyModalNotificationShowing() && pane.modalQueue().queuedCount() == 0;
  }));

  // The page's install-profiles command: the tour on the scan, both plug-ins chosen.
  prefpane::keyboardpages::showOnboardingFor(*pane.currentViewController(),
                                             prefpane::keyboardpages::DeviceTourSheet::kStateApplicationSearch,
                                             plist::Array{plist::Value(kPhotoshop), plist::Value(kLightroom)});
  ASSERT_TRUE(turnUntil([&] { return shownTour(pane) && shownTour(pane)->onboardingState() == TourStateChooseApps; }))
      << (shownTour(pane) ? tourStateName(shownTour(pane)->onboardingState()) : "no tour") << logged();
  DeviceOnboardingViewController* tour = shownTour(pane);
  ASSERT_EQ(tour->arrayPlugins()->size(), 2u);
  auto cellOf = [&](const char* guid) -> QBUIAppCheckBoxCellView* {
    for (std::size_t row = 0; row < tour->arrayPlugins()->size(); ++row)
      if ((*tour->arrayPlugins())[row]->pluginGUID() == guid) return tour->cellAtRow(static_cast<int>(row));
    return nullptr;
  };
  auto mark = [&](const char* guid) -> std::string {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QBUIAppCheckBoxCellView* cell = cellOf(guid);
    const auto icons = cell ? cell->findChildren<QLabel*>("resultIcon", Qt::FindDirectChildrenOnly) : QList<QLabel*>{};
    return icons.size() == 1 ? icons.front()->property("imageName").toString().toStdString() : "none";
  };
  auto spinners = [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return cellOf(kPhotoshop)->findChildren<CorvaneProgressIndicator*>().size() +
           cellOf(kLightroom)->findChildren<CorvaneProgressIndicator*>().size();
  };

  // Without the Lightroom target's folder its installation fails.
  tour->optimizedAppsButton()->click();
  EXPECT_EQ(tour->onboardingState(), TourStateInstallingProfiles);
  EXPECT_EQ(spinners(), 2u);
  ASSERT_TRUE(turnUntil([&] { return tour->onboardingState() != TourStateInstallingProfiles; })) << agent.log();
  EXPECT_EQ(tour->onboardingState(), TourStateInstallFailed) << agent.log();
  EXPECT_EQ(mark(kLightroom), "RedCross");
  EXPECT_EQ(mark(kPhotoshop), "GreenCheckMark");
  EXPECT_EQ(spinners(), 0u);
  ASSERT_EQ(outcomes.size(), 1u) << "the success's event; Plugsetter's failure code is not the time-out's";
  EXPECT_TRUE(outcomes[0].succeeded);
  EXPECT_EQ(outcomes[0].app, "photoshop");

  // Try again asks only for Lightroom, which now installs.
  std::filesystem::create_directories(places->lightroomTarget.parent_path());
  tour->leftButton()->click();
  EXPECT_EQ(tour->onboardingState(), TourStateInstallingProfiles);
  EXPECT_EQ(tour->dictPluginsToInstall().size(), 1u);
  EXPECT_EQ(tour->dictPluginsToInstall().front().asDict()->getString("pluginGUID"), kLightroom);
  ASSERT_TRUE(turnUntil([&] { return tour->onboardingState() != TourStateInstallingProfiles; })) << agent.log();
  EXPECT_EQ(tour->onboardingState(), TourStateProfilesInstalled) << agent.log();
  EXPECT_EQ(mark(kLightroom), "GreenCheckMark");
  EXPECT_TRUE(std::filesystem::exists(places->lightroomTarget / "Info.lua"));
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[1].app, "lightroom");
  EXPECT_EQ(notes.count(agent::kNotificationPluginInstall), 3u);
}

}  // namespace
}  // namespace onboarder::tours
