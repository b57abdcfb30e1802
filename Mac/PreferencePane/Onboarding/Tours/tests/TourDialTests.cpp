// The dial keyboard's tour on a scripted agent and tutorial sheets: its device tutorial as
// a sheet of its own, its scan texts, its install command, its failure page's Try again and
// the applications' tutorials list with a play button per row.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QToolButton>

#include <map>
#include <thread>

#include "Mac/CorvUIControls/tests/TableUIStrings.h"
#include "Mac/Common/OtherAdditions/PluginProfileLists.h"
#include "Mac/PreferencePane/Onboarding/Tours/VantorOnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/tests/TourDoubles.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace onboarder::tours {
namespace {

using testing::FakeTutorialSheet;
using testing::pluginRow;
using testing::ScriptedTourAgent;

constexpr std::uint32_t kUnit = 0x5EED0003;
constexpr const char* kLightroom = "e9710460-cf66-49a2-80ed-5ee8a1b267e5";  // has a tutorial
constexpr const char* kPhotoshop = "b230b36c-c624-40e3-a120-5486fdf4df0e";  // has a tutorial

// The tour's play pictures, one colour each.
const std::map<std::string, QRgb> kPlayColours{{"play-white", qRgb(255, 255, 255)}, {"play-ciano", qRgb(0, 200, 220)}};

// The icon is asked for at 22 by 22, the size of the pictures that open() serves, so the middle
// pixel is the picture's own flat colour.
QRgb centreOf(const QAbstractButton& button) {
  return button.icon().pixmap(QSize(22, 22)).toImage().pixel(11, 11);
}

// Drives one tour at a time over a fake clock. open() puts it on a chosen page, the test plays the
// user and the agent, and settle() moves the clock past the scan.
class DialTour : public ::testing::Test {
 protected:
  DialTour() { prefpane::setPaneLogSink([](const std::string&, unsigned, const std::string&) {}); }
  // The tour goes first, while the loop and the window it points to still exist; then the loop
  // runs whatever the teardown queued. The log sink is removed last, so lines written on the way
  // still go nowhere.
  ~DialTour() override {
    tour.reset();
    loop.runUntilIdle();
    prefpane::setPaneLogSink({});
  }

  // The state is set before the sheet is activated, so the tour opens on that page. A second call
  // replaces the tour held by the fixture, so a reference returned earlier should not be used any
  // more.
  VantorOnboardingViewController& open(std::int32_t state, bool skipToTutorials = false) {
    TourServices s;
    s.agent = agent;
    s.loop = &loop;
    s.controlTexts = std::make_shared<TableUIStrings>();
    // Keys with the FOUND_ prefix get a %d, so a title also shows the count the tour put in:
    // FOUND_OPTIMIZED_APP with one application reads FOUND_OPTIMIZED_APP 1.
    s.localizedString = [](const std::string& key) { return key.rfind("FOUND_", 0) == 0 ? key + " %d" : key; };
    s.brandedString = [](const std::string& key) { return "branded " + key; };
    s.icons.questionMark = [] { return std::optional<QImage>(QImage(8, 8, QImage::Format_ARGB32)); };
    s.image = [](const std::string& name, bool) -> std::optional<corv::Image> {
      const auto colour = kPlayColours.find(name);
      if (colour == kPlayColours.end()) return std::nullopt;
      QImage bitmap(22, 22, QImage::Format_ARGB32);
      bitmap.fill(colour->second);
      return corv::Image{{{bitmap, QSize(22, 22)}}};
    };
    s.recordDismissal = [this](std::uint32_t, std::uint32_t, const plist::Dictionary&) { ++dismissals; };
    s.makeTutorialSheet = [this](TourTutorialSheetDelegate* d) -> std::unique_ptr<TourTutorialSheet> {
      if (!sheetsAvailable) return nullptr;
      return std::make_unique<FakeTutorialSheet>(sheets, d);
    };
    // The job runs on another thread but is joined before this returns, so the walk has finished
    // by the time the caller goes on and the test needs no waiting of its own.
    s.runInBackground = [](std::function<void()> job) { std::thread(std::move(job)).join(); };
    tour = std::make_shared<VantorOnboardingViewController>(kVantorModelId, kUnit, std::move(s));
    tour->setSkipToTutorials(skipToTutorials);
    tour->setOnboardingState(state);
    tour->setParentWindow(&window);
    tour->activateSheetWithCompletionBlockWithParentWindow(
        [this](QWidget*, std::int64_t code, std::optional<bool>) { endCode = code; }, &window);
    loop.runUntilIdle();
    return *tour;
  }
  void addRow(const std::string& guid, const std::string& name, std::int32_t presence) {
    agent->rows.push_back(pluginRow(guid, "/opt/made-up/" + name, name));
    agent->presence[guid] = presence;
  }
  // The scan's outcome and the existing profiles' marks.
  void settle() {
    // Two seconds cover two steps of one second each: the first shows the scan's outcome, the
    // second marks the profiles that exist already.
    loop.runUntilIdle();
    loop.advance(std::chrono::seconds(2));
  }
  std::string description() const { return tour->optimizedAppsDescription()->text().toStdString(); }
  std::string button() const { return tour->optimizedAppsButton()->attributedTitle().string().toUpper().toStdString(); }

