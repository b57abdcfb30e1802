// A guided tour's installation end to end: CorvMgrDaemon as a process on private buses
// with the simulated 0x2B030, plug-in packages for the Photoshop and Lightroom plug-ins
// whose applications are programs of the test's home, and the real Plugsetter on a test
// root (behind a stand-in for the elevation) with a stand-in for the extension manager
// tool. The page's install-profiles command opens the tour with both plug-ins chosen; the
// agent hands both to Plugsetter, and their results come back as its plug-in install
// notifications. The result marks are the window's own pictures.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <fstream>
#include <set>
#include <thread>

#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Mac/Daemon/plugins/tests/PlugsetterOnTestRoot.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/Onboarding/Tours/DeviceOnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/GuidedTours.h"
#include "Mac/PreferencePane/tests/TourWindowOnRealAgent.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorController.h"
#include "Mac/PreferencePane/tests/WindowOnRealAgent.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/plist/File.h"

namespace onboarder::tours {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kMouse = 0x2B030;
constexpr const char* kPhotoshop = "b230b36c-c624-40e3-a120-5486fdf4df0e";
constexpr const char* kLightroom = "e9710460-cf66-49a2-80ed-5ee8a1b267e5";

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

// The agent, the simulated mouse, the plug-in packages, Plugsetter on its test root and the
// window, then the tour opened by the page's install-profiles command with both plug-ins
// chosen. The extension manager stand-in installs the extension, or fails.
class TourInstallOnRealAgent : public ::testing::Test {
 protected:
  enum class Tool { kInstalls, kFails };

  void open(Tool tool) {
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(writePackages());
    ASSERT_NO_FATAL_FAILURE(placePlugsetter(tool));
    // The mouse has had its first tour (none opens by itself) and holds application profiles.
    ASSERT_TRUE(plist::writePropertyListFile(
        home / ".config/corvane/com.corvane.manager.setting.0002b030.plist",
        plist::Dictionary{{"profiles", plist::Dictionary{{"profileData", plist::Dictionary{}}}}}));

    const auto devicesFolder = home / "hid";
    std::filesystem::create_directories(devicesFolder);
    receiver = std::make_unique<agent::testing::ControlledReceiver>(
        devicesFolder, std::vector<std::string>{"--model", "0:0x2B030:Made-up Nuvrel"});
    ASSERT_TRUE(receiver->ready());
    notes = std::make_unique<agent::testing::NotificationLog>(
        buses.session.address(), std::vector<std::string>{agent::kNotificationPluginInstall});
    agentProcess = std::make_unique<agent::testing::AgentProcess>(home, buses.session.address(), buses.system.address(),
                                                                  "agent.log", devicesFolder.string());
    ASSERT_TRUE(notes->waitFor(agent::kNotificationDaemonLaunched)) << agentLog();
    client = std::make_unique<ipc::DaemonAccessClient>(buses.session.address());
    ASSERT_TRUE(prefpane::testing::agentListsDevices(*client, 1, agent::testing::kGuard)) << agentLog();
    const auto unit = static_cast<std::uint32_t>(client->getDeviceInfoList().front().getInteger("unitId", 0));
    client->setDeviceSettingsUnitIdSettings(kMouse, unit, plist::Dictionary{{"onBoardingHasRun", plist::Value(true)}});

    ipc::DBusNotificationCenter::Options options;
    options.address = buses.session.address();
    notifications = std::make_unique<ipc::DBusNotificationCenter>(options);
    auto services = [this] {
      TourServices services = prefpane::windowTourServices(
          *rig->window.pane, rig->window.link, rig->window.pane->resources(), rig->window.pane->analytics());
      services.pluginInstallOutcome = [this](bool ok, std::uint32_t, std::uint32_t, const std::string& app,
                                             const std::string&, bool, bool, bool) {
        outcomes.push_back({ok, app});
      };
      return services;
    };
    rig = std::make_unique<testing::TourWindowOnRealAgent>(buses.session.address(), home.path(), services,
                                                           notifications.get());
    ASSERT_TRUE(rig->window.open()) << agentLog();
    prefpane::PrefsPane& pane = *rig->window.pane;
    if (auto* selector = dynamic_cast<prefpane::DeviceSelectorController*>(pane.currentViewController())) {
      for (prefpane::DeviceSelectorItemView* tile : selector->deviceCollectionView()->tiles())
        if (tile->device()->modelId == kMouse) QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    }
    ASSERT_TRUE(turnUntil([&] { return pane.currentPageId() == kMouse; })) << agentLog();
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
        << (shownTour(pane) ? tourStateName(shownTour(pane)->onboardingState()) : "no tour") << rig->logged();
    tour = shownTour(pane);
    ASSERT_EQ(tour->arrayPlugins()->size(), 2u);
  }

