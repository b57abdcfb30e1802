// The services the window hands its guided tours (PrefsPaneTourServices.h): the usage
// events and links of the services that need no window, the window's pictures and icons
// over the resources this build made, the families' tours made with them, and the
// window's own services over the fake agent, while the window is up and after it.

#include <gtest/gtest.h>

#include <QImage>

#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"
#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Onboarding/Tours/DeviceOnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/GuidedTours.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourPluginCatalogue.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourServices.h"
#include "Mac/PreferencePane/Onboarding/Tours/VantorOnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/tests/CatalogueOnScriptedAgent.h"
#include "Mac/PreferencePane/PrefsPaneTourServices.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace onboarder::tours {
namespace {

using testing::Catalogue;
using testing::kChrome;
using testing::kPhotoshop;
using testing::kZoom;
using testing::pluginRow;

// The tours' usage events go to the analytics object the window hands its tour services.
class TourServicesAnalytics : public corv::testing::QBAnalyticsRig {};

TEST_F(TourServicesAnalytics, EventsGoToTheObjectHandedIn) {
  optIn();
  runloop::ManualRunLoop loop;
  const TourServices services = prefpane::paneTourServices(prefpane::testing::keylessResources(), analytics.get(),
                                                           prefpane::testing::unreadLinks().links, loop,
                                                           prefpane::testing::installedControlTexts());
  services.recordDismissal(
      0x2A, 0, plist::Dictionary{{"dataKey", "screen_2"}, {"statusKey", "skip"}, {"deviceName", "Corv Mouse"}});
  EXPECT_EQ(onlyEvent().getString("evname"), "Corv Mouse_onboarding_dismiss");
  services.pluginInstallOutcome(false, 0x2A, 0, "Editor", "Made-up Soft", false, false, false);
  EXPECT_EQ(onlyEvent().getString("evname"), "plugin_install_failure");
  services.applicationScanned(true, "Editor", "Made-up Soft", true);
  EXPECT_EQ(onlyEvent().getString("evname"), "init_application_found");
  services.pluginAlreadyInstalled("Editor", std::string("Made-up Soft"));
  EXPECT_EQ(onlyEvent().getString("evname"), "existing");
  services.pluginAlreadyInstalled("Editor", std::nullopt);  // nothing without a publisher
  EXPECT_TRUE(analytics->events.empty());
}

TEST_F(TourServicesAnalytics, NoObjectSendsNothingAndKeepsTheTourGoing) {
  optIn();
  runloop::ManualRunLoop loop;
  const TourServices services =
      prefpane::paneTourServices(prefpane::testing::keylessResources(), nullptr, prefpane::testing::unreadLinks().links,
                                 loop, prefpane::testing::installedControlTexts());
  services.recordDismissal(0x2A, 0, plist::Dictionary{{"dataKey", "s"}, {"statusKey", "t"}});
  services.pluginInstallOutcome(true, 0x2A, 0, "Editor", "Made-up Soft", true, true, false);
  services.applicationScanned(false, "Editor", "Made-up Soft", false);
  EXPECT_TRUE(analytics->events.empty());
}

// A tour's links open with the opener its services were made with, web and mail links only.
TEST(TourServicesLinks, OpenWithTheOpenerTheyAreMadeWith) {
  prefpane::testing::RecordedLinks recorded;
  runloop::ManualRunLoop loop;
  const TourServices services = prefpane::paneTourServices(
      prefpane::testing::keylessResources(), nullptr, recorded.links, loop, prefpane::testing::installedControlTexts());
  services.openLink(QUrl("https://corvane.example/tours/keyboard"));
  services.openLink(QUrl("file:///etc/passwd"));
  services.openLink(QUrl("mailto:help@corvane.example"));
  EXPECT_EQ(recorded.opened(),
            (std::vector<std::string>{"https://corvane.example/tours/keyboard", "mailto:help@corvane.example"}));
}

// The window's own lookups over the resources this build made, read with its key: those the
// services are handed.
class WindowPictures : public Catalogue {
 protected:
  static QImage drawn(const std::string& name, const char* suffix = "") {
    return QImage(QString::fromStdString(std::string(CORV_PREFPANE_PLAIN_PICTURES) + "/" + name + suffix + ".png"));
  }
  prefpane::PaneResources resources{CORV_PREFPANE_RESOURCES_DIR, corv::readResourceKeyFile(CORV_RESOURCE_KEY_FILE),
                                    corv::BrandDomains{}};
};

TEST_F(WindowPictures, EveryPictureTheToursNameIsFoundAt1xAnd2x) {
  ASSERT_TRUE(resources.hasKey()) << CORV_RESOURCE_KEY_FILE;
  runloop::ManualRunLoop loop;
  const TourServices window = prefpane::paneTourServices(resources, nullptr, prefpane::testing::unreadLinks().links,
                                                         loop, prefpane::testing::installedControlTexts());
  for (const char* name : {"questionMark", "GreenCheckMark", "RedCross", "play-white"}) {
    SCOPED_TRACE(name);
    for (bool retina : {false, true}) {
      const auto image = window.image(name, retina);
      ASSERT_TRUE(image);
      ASSERT_EQ(image->representations.size(), 1u);
      const QImage& bitmap = image->representations.front().bitmap;
      EXPECT_FALSE(bitmap.isNull());
      EXPECT_EQ(bitmap, drawn(name, retina ? "@2x" : ""));
    }
  }
  EXPECT_FALSE(window.image("no-such-tour-picture", false));
}

TEST_F(WindowPictures, ARowWithNoIconAnywhereIsKeptWithTheQuestionMark) {
  TourPluginCatalogueContext c = context();
  c.icons = prefpane::windowTourIcons(resources);
  agent->rows = {pluginRow(kZoom, "/nonexistent/zoom/zoom", "Zoom"),
                 pluginRow(kChrome, "/nonexistent/chrome/chrome", "Chrome")};
  auto list = TourPluginCatalogue(c).pluginsToScanFor(*agent);
  ASSERT_TRUE(list);
  ASSERT_EQ(guids(*list), (std::vector<std::string>{kZoom, kChrome}));
  const QImage questionMark = drawn("questionMark");
  ASSERT_FALSE(questionMark.isNull());
  for (const auto& record : *list) EXPECT_EQ(record->icon, questionMark) << record->friendlyName();
  EXPECT_EQ(logged("Exception no value for key \"icon\""), 0);

  // Without the pictures' key the row has no icon at all and no record.
  prefpane::PaneResources keyless(CORV_PREFPANE_RESOURCES_DIR, std::nullopt, corv::BrandDomains{});
  c.icons = prefpane::windowTourIcons(keyless);
  agent->rows = {pluginRow(kZoom, "/nonexistent/zoom/zoom", "Zoom")};
  list = TourPluginCatalogue(c).pluginsToScanFor(*agent);
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->empty());
  EXPECT_EQ(logged("Exception no value for key \"icon\""), 1);
}

