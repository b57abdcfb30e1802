// The device tour's states on a scripted presentation and a scripted agent: every
// transition the tour takes by itself, the dismissal records, the unit's first session,
// the common views per state, and how the sheet ends.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTableWidget>

#include "Mac/CorvUIControls/tests/TableUIStrings.h"
#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/PreferencePane/Onboarding/Tours/DeviceOnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/tests/TourDoubles.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace onboarder::tours {
namespace {

using testing::FakePresentation;
using testing::ScriptedTourAgent;

// Every tour in these tests is opened for this unit, so the dismissal callback can check the id on
// each record it receives.
constexpr std::uint32_t kUnit = 0x5EED0001;
// Lies outside the codes the table expects from an ended sheet, 0 and 1, so one comparison tells
// both whether the sheet ended and how.
constexpr std::int64_t kOpen = -1;  // the sheet has not ended

// Holds everything a tour talks to and records what it does. services() hands the tour callbacks
// that write into this fixture, open() brings a sheet up and runs its set-up, and page() reaches
// the presentation to play the user's part. Nothing queued on the loop happens until a test turns
// it, so a test can stop between any two steps and look.
class TourTransitions : public ::testing::Test {
 protected:
  // The log sink is shared by the whole process and captures this fixture, which is why the
  // destructor has to take it out again.
  TourTransitions() {
    window.resize(1100, 760);
    prefpane::setPaneLogSink([this](const std::string&, unsigned, const std::string& line) { logLines.push_back(line); });
  }
  // The order matters. Destroying the tour logs a line, so it goes while the sink and logLines
  // still exist; logLines is declared after tour and would otherwise be destroyed before it. The
  // loop then runs whatever the tour left queued, and the sink goes last.
  ~TourTransitions() override {
    tour.reset();
    loop.runUntilIdle();
    prefpane::setPaneLogSink({});
  }

  // The callbacks capture the fixture and not copies of its values, so a change to coreAvailable
  // or the script counts up to the moment the tour makes its presentation. Set both before
  // opening.
  TourServices services() {
    TourServices s;
    s.agent = agent;
    s.makePresentation = [this](std::uint32_t, std::uint32_t) -> std::unique_ptr<TourPresentation> {
      // A null presentation stands for a machine without the core; the tour must then come up by
      // itself.
      if (!coreAvailable) return nullptr;
      // The presentation shares the script with the fixture, so a test can still read preloads or
      // call done after the tour has dropped the presentation.
      return std::make_unique<FakePresentation>(script);
    };
    s.recordDismissal = [this](std::uint32_t model, std::uint32_t unit, const plist::Dictionary& record) {
      EXPECT_EQ(unit, kUnit);
      EXPECT_NE(model, 0u);
      dismissals.push_back(record);
    };
    s.updateAppSS = [this](bool enable) { appSS.push_back(enable); };
    s.backingScaleFactor = [] { return 1.0; };
    s.connectedDeviceName = [](std::uint32_t, std::uint32_t) { return std::optional<std::string>("Made-up Mouse"); };
    // Keys come back unchanged so that texts do not depend on a translation. The one exception
    // carries a placeholder, which lets a test see the name filled in: "Searching for %@" becomes
    // "Searching for Made-up Mouse".
    s.localizedString = [](const std::string& key) { return key == "Searching_Apps" ? "Searching for %@" : key; };
    s.systemLog = [this](const std::string& line) { systemLog.push_back(line); };
    s.icons.questionMark = [] { return std::optional<QImage>(QImage(4, 4, QImage::Format_ARGB32)); };
    s.loop = &loop;
    s.controlTexts = std::make_shared<TableUIStrings>();
    return s;
  }