  runloop::ManualRunLoop loop;
  QWidget window;
  std::shared_ptr<ScriptedTourAgent> agent = std::make_shared<ScriptedTourAgent>();
  std::shared_ptr<FakeTutorialSheet::Script> sheets = std::make_shared<FakeTutorialSheet::Script>();
  bool sheetsAvailable = true;
  std::shared_ptr<VantorOnboardingViewController> tour;
  int dismissals = 0;
  // Stays -1 until the completion block runs, which tells an open sheet from one ended with code 0
  // or 1.
  std::int64_t endCode = -1;
};

// The tutorial's done flag picks the way: true goes on to the scan, which finds nothing here
// because no rows were added, and false brings the intro back with its device image shown.
TEST_F(DialTour, ContinueOpensTheDeviceTutorialWhoseEndDecidesTheNextPage) {
  for (bool done : {true, false}) {
    SCOPED_TRACE(done ? "done" : "not done");
    open(TourStateIntro);
    tour->onContinueClicked();
    EXPECT_EQ(tour->onboardingState(), TourStateTutorial);
    ASSERT_NE(sheets->current, nullptr);
    EXPECT_EQ(sheets->opened.back(), "device 0x6B350 MIRELLE_OB_SESSION");
    sheets->current->finish(done);
    EXPECT_EQ(tour->onboardingState(), done ? TourStateScanningApps : TourStateIntro);
    settle();
    EXPECT_EQ(tour->onboardingState(), done ? TourStateNoAppsFound : TourStateIntro);
    if (!done) {
      EXPECT_FALSE(tour->deviceImageViewOutlet()->isHidden());
    }
    // After the loop has drained, the tour no longer holds the tutorial it showed.
    loop.runUntilIdle();
    EXPECT_EQ(tour->onboarder(), nullptr);
  }
}

// The factory returns null here, so Continue leads straight to the scan instead of stopping at the
// tutorial page.
TEST_F(DialTour, WithoutATutorialSheetContinueGoesOnAtTheScan) {
  sheetsAvailable = false;
  open(TourStateIntro);
  tour->onContinueClicked();
  settle();
  EXPECT_EQ(tour->onboardingState(), TourStateNoAppsFound);
  EXPECT_EQ(description(), "SEEMS_NO_OPTIMIZED_APPS_INSTALLED");
  EXPECT_EQ(button(), "CONTINUE_BUTTON_TITLE");
  EXPECT_EQ(tour->tabViewOneOrTwoButtonLayout()->currentIndex(), 0) << "its button bar is left as it is";
}

// One application is present (2) and one is absent (1), so the count in the title is 1 and the
// description speaks of applications not installed.
TEST_F(DialTour, TheScanUsesTheDialTexts) {
  addRow(kLightroom, "lightroom", 2);
  addRow(kPhotoshop, "photoshop", 1);
  open(TourStateScanningApps);
  settle();
  EXPECT_EQ(tour->onboardingState(), TourStateChooseApps);
  EXPECT_EQ(description(), "SOME_OPTIMIZED_APPS_NOT_INSTALLED");
  EXPECT_EQ(tour->optimizedAppsTitle()->text(), "FOUND_OPTIMIZED_APP 1");
  EXPECT_EQ(tour->leftButton()->attributedTitle().string(), "") << "no button titles";
}

// After a full success the install command leads to the tutorials list in this tour, and a second
// press from there reaches the all-set page.
TEST_F(DialTour, AnInstallationEndsOnTheTutorialsListWithAPlayButtonPerRow) {
  addRow(kLightroom, "lightroom", 2);
  addRow(plugin_profile_lists::pluginWhiteList().back(), "sketcher", 2);  // no tutorial
  open(TourStateScanningApps);
  settle();
  tour->onInstallProfilesClicked();
  ASSERT_EQ(agent->installs.size(), 1u);
  for (const plist::Value& request : agent->installs[0]) EXPECT_EQ(request.asDict()->getInteger("modelId"), 0x6B350);
  // Each request is answered with code 0; the page changes once the last one is in.
  for (const plist::Value& request : agent->installs[0])
    tour->installResult({{"PlugInGuid", plist::Value(request.asDict()->getString("pluginGUID"))},
                         {"PlugsetterResult", plist::Value(std::int64_t{0})}});
  ASSERT_EQ(tour->onboardingState(), TourStateProfilesInstalled);
  tour->onInstallProfilesClicked();
  EXPECT_EQ(tour->onboardingState(), TourStateAppTutorials);
  EXPECT_EQ(tour->optimizedAppsTitle()->text(), "WATCH_TUTORIALS");
  EXPECT_EQ(button(), "SKIP_BUTTON_TITLE");
  ASSERT_EQ(tour->arrayPlugins()->size(), 1u) << "only the plug-ins with a tutorial";
  QBUIAppCheckBoxCellView* row = tour->cellAtRow(0);
  EXPECT_FALSE(row->hasCheckbox());
  auto* play = row->findChild<QToolButton*>("playButton");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(row->button(), play);
  EXPECT_EQ(centreOf(*play), kPlayColours.at("play-white")) << "at rest";
  // The events go to the row, not to the button: the row is what swaps the picture as the pointer
  // enters and leaves.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(row, &enter);
  EXPECT_EQ(centreOf(*play), kPlayColours.at("play-ciano")) << "under the pointer";
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(row, &leave);
  EXPECT_EQ(centreOf(*play), kPlayColours.at("play-white")) << "the pointer gone";
  play->click();
  EXPECT_EQ(sheets->opened.back(), std::string("plugin ") + kLightroom + " PLUGIN_OB_SESSION");
  sheets->current->finish(true);
  EXPECT_EQ(tour->onboardingState(), TourStateAppTutorials) << "a plug-in's tutorial leaves the list as it is";
  tour->onInstallProfilesClicked();
  EXPECT_EQ(tour->onboardingState(), TourStateAllSet);
}

// The buttons of the tour's sheet that say Continue and would show with it.
std::size_t continuesShown(const DeviceOnboardingViewController& tour) {
  std::size_t shown = 0;
  // isVisibleTo looks at the widgets up to the sheet, so the count does not depend on the sheet
  // being on screen.
  for (const CorvaneRoundedButtonView* b : tour.sheet()->findChildren<CorvaneRoundedButtonView*>())
    if (b->isVisibleTo(tour.sheet()) && b->attributedTitle().string().toUpper() == "CONTINUE_BUTTON_TITLE") ++shown;
  return shown;
}

TEST_F(DialTour, EachPageShowsOneContinueAtMost) {
  addRow(kLightroom, "lightroom", 2);
  open(TourStateIntro);
  EXPECT_EQ(continuesShown(*tour), 1u) << "the intro's Continue";
  // The first tour is dropped before the next is opened, so one sheet at a time belongs to the
  // window.
  tour.reset();
  open(TourStateScanningApps);
  settle();
  tour->onInstallProfilesClicked();
  for (const plist::Value& request : agent->installs.at(0))
    tour->installResult({{"PlugInGuid", plist::Value(request.asDict()->getString("pluginGUID"))},
                         {"PlugsetterResult", plist::Value(std::int64_t{0})}});
  ASSERT_EQ(tour->onboardingState(), TourStateProfilesInstalled);
  EXPECT_EQ(button(), "CONTINUE_BUTTON_TITLE");
  EXPECT_EQ(continuesShown(*tour), 1u) << "the installed page's own button alone";
}

// One success and one failure are enough for the failure page. Try again then sends a second batch
// that holds just the failed plug-in, and its button is hidden while that batch runs.
TEST_F(DialTour, AFailureOffersTryAgainWithThePlainTroubleshootingText) {
  addRow(kLightroom, "lightroom", 2);
  addRow(kPhotoshop, "photoshop", 2);
  open(TourStateScanningApps);
  settle();
  tour->onInstallProfilesClicked();
  tour->installResult({{"PlugInGuid", plist::Value(kLightroom)}, {"PlugsetterResult", plist::Value(std::int64_t{0})}});
  tour->installResult({{"PlugInGuid", plist::Value(kPhotoshop)}, {"PlugsetterResult", plist::Value(std::int64_t{1})}});
  ASSERT_EQ(tour->onboardingState(), TourStateInstallFailed);
  EXPECT_EQ(description(), "VANTOR_TROUBLESHOOTING");
  EXPECT_FALSE(tour->tryAgainButton()->isHidden());
  tour->tryAgainButton()->click();
  EXPECT_EQ(tour->onboardingState(), TourStateInstallingProfiles);
  ASSERT_EQ(agent->installs.size(), 2u);
  ASSERT_EQ(agent->installs[1].size(), 1u);
  EXPECT_EQ(agent->installs[1][0].asDict()->getString("pluginGUID"), kPhotoshop);
  EXPECT_TRUE(tour->tryAgainButton()->isHidden());
}

// A tour opened with skipToTutorials has no installation to go on from, so the same command that
// elsewhere moves to the next page ends the sheet here, with code 0.
TEST_F(DialTour, OpenedForItsTutorialsItListsThemAndItsButtonCloses) {
  addRow(kPhotoshop, "photoshop", 3);
  open(TourStateAppTutorials, true);
  EXPECT_EQ(tour->onboardingState(), TourStateAppTutorials);
  EXPECT_EQ(button(), "BACK_TO_BRIVEL_BUTTON_TITLE");
  tour->onInstallProfilesClicked();
  EXPECT_EQ(endCode, 0);
}

// The close button ends the sheet with code 1, and the recordDismissal service must not be called.
TEST_F(DialTour, ItsCancelKeepsNoDismissalRecord) {
  open(TourStateIntro);
  tour->closeButton()->click();
  EXPECT_EQ(endCode, 1);
  EXPECT_EQ(dismissals, 0);
}

}  // namespace
}  // namespace onboarder::tours