// A tour waits and answers on the window's loop: one made without it is refused.
TEST(GuidedTours, ATourWithoutTheWindowsLoopOrControlsTextsIsRefused) {
  runloop::ManualRunLoop loop;
  const TourServices wired =
      prefpane::paneTourServices(prefpane::testing::keylessResources(), nullptr, prefpane::testing::unreadLinks().links,
                                 loop, prefpane::testing::installedControlTexts());
  EXPECT_NE(
      DeviceOnboardingViewController::tourWithClassName("X_2b365OnboardingViewController", 0x2B365, 9, 0x83, wired),
      nullptr);
  const std::pair<const char*, void (*)(TourServices&)> missing[] = {
      {"no loop", [](TourServices& services) { services.loop = nullptr; }},
      {"no controls' texts", [](TourServices& services) { services.controlTexts = nullptr; }},
  };
  for (const auto& [name, unwire] : missing) {
    SCOPED_TRACE(name);
    TourServices services = wired;
    unwire(services);
    EXPECT_THROW(DeviceOnboardingViewController::tourWithClassName("X_2b365OnboardingViewController", 0x2B365, 9, 0x83,
                                                                   services),
                 std::invalid_argument);
  }
}

TEST(GuidedTours, PagesOfAFamilyGetItsTourWithTheirStateAndChoice) {
  runloop::ManualRunLoop loop;
  const prefpane::GuidedTourMaker make = prefpane::guidedToursWith([&loop] {
    return prefpane::paneTourServices(prefpane::testing::keylessResources(), nullptr,
                                      prefpane::testing::unreadLinks().links, loop,
                                      prefpane::testing::installedControlTexts());
  });
  auto made = make(0x2B365, 9, 0x83, TourStateScanningApps,
                   plist::Array{plist::Value(kPhotoshop), plist::Value::dict({{"pluginGUID", kChrome}})});
  auto* tour = dynamic_cast<DeviceOnboardingViewController*>(made.get());
  ASSERT_NE(tour, nullptr);
  EXPECT_STREQ(tour->className(), "X_2b365OnboardingViewController");
  EXPECT_EQ(tour->deviceUnitId(), 9u);
  EXPECT_EQ(tour->extendedId(), 0x83u);
  EXPECT_EQ(tour->onboardingState(), TourStateScanningApps);
  EXPECT_EQ(tour->preselectedProfiles(), (std::optional<std::set<std::string>>{{kPhotoshop, kChrome}}));
  EXPECT_EQ(make(0x4082, 1, 0, TourStateTutorial, {}), nullptr);  // a family without a device tour

  // The dial keyboard's: the page's tour button opens it on its tutorials alone, the
  // window's plug-in request on the scan, from which it goes on when asked again.
  auto button = make(kVantorModelId, 4, 0, TourStateAppTutorials, {});
  auto* dial = dynamic_cast<VantorOnboardingViewController*>(button.get());
  ASSERT_NE(dial, nullptr);
  EXPECT_TRUE(dial->skipToTutorials());
  auto requested = make(kVantorModelId, 4, 0, TourStateScanningApps, {});
  ASSERT_NE(dynamic_cast<VantorOnboardingViewController*>(requested.get()), nullptr);
  EXPECT_TRUE(requested->isDialKeyboardTour());
  EXPECT_TRUE(requested->canJumpToAppScan());
  EXPECT_FALSE(button->canJumpToAppScan());
}