  // Opens the tour of the class in `state`, as the window's queue shows it, and lets the
  // presentation finish loading.
  void open(const char* className, std::int32_t state, std::uint32_t extended = 1) {
    // The class name must have a row in the tour table, because the model id is read from that row
    // before the tour itself is checked.
    tour = DeviceOnboardingViewController::tourWithClassName(className, deviceTourRowForClassName(className)->modelId,
                                                             kUnit, extended, services());
    ASSERT_TRUE(tour);
    // The state is set before activation, since it decides which page the tour opens on and, for
    // the tutorials, whether it stays open at all.
    tour->setOnboardingState(state);
    tour->setParentWindow(&window);
    tour->activateSheetWithCompletionBlockWithParentWindow(
        [this](QWidget*, std::int64_t code, std::optional<bool>) {
          // Counted as well as stored, so that a sheet completing twice is noticed even if both
          // codes agree. open() resets neither value; a test that opens two tours sees the sum and
          // the latest code.
          ++completions;
          endCode = code;
        },
        &window);
    // Checked first because a tour opened without a core has no presentation that could have set
    // the callback.
    if (script->done) script->done();
    loop.runUntilIdle();
  }
  // Call it only after a tour has made its presentation and while that one is still in use.
  FakePresentation& page() {
    EXPECT_NE(script->current, nullptr);
    return *script->current;
  }
  // isHidden() reads the view's own flag. isVisible() would also need every ancestor on screen,
  // and the fixture never shows its window. A view that does not exist counts as not shown.
  bool shows(QWidget* view) const { return view && !view->isHidden(); }