  // The two applications, and a package for each plug-in that serves the mouse (unsigned:
  // the agent offers them in developer mode).
  void writePackages() {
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
      ASSERT_TRUE(
          icon.save(QString::fromStdString((manifests.parent_path() / "Gallery" / program).string() + ".icns"), "PNG"));
    }
    ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.manager.setting.ffff.plist",
                                             plist::Dictionary{{"DeveloperModeOn", true}}));
  }

  // Plugsetter on the shipped table's layout below a test root, started through the stand-in
  // elevation: the Photoshop extension (packed and unpacked) and the Lightroom module to
  // install, Lightroom's plug-ins folder in place, the extensions folder's parent not.
  void placePlugsetter(Tool tool) {
    ASSERT_NO_FATAL_FAILURE(plugin_host_testing::placePlugsetterBelow(home.path(), CORV_PLUGSETTER, &places));
    writeFile(places.extensionPackage, "zxp");
    writeFile(places.extensionUnpacked / "index.html", "<html></html>");
    writeFile(places.extensionUnpacked / places.extensionMarker, "<signatures/>");
    writeFile(places.lightroomSource / "Info.lua", "return {}\n");
    std::filesystem::create_directories(places.lightroomTarget.parent_path());
    const auto marker = places.extensionFolder / places.extensionMarker;
    writeFile(places.extensionManager,
              tool == Tool::kFails ? std::string("#!/bin/sh\nexit 1\n")
                                   : "#!/bin/sh\nif [ \"$1\" = --install ]; then mkdir -p '" +
                                         marker.parent_path().string() + "' && echo installed > '" + marker.string() +
                                         "'; else rm -rf '" + places.extensionFolder.string() + "'; fi\n");
    std::filesystem::permissions(places.extensionManager, std::filesystem::perms(0755));
  }

  std::string agentLog() const { return agentProcess ? agentProcess->log() : std::string(); }

  // The window's clock stands while the tour waits for the results of its installation: its
  // time-out would take the place of the agent's answers.
  bool turnUntil(const std::function<bool()>& done) {
    return rig->turnUntil(done, [&] {
      const DeviceOnboardingViewController* shown = shownTour(*rig->window.pane);
      return shown && shown->onboardingState() == TourStateInstallingProfiles;
    });
  }
  bool installationEnds() {
    return turnUntil([&] { return tour->onboardingState() != TourStateInstallingProfiles; });
  }

  QBUIAppCheckBoxCellView* cellOf(const char* guid) const {
    for (std::size_t row = 0; row < tour->arrayPlugins()->size(); ++row)
      if ((*tour->arrayPlugins())[row]->pluginGUID() == guid) return tour->cellAtRow(static_cast<int>(row));
    return nullptr;
  }
  // The row's result mark by its picture's name, when it shows one with a picture.
  std::string mark(const char* guid) const {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QBUIAppCheckBoxCellView* cell = cellOf(guid);
    const auto icons = cell ? cell->findChildren<QLabel*>("resultIcon", Qt::FindDirectChildrenOnly) : QList<QLabel*>{};
    if (icons.size() != 1) return "none";
    const QPixmap picture = icons.front()->pixmap();
    if (picture.isNull()) return "no picture";
    return icons.front()->property("imageName").toString().toStdString();
  }
  std::size_t spinners() const {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return cellOf(kPhotoshop)->findChildren<CorvaneProgressIndicator*>().size() +
           cellOf(kLightroom)->findChildren<CorvaneProgressIndicator*>().size();
  }
  std::vector<std::string> requested() const {
    std::vector<std::string> guids;
    for (const plist::Value& request : tour->dictPluginsToInstall())
      guids.push_back(request.asDict()->getString("pluginGUID"));
    return guids;
  }

  agent::testing::AgentBuses buses;
  corv::testing::TempDir home;
  plugsetter::PlugsetterTable places;
  std::unique_ptr<agent::testing::ControlledReceiver> receiver;
  std::unique_ptr<agent::testing::NotificationLog> notes;
  std::unique_ptr<agent::testing::AgentProcess> agentProcess;
  std::unique_ptr<ipc::DaemonAccessClient> client;
  std::unique_ptr<ipc::DBusNotificationCenter> notifications;
  std::vector<Outcome> outcomes;
  std::unique_ptr<testing::TourWindowOnRealAgent> rig;
  DeviceOnboardingViewController* tour = nullptr;
};