// The services the window hands its tours: its devices and its agent link while it is up;
// once it has gone they ask it nothing, and the link, which outlives it, still serves.
class WindowTourServices : public prefpane::testing::PaneOnFakeAgent {};

TEST_F(WindowTourServices, ReachTheWindowWhileItIsUpAndItsLinkAfterIt) {
  startAgent();
  auto mouse = prefpane::testing::fakeMouse(0x4082, "Test Mouse");
  mouse.extended = 2;
  addDevice(mouse);
  openWindow();
  loop.advance(prefpane::PrefsPane::kFirstAgentCallDelay);
  ASSERT_TRUE(turnUntil([&] { return pane->hasCurrentPage(); }));

  const TourServices services = prefpane::windowTourServices(*pane, *link, pane->resources(), nullptr);
  EXPECT_EQ(services.loop, &loop);
  EXPECT_EQ(services.connectedDeviceName(0x4082, mouse.unit), std::optional<std::string>("Test Mouse"));
  EXPECT_EQ(services.connectedDeviceExtendedId(0x4082, mouse.unit), std::optional<std::uint32_t>(mouse.extended));
  EXPECT_EQ(services.connectedDeviceName(0x4082, mouse.unit + 1), std::nullopt);
  auto calls = services.agent->daemonProxy();
  ASSERT_NE(calls, nullptr);
  agent->clearCalls();
  calls->setDeviceSettingsUnitIdSettings(0x4082, mouse.unit,
                                         plist::Dictionary{{"onboardingOpened", plist::Value(true)}});
  syncWithAgent();
  EXPECT_EQ(agent->recordedCalls("setDeviceSettingsUnitIdSettings").size(), 1u) << "the window's agent took it";

  pane.reset();
  EXPECT_EQ(services.connectedDeviceName(0x4082, mouse.unit), std::nullopt);
  EXPECT_EQ(services.connectedDeviceExtendedId(0x4082, mouse.unit), std::nullopt);
  services.settingsChanged();  // no window to tell
  services.updateAppSS(true);  // nor a popup
  services.showDuplicateNotice("twice", nullptr);
  EXPECT_GT(services.backingScaleFactor(), 0);  // the screen's
  EXPECT_NE(services.agent->daemonProxy(), nullptr) << "the link outlives the window";
}

}  // namespace
}  // namespace onboarder::tours