  runloop::ManualRunLoop loop;
  QWidget window;
  std::shared_ptr<ScriptedTourAgent> agent = std::make_shared<ScriptedTourAgent>();
  std::shared_ptr<FakePresentation::Script> script = std::make_shared<FakePresentation::Script>();
  bool coreAvailable = true;
  std::shared_ptr<DeviceOnboardingViewController> tour;
  std::vector<plist::Dictionary> dismissals;
  std::vector<bool> appSS;
  std::vector<std::string> systemLog;
  std::vector<std::string> logLines;
  int completions = 0;
  std::int64_t endCode = kOpen;
};

// The page events arrive through the presentation, the others through the sheet's controls or the
// tour's own methods. They are kept apart because the same wish to leave is recorded differently
// depending on where it came from.
enum class Event {
  kContinue,
  kPageDone,
  kPageProceed,
  kPageClose,
  kPageBack,
  kPageCloseAfterDone,
  kPageBackAfterDone,
  kEscape,
  kOtherSessionProceed,
  kLeftButton,
  kCloseButton,
  kCancelWithoutSender,
  kMainButton,
};

struct Transition {
  const char* name;
  std::int32_t from;  // the initial state, or the state the tour is put in after set-up
  // States from 3 up are reached this way: the tour opens on the intro, finishes its set-up and is
  // then moved. Opening directly can behave differently; a tour opened on the tutorials, for one,
  // closes by itself.
  bool putAfterSetUp;
  Event event;
  // Not read once the sheet has ended; those rows repeat the state they started from.
  std::int32_t to;          // the state afterwards (when the sheet is still up)
  std::int64_t code;        // the sheet's return code, kOpen while it is up
  const char* dataKey;      // the dismissal record's, or null for none
  int page;                 // the page shown afterwards (while up), -1 not checked
};

class TransitionTable : public TourTransitions, public ::testing::WithParamInterface<Transition> {};

// One row, one tour, one event. For DoneGoesToTheScan the tour opens in state 1, the presentation
// sends "done", and afterwards the state must be 2 with the scan page in front, no completion and
// no dismissal record.
TEST_P(TransitionTable, TakesTheTransition) {
  const Transition& t = GetParam();
  open("X_2B030OnboardingViewController", t.putAfterSetUp ? TourStateIntro : t.from);
  if (t.putAfterSetUp) tour->setOnboardingState(t.from);
  switch (t.event) {
    case Event::kContinue: tour->onContinueClicked(); break;
    case Event::kPageDone: page().send("done"); break;
    case Event::kPageProceed: page().send("proceed"); break;
    case Event::kPageClose: page().send("close"); break;
    case Event::kPageBack: page().send("back"); break;
    case Event::kPageCloseAfterDone:
      page().markCompleted();
      page().send("close");
      break;
    case Event::kPageBackAfterDone:
      page().markCompleted();
      page().send("back");
      break;
    case Event::kEscape: page().escape(); break;
    case Event::kOtherSessionProceed:
      // The presentation of this tour carries "2B030_OB_SESSION". With another model's session on
      // it, "proceed" must not end this sheet, although the same message ends it in
      // ProceedWithoutDoneEndsQuietly.
      page().setInfo(std::string("6b023_OB_SESSION"));
      page().send("proceed");
      break;
    case Event::kLeftButton: tour->leftButton()->click(); break;
    case Event::kCloseButton: tour->closeButton()->click(); break;
    // No control is named as the origin of this cancel, and the row expects no dismissal record
    // for it.
    case Event::kCancelWithoutSender: tour->cancelSheet(); break;
    case Event::kMainButton: tour->optimizedAppsButton()->click(); break;
  }
  // Ending a sheet or changing a page may be queued, so the results are read only after the loop
  // has nothing left to do.
  loop.runUntilIdle();
  EXPECT_EQ(endCode, t.code);
  EXPECT_EQ(completions, t.code == kOpen ? 0 : 1);
  if (t.code == kOpen) {
    EXPECT_EQ(tour->onboardingState(), t.to) << tourStateName(tour->onboardingState());
    if (t.page >= 0) {
      EXPECT_EQ(tour->tabView()->currentIndex(), t.page);
    }
  }
  if (t.dataKey) {
    // Has to stop the test on a mismatch, as the lines below index the first record.
    ASSERT_EQ(dismissals.size(), 1u);
    EXPECT_EQ(dismissals[0].getString("dataKey"), t.dataKey);
    EXPECT_EQ(dismissals[0].getString("statusKey"), "first_time");  // the agent had no record
    // The record carries the model's name from the tour, not the "Made-up Mouse" that the fixture
    // reports as the connected device.
    EXPECT_EQ(dismissals[0].getString("deviceName"), "nuvrel");
  } else {
    // The message is evaluated only when the expectation fails, and then there is a first record
    // to read.
    EXPECT_TRUE(dismissals.empty()) << dismissals[0].getString("dataKey");
  }
}

// Code 1 stands for a cancelled sheet and 0 for one closed from the all-set page. Code 1 alone
// does not imply a record: "proceed" before "done" and the left button both end with 1 and leave
// none. GoogleTest builds the test names from the first field, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    DeviceTour, TransitionTable,
    ::testing::Values(
        Transition{"ContinueOnIntroPlaysTheTutorial", 0, false, Event::kContinue, 1, kOpen, nullptr, kPageTutorial},
        Transition{"DoneGoesToTheScan", 1, false, Event::kPageDone, 2, kOpen, nullptr, kPageScan},
        Transition{"ProceedWithoutDoneEndsQuietly", 1, false, Event::kPageProceed, 1, 1, nullptr, -1},
        Transition{"CloseCancelsWithARecord", 1, false, Event::kPageClose, 1, 1,
                   "dismiss_app_profiles_introduction_screen", -1},
        Transition{"BackCancelsWithARecord", 1, false, Event::kPageBack, 1, 1,
                   "dismiss_app_profiles_introduction_screen", -1},
        Transition{"CloseAfterDoneStillCancelsWithARecord", 1, false, Event::kPageCloseAfterDone, 1, 1,
                   "dismiss_app_profiles_introduction_screen", -1},
        Transition{"BackAfterDoneStillCancelsWithARecord", 1, false, Event::kPageBackAfterDone, 1, 1,
                   "dismiss_app_profiles_introduction_screen", -1},
        Transition{"EscapeCancelsWithARecord", 1, false, Event::kEscape, 1, 1,
                   "dismiss_app_profiles_introduction_screen", -1},
        Transition{"AnotherSessionOnlyDropsThePresentation", 1, false, Event::kOtherSessionProceed, 1, kOpen, nullptr,
                   kPageTutorial},
        Transition{"LeftButtonOutsideFailureCancelsWithoutRecord", 3, true, Event::kLeftButton, 3, 1, nullptr, -1},
        Transition{"LeftButtonOnTheListCancelsWithoutRecord", 4, true, Event::kLeftButton, 4, 1, nullptr, -1},
        Transition{"CloseButtonCancelsWithItsRecord", 0, false, Event::kCloseButton, 0, 1, "dismiss_plugin__install",
                   -1},
        Transition{"CancelWithoutSenderRecordsNothing", 2, false, Event::kCancelWithoutSender, 2, 1, nullptr, -1},
        Transition{"ContinueOnFailureGoesToAllSet", 7, true, Event::kContinue, 10, kOpen, nullptr, kPageAllSet},
        Transition{"ContinueOnTutorialsDoesNothing", 9, true, Event::kContinue, 9, kOpen, nullptr, -1},
        Transition{"ContinueOnAllSetCloses", 10, true, Event::kContinue, 10, 0, nullptr, -1},
        Transition{"MainButtonWithoutAppsGoesToAllSet", 3, true, Event::kMainButton, 10, kOpen, nullptr, kPageAllSet},
        Transition{"MainButtonAfterInstallGoesToAllSet", 6, true, Event::kMainButton, 10, kOpen, nullptr, kPageAllSet},
        Transition{"MainButtonWithProfilesThereGoesToAllSet", 8, true, Event::kMainButton, 10, kOpen, nullptr,
                   kPageAllSet},
        Transition{"RightButtonOnFailureGoesToAllSet", 7, true, Event::kMainButton, 10, kOpen, nullptr, kPageAllSet},
        Transition{"MainButtonOnAllSetCloses", 10, true, Event::kMainButton, 10, 0, nullptr, -1}),
    [](const ::testing::TestParamInfo<Transition>& info) { return info.param.name; });