TEST_F(TourInstallOnRealAgent, BothChosenPluginsInstallThroughPlugsetterAndTheSuccessPageFollows) {
  ASSERT_NO_FATAL_FAILURE(open(Tool::kInstalls));
  if (IsSkipped()) return;
  tour->optimizedAppsButton()->click();
  EXPECT_EQ(tour->onboardingState(), TourStateInstallingProfiles);
  EXPECT_EQ(spinners(), 2u);
  EXPECT_EQ(requested(), (std::vector<std::string>{kLightroom, kPhotoshop}));  // in row order, by name
  ASSERT_TRUE(installationEnds()) << agentLog();
  EXPECT_EQ(tour->onboardingState(), TourStateProfilesInstalled) << agentLog();
  ASSERT_TRUE(tour->arrayPluginInstallerNotificationsReceived());
  EXPECT_EQ(tour->arrayPluginInstallerNotificationsReceived()->size(), 2u);
  EXPECT_EQ(mark(kPhotoshop), "GreenCheckMark");
  EXPECT_EQ(mark(kLightroom), "GreenCheckMark");
  EXPECT_EQ(spinners(), 0u);
  // Plugsetter put both in place: the extension by the extension manager, the module by copy.
  EXPECT_TRUE(std::filesystem::exists(places.extensionFolder / places.extensionMarker));
  EXPECT_TRUE(std::filesystem::exists(places.lightroomTarget / "Info.lua"));
  ASSERT_EQ(outcomes.size(), 2u);
  std::set<std::string> apps;
  for (const Outcome& outcome : outcomes) {
    EXPECT_TRUE(outcome.succeeded) << outcome.app;
    apps.insert(outcome.app);
  }
  EXPECT_EQ(apps, (std::set<std::string>{"photoshop", "lightroom"}));
}

TEST_F(TourInstallOnRealAgent, AFailedPluginShowsItsRedCrossAndTryAgainAsksOnlyForIt) {
  ASSERT_NO_FATAL_FAILURE(open(Tool::kFails));
  if (IsSkipped()) return;
  // The extension manager fails, and its fall-back copy has no extensions folder to go to.
  tour->optimizedAppsButton()->click();
  EXPECT_EQ(tour->onboardingState(), TourStateInstallingProfiles);
  EXPECT_EQ(spinners(), 2u);
  ASSERT_TRUE(installationEnds()) << agentLog();
  EXPECT_EQ(tour->onboardingState(), TourStateInstallFailed) << agentLog();
  EXPECT_EQ(mark(kPhotoshop), "RedCross");
  EXPECT_EQ(mark(kLightroom), "GreenCheckMark");
  EXPECT_EQ(spinners(), 0u);
  EXPECT_FALSE(std::filesystem::exists(places.extensionFolder));
  ASSERT_EQ(outcomes.size(), 1u) << "the success's event; Plugsetter's failure code is not the time-out's";
  EXPECT_TRUE(outcomes[0].succeeded);
  EXPECT_EQ(outcomes[0].app, "lightroom");

  // Try again asks only for Photoshop, which now goes in by the fall-back copy.
  std::filesystem::create_directories(places.extensionFolder.parent_path());
  tour->leftButton()->click();
  EXPECT_EQ(tour->onboardingState(), TourStateInstallingProfiles);
  EXPECT_EQ(requested(), std::vector<std::string>{kPhotoshop});
  ASSERT_TRUE(installationEnds()) << agentLog();
  EXPECT_EQ(tour->onboardingState(), TourStateProfilesInstalled) << agentLog();
  EXPECT_EQ(mark(kPhotoshop), "GreenCheckMark");
  EXPECT_TRUE(std::filesystem::exists(places.extensionFolder / "index.html"));
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[1].succeeded);
  EXPECT_EQ(outcomes[1].app, "photoshop");
  ASSERT_TRUE(tour->arrayPluginInstallerNotificationsReceived());
  EXPECT_EQ(*tour->arrayPluginInstallerNotificationsReceived(), std::vector<std::string>{kPhotoshop});
}

}  // namespace
}  // namespace onboarder::tours