// The setting has to be there before open(), because the set-up looks it up. The key also shows
// that the control decides it: the close button gives "dismiss_plugin__install" even on the
// tutorial, where the presentation's own close gives "dismiss_app_profiles_introduction_screen".
TEST_F(TourTransitions, DismissalRecordSaysFeatureTourWhenTheUnitHadItsFirstTourBefore) {
  agent->settings.set("onBoardingHasRun", plist::Value(false));  // present, whatever its value
  open("X_6b023OnboardingViewController", TourStateTutorial);
  EXPECT_FALSE(tour->firstRun());
  EXPECT_TRUE(agent->writes.empty());
  tour->closeButton()->click();
  ASSERT_EQ(dismissals.size(), 1u);
  EXPECT_EQ(dismissals[0].getString("dataKey"), "dismiss_plugin__install");
  EXPECT_EQ(dismissals[0].getString("statusKey"), "feature_tour");
  EXPECT_EQ(dismissals[0].getString("deviceName"), "pembrit");
}

TEST_F(TourTransitions, FirstTourOfAUnitWritesItsRecordOnceAndSaysSo) {
  open("X_2B030OnboardingViewController", TourStateTutorial);
  EXPECT_TRUE(tour->firstRun());
  ASSERT_EQ(agent->writes.size(), 1u);
  EXPECT_EQ(agent->writes[0].unitId, kUnit);
  // The write holds this one key and nothing else of the unit's settings.
  EXPECT_EQ(agent->writes[0].settings.size(), 1u);
  EXPECT_TRUE(agent->writes[0].settings.getBool("onBoardingHasRun"));
  EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "Registered start of onboarding session"), 1);
}

// An agent that cannot be reached gives no answer about earlier tours, so the tour must not call
// this a first run. The reach count proves that it did ask, and the tutorial still plays.
TEST_F(TourTransitions, WithoutAnAgentTheSetUpWritesAndClaimsNothing) {
  agent->reachable = false;
  open("X_2B030OnboardingViewController", TourStateTutorial);
  EXPECT_GE(agent->reaches, 1);
  EXPECT_FALSE(tour->firstRun());
  EXPECT_TRUE(agent->writes.empty());
  EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "Registered start of onboarding session"), 0);
  EXPECT_EQ(tour->onboardingState(), TourStateTutorial);
}

// Activates by hand because open() would finish the load at once. Draining the loop before done()
// shows that the tour waits for the load itself and not merely for a later turn.
TEST_F(TourTransitions, ComesUpOnlyOnceThePresentationHasLoaded) {
  tour = DeviceOnboardingViewController::tourWithClassName("X_2B030OnboardingViewController", 0x2B030, kUnit, 5,
                                                           services());
  tour->setOnboardingState(TourStateTutorial);
  tour->setParentWindow(&window);
  tour->activateSheetWithCompletionBlockWithParentWindow([](QWidget*, std::int64_t, std::optional<bool>) {}, &window);
  loop.runUntilIdle();
  ASSERT_EQ(script->preloads.size(), 1u);
  // The model and the extended value, here 5, must reach the presentation unchanged.
  EXPECT_EQ(script->preloads[0], std::make_pair(0x2B030u, 5u));
  EXPECT_FALSE(tour->isSheetBegun());
  EXPECT_TRUE(agent->writes.empty());
  script->done();
  EXPECT_TRUE(tour->isSheetBegun());
  loop.runUntilIdle();  // the set-up runs on the next turn
  EXPECT_EQ(tour->tabView()->currentIndex(), kPageTutorial);
  EXPECT_EQ(page().info(), std::optional<std::string>("2B030_OB_SESSION"));
  EXPECT_EQ(page().view()->parentWidget()->objectName(), "tutorialPage");
  EXPECT_TRUE(shows(tour->closeButton()));
  // The log line gives the model in decimal: 0x2B030 is 176176.
  EXPECT_EQ(systemLog, std::vector<std::string>{"deviceModelId: 176176"});
}

// The presentation reports "done" while the tour still waits for its load. The tour must stop
// waiting, come up, and count the tutorial as played, which leads to the scan.
TEST_F(TourTransitions, PresentationEndingBeforeItLoadedBringsTheTourUpWithoutIt) {
  tour = DeviceOnboardingViewController::tourWithClassName("X_2B030OnboardingViewController", 0x2B030, kUnit, 1,
                                                           services());
  tour->setOnboardingState(TourStateTutorial);
  tour->setParentWindow(&window);
  tour->activateSheetWithCompletionBlockWithParentWindow([](QWidget*, std::int64_t, std::optional<bool>) {}, &window);
  page().send("done");
  loop.runUntilIdle();
  EXPECT_TRUE(tour->isSheetBegun());
  EXPECT_EQ(tour->onboarderCore(), nullptr);
  EXPECT_EQ(tour->onboardingState(), TourStateScanningApps);
  EXPECT_EQ(tour->tabView()->currentIndex(), kPageScan);
  script->done();  // a late load changes nothing
  loop.runUntilIdle();
  EXPECT_EQ(tour->onboardingState(), TourStateScanningApps);
}

// Having a core is not enough: without a package for the model there is nothing to play, so the
// tutorial is skipped and the presentation dropped.
TEST_F(TourTransitions, WithoutAPackageTheTourStartsOnTheScan) {
  script->packageFound = false;
  open("X_2B030OnboardingViewController", TourStateTutorial);
  EXPECT_TRUE(tour->isSheetBegun());
  EXPECT_EQ(tour->onboardingState(), TourStateScanningApps);
  EXPECT_EQ(tour->tabView()->currentIndex(), kPageScan);
  EXPECT_EQ(tour->onboarderCore(), nullptr);
}

// The counterpart of ContinueOnIntroPlaysTheTutorial: the same step from the intro passes over the
// tutorial when there is no presentation to play it.
TEST_F(TourTransitions, WithoutACoreContinueOnIntroGoesToTheScan) {
  coreAvailable = false;
  open("X_6b025OnboardingViewController", TourStateIntro);
  EXPECT_TRUE(tour->isSheetBegun());
  EXPECT_EQ(tour->tabView()->currentIndex(), kPageIntro);
  tour->continueButton()->click();
  EXPECT_EQ(tour->onboardingState(), TourStateScanningApps);
  EXPECT_EQ(tour->tabView()->currentIndex(), kPageScan);
}

TEST_F(TourTransitions, OnlyTheScanKeepsTheProfilesHandedOver) {
  for (std::int32_t state : {TourStateIntro, TourStateTutorial, TourStateScanningApps, TourStateNoAppsFound}) {
    SCOPED_TRACE(tourStateName(state));
    tour = DeviceOnboardingViewController::tourWithClassName("X_6b01dOnboardingViewController", 0x6B01D, kUnit, 0,
                                                             services());
    tour->preselectProfiles({"b230b36c-c624-40e3-a120-5486fdf4df0e"});
    tour->setOnboardingState(state);
    tour->setParentWindow(&window);
    tour->activateSheetWithCompletionBlockWithParentWindow([](QWidget*, std::int64_t, std::optional<bool>) {}, &window);
    script->done();
    loop.runUntilIdle();
    // Expected to hold a value in one of the four runs, the one that opens on the scan; any other
    // first page discards the list.
    EXPECT_EQ(tour->preselectedProfiles().has_value(), state == TourStateScanningApps);
    // Each round ends its tour and drains the loop, since the next one shares the same loop,
    // script and window.
    tour->cancelSheet();
    tour.reset();
    loop.runUntilIdle();
  }
}

// Code 0 marks a regular close, not a cancel. The state moves on from the tutorials before the
// sheet goes.
TEST_F(TourTransitions, DeviceTourOpenedOnTheTutorialsClosesAfterItsSetUp) {
  open("X_2b02dOnboardingViewController", TourStateAppTutorials);
  EXPECT_TRUE(tour->justHereToWatchTutorials());
  EXPECT_EQ(endCode, 0);
  EXPECT_EQ(tour->onboardingState(), TourStateProfilesInstalled);
  EXPECT_TRUE(tour->arrayPlugins().has_value());  // a fresh catalogue (empty: the agent has no rows)
}

TEST_F(TourTransitions, SheetEndDropsThePresentationAndRefreshesThePopupWithTheFirstRunFlag) {
  open("X_2B030OnboardingViewController", TourStateTutorial);
  // Becomes null if the view is deleted, so the check below accepts either outcome: the view is
  // gone, or it has been taken out of the sheet.
  QPointer<QWidget> view = page().view();
  page().send("close");
  loop.runUntilIdle();
  EXPECT_EQ(tour->onboarderCore(), nullptr);
  EXPECT_TRUE(view.isNull() || view->parentWidget() == nullptr);
  EXPECT_EQ(appSS, std::vector<bool>{true});

  // Makes the second tour a repeat for this unit. The flag list is cleared so that the exact
  // comparison sees only the second sheet's end: one call, with false.
  agent->settings.set("onBoardingHasRun", plist::Value(true));
  appSS.clear();
  open("X_2B030OnboardingViewController", TourStateTutorial);
  page().send("done");
  tour->cancelSheet();
  EXPECT_EQ(appSS, std::vector<bool>{false});
}

// The picture, title, subtitle and Continue per state: hidden on the tutorial and the
// scan; the tour of 0x2B365 hides only the picture on the list page. Continue shows only on
// the pages without buttons of their own (the intro, the all-set page): the list pages have
// theirs, and a second Continue there did nothing or doubled the list's.
TEST_F(TourTransitions, CommonViewsFollowTheState) {
  for (const char* className : {"X_2B030OnboardingViewController", "X_2b365OnboardingViewController"}) {
    // Opened once on the intro and then moved through the states in place, because opening on each
    // state in turn would close the tour at the tutorials.
    open(className, TourStateIntro);
    const bool keyboard = std::string(className) == "X_2b365OnboardingViewController";
    for (std::int32_t state = TourStateIntro; state <= TourStateAllSet; ++state) {
      SCOPED_TRACE(std::string(className) + " " + tourStateName(state));
      tour->setOnboardingState(state);
      const bool tutorialOrScan = state == TourStateTutorial || state == TourStateScanningApps;
      // The range relies on the list states being numbered in a row. For 0x2B365 a state inside it
      // hides the picture but keeps the title; the app tutorials lie outside it, so there the
      // picture is back.
      const bool list = state >= TourStateNoAppsFound && state <= TourStateProfilesAlreadyInstalled;
      EXPECT_EQ(shows(tour->deviceImageViewOutlet()), !tutorialOrScan && !(keyboard && list));
      EXPECT_EQ(shows(tour->titleText()), !tutorialOrScan);
      EXPECT_EQ(shows(tour->subTitleText()), !tutorialOrScan);
      const bool leadsOn = state == TourStateIntro || state == TourStateAllSet;
      EXPECT_EQ(shows(tour->continueButton()), leadsOn);
    }
    tour->cancelSheet();
    tour.reset();
    loop.runUntilIdle();
  }
}

// The widths can be compared exactly, as 4.0 and 2.0 have exact binary values.
TEST_F(TourTransitions, SpinnerOfTheScanIsDrawnWithTheRowsLineWidth) {
  const std::pair<const char*, double> cases[] = {{"X_2B030OnboardingViewController", 4.0},
                                                  {"X_2b365OnboardingViewController", 4.0},
                                                  {"X_6b028OnboardingViewController", 2.0}};
  for (const auto& [className, width] : cases) {
    SCOPED_TRACE(className);
    open(className, TourStateScanningApps);
    ASSERT_TRUE(tour->spinner());
    EXPECT_TRUE(tour->spinner()->isAnimating());
    EXPECT_EQ(tour->spinner()->arcLineWidth(), width);
    tour->cancelSheet();
    tour.reset();
    loop.runUntilIdle();
  }
}

TEST_F(TourTransitions, SearchingLineNamesTheConnectedDeviceOrTheModel) {
  open("X_2B030OnboardingViewController", TourStateScanningApps);
  EXPECT_EQ(tour->searchingAppsText()->text(), "Searching for Made-up Mouse");
  tour->cancelSheet();
  // The fixture still answers "Made-up Mouse" here, so the model name in this line is the tour's
  // own choice.
  open("X_6b028OnboardingViewController", TourStateScanningApps);
  EXPECT_EQ(tour->searchingAppsText()->text(), "Searching for Pembrit BLE Pro");
}

// The window may close, and its sheet go with it, between the tour coming up and its
// delayed set-up (or the scan's outcome) arriving: those steps then find no sheet and touch
// nothing, on every first page, with or without a presentation.
TEST_F(TourTransitions, ASheetGoneBeforeItsDelayedStepsRunLeavesThemNothingToTouch) {
  // Two classes, with and without a presentation, five first pages and two moments make 40 cases;
  // the four skipped below leave 36.
  const std::int32_t kFirstPages[] = {TourStateIntro, TourStateTutorial, TourStateScanningApps, TourStateAppTutorials,
                                      TourStateNoAppsFound};
  for (const char* className : {"X_2B030OnboardingViewController", "X_2b365OnboardingViewController"})
    for (const bool withPresentation : {true, false})
      for (const std::int32_t state : kFirstPages)
        for (const bool duringTheScan : {false, true}) {
          // Opened for its tutorials the tour closes by itself after its set-up.
          if (duringTheScan && state == TourStateAppTutorials) continue;
          SCOPED_TRACE(std::string(className) + " " + tourStateName(state) + (withPresentation ? "" : " no presentation") +
                       (duringTheScan ? " closed during the scan" : " closed before the set-up"));
          coreAvailable = withPresentation;
          agent->writes.clear();
          tour = DeviceOnboardingViewController::tourWithClassName(
              className, deviceTourRowForClassName(className)->modelId, kUnit, 1, services());
          ASSERT_TRUE(tour);
          tour->setOnboardingState(state);
          tour->setParentWindow(&window);
          tour->activateSheetWithCompletionBlockWithParentWindow([](QWidget*, std::int64_t, std::optional<bool>) {},
                                                                 &window);
          if (withPresentation && script->done) script->done();
          if (duringTheScan) loop.runUntilIdle();
          ASSERT_TRUE(tour->sheet());
          // Taken after the optional turn of the loop, because a set-up that has already run may
          // have written its first-session record. Only writes made after the sheet is gone count
          // against the tour.
          const std::size_t writesBefore = agent->writes.size();
          // Deletes the sheet behind the tour's back, as its parent window would on being
          // destroyed, so no completion or cancel prepares the tour for it.
          delete tour->sheet();
          loop.runUntilIdle();
          // Draining runs what is already due; moving the clock also brings up steps the tour
          // delayed by up to three seconds.
          loop.advance(std::chrono::seconds(3));
          loop.runUntilIdle();
          EXPECT_EQ(tour->tabView(), nullptr);
          EXPECT_EQ(agent->writes.size(), writesBefore) << "a step of a tour no longer shown wrote to the agent";
          tour.reset();
          loop.runUntilIdle();
          // The script outlives each tour, so the callback is dropped here; a later round would
          // otherwise find one belonging to a tour that no longer exists.
          script->done = nullptr;
        }
}

TEST_F(TourTransitions, TeardownLogsTheClassName) {
  open("X_2b02dOnboardingViewController", TourStateIntro);
  tour->cancelSheet();
  // The line comes from the destruction, so the fixture must hold the last reference after the
  // cancel. The loop is not turned afterwards, which means the line has to be written at once.
  tour.reset();
  EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "[X_2b02dOnboardingViewController dealloc]"), 1);
}

}  // namespace
}  // namespace onboarder::tours
