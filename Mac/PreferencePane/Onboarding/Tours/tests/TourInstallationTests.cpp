// A device tour from its application scan to the installation's outcome, on a scripted
// agent and a fake clock: the scan's outcomes and preselection, the list's rows, the
// choice and its install command, the requests, the result timer and the results.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>

#include <thread>

#include "Mac/CorvUIControls/tests/TableUIStrings.h"
#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/Common/OtherAdditions/PluginProfileLists.h"
#include "Mac/PreferencePane/AppSS/AppCellPalette.h"
#include "Mac/PreferencePane/Onboarding/Tours/DeviceOnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/tests/TourDoubles.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace onboarder::tours {
namespace {

using testing::pluginRow;
using testing::ScriptedTourAgent;

constexpr std::uint32_t kUnit = 0x5EED0002;
// Presence answers as the tours read them: 1 absent, 2 present without its profile, 3 profile
// already there.
constexpr std::int32_t kFound = 2;
constexpr std::int32_t kExisting = 3;
constexpr std::int32_t kAbsent = 1;

// Takes the n-th entry of the built-in white list; at() throws when n is past the end. The
// whitelisted flag of a row is set separately in addRow.
std::string guid(int n) { return plugin_profile_lists::pluginWhiteList().at(static_cast<std::size_t>(n)); }

struct Outcome {
  bool succeeded;
  std::uint32_t model;
  std::string app, publisher;
  bool corv, naked, developer;
};

// Takes a tour through scan, choice and installation step by step. Background jobs are queued and
// run when the test says so, the clock moves by advance, and the test delivers the agent's results
// itself, so each moment between two steps can be checked.
class TourInstallation : public ::testing::Test {
 protected:
  TourInstallation() {
    window.resize(1100, 760);
    prefpane::setPaneLogSink([](const std::string&, unsigned, const std::string&) {});
  }
  ~TourInstallation() override {
    // Walks a test left queued are run and joined first, then the tours go while the loop, window
    // and agent they use still exist, and the loop drains what both left behind. The sink goes
    // last to keep any late log lines quiet.
    runJobs();
    tours.clear();
    loop.runUntilIdle();
    prefpane::setPaneLogSink({});
  }

  TourServices services() {
    TourServices s;
    s.agent = agent;
    s.makePresentation = [](std::uint32_t, std::uint32_t) { return std::unique_ptr<TourPresentation>(); };
    s.updateAppSS = [](bool) {};
    s.backingScaleFactor = [] { return 1.0; };
    s.localizedString = [](const std::string& key) {
      return key.rfind("FOUND_", 0) == 0 ? key + " %d" : key;
    };
    s.brandedString = [](const std::string& key) { return "branded " + key; };
    s.icons.questionMark = [] {
      QImage icon(8, 8, QImage::Format_ARGB32);
      icon.fill(Qt::white);
      return std::optional<QImage>(icon);
    };
    s.loop = &loop;
    s.controlTexts = texts;
    // Kept instead of run, which leaves a gap between opening a tour and its walk in which a test
    // can cancel it, change the agent or open another tour.
    s.runInBackground = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    s.applicationScanned = [this](bool found, const std::string& name, const std::string&, bool) {
      scanned.push_back((found ? "found " : "absent ") + name);
    };
    s.pluginInstallOutcome = [this](bool ok, std::uint32_t model, std::uint32_t, const std::string& app,
                                    const std::string& publisher, bool corv, bool naked, bool developer) {
      outcomes.push_back({ok, model, app, publisher, corv, naked, developer});
    };
    s.showDuplicateNotice = [this](const std::string& text, QWidget*) { notices.push_back(text); };
    s.settingsChanged = [this] { ++settingsChanges; };
    return s;
  }

  // A plug-in row of the agent: its application's bundle is the name's, its presence as given.
  void addRow(const std::string& id, const std::string& name, std::int32_t presence, bool whitelisted = true,
              const std::string& publisher = "Corvane Inc.") {
    plist::Dictionary row = pluginRow(id, "/opt/made-up/" + name + ".desktop", name, whitelisted, publisher);
    agent->rows.push_back(row);
    agent->presence[id] = presence;
  }

  // Leaves the tour on the scanning page with its walk queued but not run. The class name has to
  // be in the device table, since its row is read for the model id. The tour is stored in tours,
  // which keeps the returned reference valid until that list is cleared.
  DeviceOnboardingViewController& open(const char* className = "X_2B030OnboardingViewController",
                                       std::optional<std::vector<std::string>> preselect = std::nullopt) {
    auto tour = DeviceOnboardingViewController::tourWithClassName(
        className, deviceTourRowForClassName(className)->modelId, kUnit, 1, services());
    tour->setOnboardingState(TourStateScanningApps);
    tour->preselectProfiles(preselect);
    tour->setParentWindow(&window);
    tour->activateSheetWithCompletionBlockWithParentWindow([](QWidget*, std::int64_t, std::optional<bool>) {},
                                                           &window);
    loop.runUntilIdle();
    tours.push_back(tour);
    return *tour;
  }

  // The walks run on threads of their own; their outcomes come after the second's pause.
  void runJobs() {
    // Each job gets a thread of its own, so two tours' walks can overlap. All are joined before
    // the loop runs, so what they posted is there to be handled; the list is cleared so that a
    // second call does not run them again.
    std::vector<std::thread> threads;
    for (auto& job : jobs) threads.emplace_back(std::move(job));
    jobs.clear();
    for (std::thread& t : threads) t.join();
    loop.runUntilIdle();
  }
  void finishScan() {
    runJobs();
    // The outcome is held back for a second after the walk ends, and this second releases it.
    loop.advance(std::chrono::seconds(1));
  }
  // The scan, and the existing profiles' marks a second later.
  DeviceOnboardingViewController& scanned_(const char* className = "X_2B030OnboardingViewController",
                                           std::optional<std::vector<std::string>> preselect = std::nullopt) {
    DeviceOnboardingViewController& tour = open(className, std::move(preselect));
    finishScan();
    // A further second marks the existing profiles and takes out rows that are not admitted.
    loop.advance(std::chrono::seconds(1));
    return tour;
  }

  static std::vector<std::string> requested(const plist::Array& requests) {
    std::vector<std::string> out;
    for (const plist::Value& r : requests) out.push_back(r.asDict()->getString("pluginGUID"));
    return out;
  }
  static const char* resultIcon(QBUIAppCheckBoxCellView* cell) {
    // A replaced icon may be waiting for deleteLater and would still be found as a child. Handling
    // the deferred deletes first keeps an old and a new icon from being counted as several.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto icons = cell->findChildren<QLabel*>("resultIcon", Qt::FindDirectChildrenOnly);
    if (icons.size() != 1) return icons.empty() ? "none" : "several";
    return icons.front()->property("imageName").toString() == "GreenCheckMark" ? "green" : "red";
  }
  static int spinners(QBUIAppCheckBoxCellView* cell) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return static_cast<int>(cell->findChildren<CorvaneProgressIndicator*>().size());
  }
  static plist::Dictionary result(const std::string& id, std::int64_t code) {
    return {{"PlugInGuid", plist::Value(id)}, {"PlugsetterResult", plist::Value(code)}};
  }
  // Rows can be removed, which moves the later ones, so tests look a row up by GUID; -1 means it
  // is not in the list.
  static int rowOf(DeviceOnboardingViewController& tour, const std::string& id) {
    for (std::size_t i = 0; i < tour.arrayPlugins()->size(); ++i)
      if ((*tour.arrayPlugins())[i]->pluginGUID() == id) return static_cast<int>(i);
    return -1;
  }
  static std::string description(DeviceOnboardingViewController& tour) {
    return tour.optimizedAppsDescription()->text().toStdString();
  }
  static std::string buttonTitle(CorvaneRoundedButtonView* button) {
    return button->attributedTitle().string().toUpper().toStdString();
  }

  // Declared first and so destroyed last: the tours and their services hold its address.
  runloop::ManualRunLoop loop;
  QWidget window;  // handed no texts of its own
  const std::shared_ptr<TableUIStrings> texts = std::make_shared<TableUIStrings>();  // the window's controls'
  std::shared_ptr<ScriptedTourAgent> agent = std::make_shared<ScriptedTourAgent>();
  std::vector<std::shared_ptr<DeviceOnboardingViewController>> tours;
  std::vector<std::function<void()>> jobs;
  std::vector<std::string> scanned;
  std::vector<Outcome> outcomes;
  std::vector<std::string> notices;
  int settingsChanges = 0;
};

// ---- the scan ----

struct ScanCase {
  const char* name;
  std::vector<std::pair<std::int32_t, bool>> rows;  // presence, white-listed
  bool developerMode;
  std::int32_t state;
  const char* description;
  const char* title;
};

// The tour's sheet is laid out and filled before it is placed over the window: its controls
// read the texts the tour's services carry.
TEST_F(TourInstallation, TheSheetsControlsReadTheTextsOfTheToursServices) {
  addRow("com.corvane.made-up.editor", "Editor", kFound);
  DeviceOnboardingViewController& tour = open();
  ASSERT_NE(tour.optimizedAppsDescription(), nullptr);
  // Compares addresses, not contents. The window was given no texts, so the services are the place
  // these can have come from.
  EXPECT_EQ(&corv::ui::UIStrings::of(*tour.optimizedAppsDescription()), texts.get());
}

// On the choosing page the plural key does not depend on the number. One found and one absent
// application give APP 1, while one found and one existing give APPS 1, because nothing is missing
// there.
TEST_F(TourInstallation, TheScansOutcomeFollowsTheCountsOfFoundAndExistingApplications) {
  // A found row counts when it is white-listed or developer mode is on. With something found, the
  // number in the title is the found count alone: one found and one existing give 1. If nothing is
  // found but profiles exist, it is their count, so two existing give 2. With neither, there is no
  // number.
  const ScanCase cases[] = {
      {"empty catalogue", {}, false, TourStateNoAppsFound, "NO_OPTIMIZED_APPS_INSTALLED", "NO_OPTIMIZED_APP"},
      {"all existing", {{kExisting, true}, {kExisting, true}}, false, TourStateProfilesAlreadyInstalled,
       "SEEMS_SOME_PROFILES_ALREADY_INSTALLED", "FOUND_PREDEFINED_OPTIMIZED_APPS 2"},
      {"one existing", {{kExisting, true}}, false, TourStateProfilesAlreadyInstalled,
       "SEEMS_SOME_PROFILES_ALREADY_INSTALLED", "FOUND_PREDEFINED_OPTIMIZED_APP 1"},
      {"present but not white-listed", {{kFound, false}}, false, TourStateNoAppsFound,
       "NO_OPTIMIZED_APPS_INSTALLED", "NO_OPTIMIZED_APP"},
      {"every one found", {{kFound, true}, {kFound, true}}, false, TourStateChooseApps,
       "SELECT_THE_ONES_YOU_WANT_TO_INSTALL", "FOUND_PREDEFINED_OPTIMIZED_APPS 2"},
      {"found and existing", {{kFound, true}, {kExisting, true}}, false, TourStateChooseApps,
       "SELECT_THE_ONES_YOU_WANT_TO_INSTALL", "FOUND_PREDEFINED_OPTIMIZED_APPS 1"},
      {"found and more", {{kFound, true}, {kAbsent, true}}, false, TourStateChooseApps,
       "REMAINING_APPS_NOT_INSTALLED", "FOUND_PREDEFINED_OPTIMIZED_APP 1"},
      {"developer mode admits the unlisted", {{kFound, false}}, true, TourStateChooseApps,
       "SELECT_THE_ONES_YOU_WANT_TO_INSTALL", "FOUND_PREDEFINED_OPTIMIZED_APPS 1"},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    agent = std::make_shared<ScriptedTourAgent>();
    agent->developerMode = c.developerMode;
    int n = 0;
    for (const auto& [presence, listed] : c.rows) {
      // Each row needs a GUID of its own, because rows with the same GUID are taken as one
      // plug-in.
      addRow(guid(n), "App" + std::to_string(n), presence, listed);
      ++n;
    }
    // The catalogue takes only admitted rows: developer mode comes on for the outcome alone.
    const bool developer = c.developerMode;
    agent->developerMode = true;
    DeviceOnboardingViewController& tour = open();
    agent->developerMode = developer;
    runJobs();
    EXPECT_EQ(tour.onboardingState(), TourStateScanningApps) << "no outcome before the second's pause";
    loop.advance(std::chrono::seconds(1));
    EXPECT_EQ(tour.onboardingState(), c.state);
    EXPECT_EQ(description(tour), c.description);
    EXPECT_EQ(tour.optimizedAppsTitle()->text().toStdString(), c.title);
    EXPECT_EQ(tour.tabView()->currentIndex(), kPageList);
    tours.clear();
    loop.runUntilIdle();
  }
}

// A preselection is kept as given, even when it names an application whose profile exists, as
// Gamma here. Without one, the tour chooses the found applications itself and leaves the existing
// ones out.
TEST_F(TourInstallation, AGivenPreselectionIsKeptExactlyAndWithoutOneEveryFoundApplicationIsChosen) {
  addRow(guid(0), "Alpha", kFound);
  addRow(guid(1), "Beta", kFound);
  addRow(guid(2), "Gamma", kExisting);
  DeviceOnboardingViewController& given = scanned_("X_2B030OnboardingViewController", std::vector<std::string>{guid(2)});
  EXPECT_EQ(given.preselectedProfiles(), std::set<std::string>{guid(2)});
  scanned.clear();
  // The walk stops once it has found every application lacking its profile.
  DeviceOnboardingViewController& none = scanned_();
  EXPECT_EQ(none.preselectedProfiles(), (std::set<std::string>{guid(0), guid(1)}));
  // Two applications lack their profile, so the walk is done after Alpha and Beta, and Gamma is
  // not reported.
  EXPECT_EQ(scanned, (std::vector<std::string>{"found Alpha", "found Beta"}));
}

// An empty list is still a preselection and differs from nullopt, for which every found
// application would be ticked.
TEST_F(TourInstallation, AnEmptyPreselectionStaysEmptyAndLeavesEveryBoxOff) {
  addRow(guid(0), "Alpha", kFound);
  DeviceOnboardingViewController& tour = scanned_("X_2B030OnboardingViewController", std::vector<std::string>{});
  EXPECT_EQ(tour.preselectedProfiles(), std::set<std::string>{});
  EXPECT_EQ(tour.cellAtRow(0)->state(), 0);
}

// The queued walk still runs after the sheet is closed, but its result must be ignored: the state
// stays at scanning and the preselection stays unset, even 5 seconds on.
TEST_F(TourInstallation, ACancelDuringTheWalkPostsNothing) {
  addRow(guid(0), "Alpha", kFound);
  DeviceOnboardingViewController& tour = open();
  tour.closeSheet();
  finishScan();
  loop.advance(std::chrono::seconds(5));
  EXPECT_EQ(tour.onboardingState(), TourStateScanningApps);
  EXPECT_FALSE(tour.preselectedProfiles().has_value());
}

// The first tour took its list when it opened, so clearing the rows afterwards affects the second
// alone. Both walks are then run together, and each outcome has to reach the tour that started it.
TEST_F(TourInstallation, TwoToursScanningAtOnceEachApplyOnlyTheirOwnOutcome) {
  addRow(guid(0), "Alpha", kFound);
  DeviceOnboardingViewController& first = open();
  agent->rows.clear();
  DeviceOnboardingViewController& second = open("X_6b023OnboardingViewController");
  finishScan();
  EXPECT_EQ(first.onboardingState(), TourStateChooseApps);
  EXPECT_EQ(second.onboardingState(), TourStateNoAppsFound);
  EXPECT_EQ(first.preselectedProfiles(), std::set<std::string>{guid(0)});
  EXPECT_FALSE(second.preselectedProfiles().has_value());
}

TEST_F(TourInstallation, AnEarlierScansOutcomeIsDroppedForTheLatest) {
  addRow(guid(0), "Alpha", kFound);
  DeviceOnboardingViewController& tour = open();
  agent->rows.clear();
  // Starts a second walk while the first is still queued, now over an empty catalogue. Both run,
  // and the first one's find must not show up.
  tour.startSearchingForOptimizedApps();
  finishScan();
  EXPECT_EQ(tour.onboardingState(), TourStateNoAppsFound);
  EXPECT_FALSE(tour.preselectedProfiles().has_value()) << "the earlier walk's preselection went with it";
}

// ---- the list and the choice ----

TEST_F(TourInstallation, RowsShowTheirResultIconAndNoCheckBoxForEveryResultCode) {
  addRow(guid(0), "Alpha", kFound);
  addRow(guid(1), "Beta", kFound);
  addRow(guid(2), "Gamma", kFound);
  // Delta gets no result, which keeps the installing page open; with four answers the page would
  // end before the icons were read.
  addRow(guid(3), "Delta", kFound);
  DeviceOnboardingViewController& tour = scanned_();
  tour.onInstallProfilesClicked();
  ASSERT_EQ(tour.onboardingState(), TourStateInstallingProfiles);
  tour.installResult(result(guid(0), 0));
  tour.installResult(result(guid(1), 1));
  // Codes 1 and -1 look the same on the row.
  tour.installResult(result(guid(2), -1));
  EXPECT_STREQ(resultIcon(tour.cellAtRow(rowOf(tour, guid(0)))), "green");
  EXPECT_STREQ(resultIcon(tour.cellAtRow(rowOf(tour, guid(1)))), "red");
  EXPECT_STREQ(resultIcon(tour.cellAtRow(rowOf(tour, guid(2)))), "red");
  EXPECT_STREQ(resultIcon(tour.cellAtRow(rowOf(tour, guid(3)))), "none");
  EXPECT_EQ(spinners(tour.cellAtRow(rowOf(tour, guid(0)))), 0);
  EXPECT_EQ(spinners(tour.cellAtRow(rowOf(tour, guid(3)))), 1);
  // A row built anew shows what its record holds.
  tour.reloadOptimizedApps();
  // With the cell taken away, viewForRow has nothing to reuse and must build from the record's
  // installResult.
  tour.optimizedAppsTableView()->removeCellWidget(rowOf(tour, guid(1)), 0);
  QBUIAppCheckBoxCellView* rebuilt = tour.viewForRow(rowOf(tour, guid(1)));
  EXPECT_STREQ(resultIcon(rebuilt), "red");
  EXPECT_FALSE(rebuilt->hasCheckbox());
  // This view was made for the caller and is not in the table, so the test deletes it.
  delete rebuilt;
}

// One of the two tours darkens the icon of an absent application, the other shows it as it is.
// White goes from 255 to 171, about two thirds; the same step applied again would give about 115,
// so 171 after a rebuild shows that the icon was not darkened twice.
TEST_F(TourInstallation, AGreyedRowOfTheNuvrelTourShowsADarkenedCopyOfItsIconMadeOnce) {
  addRow(guid(0), "Alpha", kFound);
  addRow(guid(1), "Beta", kAbsent);
  for (const char* className : {"X_2B030OnboardingViewController", "X_6b023OnboardingViewController"}) {
    SCOPED_TRACE(className);
    const bool darkens = std::string(className) == "X_2B030OnboardingViewController";
    DeviceOnboardingViewController& tour = scanned_(className);
    const int beta = rowOf(tour, guid(1));
    auto shown = [&] { return tour.cellAtRow(beta)->imageView()->pixmap().toImage().pixelColor(4, 4).red(); };
    EXPECT_EQ(shown(), darkens ? 171 : 255);
    tour.optimizedAppsTableView()->removeCellWidget(beta, 0);
    tour.reloadOptimizedApps();
    EXPECT_EQ(shown(), darkens ? 171 : 255) << "built again, not darkened again";
    EXPECT_EQ((*tour.arrayPlugins())[static_cast<std::size_t>(beta)]->icon.pixelColor(4, 4).red(), 255);
    EXPECT_EQ(tour.cellAtRow(rowOf(tour, guid(0)))->imageView()->pixmap().toImage().pixelColor(4, 4).red(), 255);
  }
}

TEST_F(TourInstallation, ThePreselectionSetsTheBoxesOfNewAndReusedRows) {
  addRow(guid(0), "Alpha", kFound);
  addRow(guid(1), "Beta", kFound);
  DeviceOnboardingViewController& tour = scanned_("X_2B030OnboardingViewController", std::vector<std::string>{guid(1)});
  QBUIAppCheckBoxCellView* alpha = tour.cellAtRow(rowOf(tour, guid(0)));
  EXPECT_EQ(alpha->state(), 0);
  EXPECT_EQ(tour.cellAtRow(rowOf(tour, guid(1)))->state(), 1);
  // The new choice reaches the boxes on reload, which keeps the existing cells, so a box has to be
  // set both ways: Alpha goes from 0 to 1 and Beta from 1 to 0.
  tour.preselectProfiles(std::vector<std::string>{guid(0)});
  tour.reloadOptimizedApps();
  EXPECT_EQ(tour.cellAtRow(rowOf(tour, guid(0))), alpha) << "the row's cell is used again";
  EXPECT_EQ(alpha->state(), 1);
  EXPECT_EQ(tour.cellAtRow(rowOf(tour, guid(1)))->state(), 0);
}

// Beta's profile exists but the plug-in is not white-listed. Its row stays through the outcome and
// is taken out a second later, unless developer mode is on: 3 rows become 2, or stay 3.
TEST_F(TourInstallation, ExistingProfilesAreMarkedAndUnlistedRowsGoOutsideDeveloperMode) {
  for (bool developer : {false, true}) {
    SCOPED_TRACE(developer ? "developer mode" : "signed only");
    agent = std::make_shared<ScriptedTourAgent>();
    agent->developerMode = true;  // the catalogue admits every row
    addRow(guid(0), "Alpha", kFound);
    addRow(guid(1), "Beta", kExisting, false);
    addRow(guid(2), "Gamma", kExisting);
    DeviceOnboardingViewController& tour = open();
    agent->developerMode = developer;
    finishScan();
    EXPECT_EQ(tour.arrayPlugins()->size(), 3u) << "removed only a second later";
    loop.advance(std::chrono::seconds(1));
    EXPECT_EQ(tour.arrayPlugins()->size(), developer ? 3u : 2u);
    EXPECT_EQ(tour.optimizedAppsTableView()->rowCount(), static_cast<int>(tour.arrayPlugins()->size()));
    EXPECT_EQ(rowOf(tour, guid(1)) >= 0, developer);
    // Looked up after the removal, because Gamma moves up when Beta's row goes.
    const int gamma = rowOf(tour, guid(2));
    EXPECT_STREQ(resultIcon(tour.cellAtRow(gamma)), "green");
    // The default -9 is no real result, so 0 shows that the value was stored.
    EXPECT_EQ((*tour.arrayPlugins())[static_cast<std::size_t>(gamma)]->values.getInteger("installResult", -9), 0);
    tours.clear();
    loop.runUntilIdle();
  }
}

TEST_F(TourInstallation, TheSameApplicationTickedTwiceShowsTheNoticeAndStaysOnTheList) {
  addRow(guid(0), "Alpha", kFound);
  // Another GUID with the same path: two plug-ins for one application. Both are found and so both
  // are ticked by default.
  agent->rows.push_back(pluginRow(guid(1), "/opt/made-up/Alpha.desktop", "Alpha Two"));
  agent->presence[guid(1)] = kFound;
  DeviceOnboardingViewController& tour = scanned_();
  tour.onInstallProfilesClicked();
  EXPECT_EQ(notices, std::vector<std::string>{"DuplicateProfileInstallMsg"});
  EXPECT_EQ(tour.onboardingState(), TourStateChooseApps);
  EXPECT_TRUE(agent->installs.empty());
  // One of them off: the install goes ahead with the other.
  tour.cellAtRow(0)->setState(0);
  tour.onInstallProfilesClicked();
  EXPECT_EQ(tour.onboardingState(), TourStateInstallingProfiles);
  ASSERT_EQ(agent->installs.size(), 1u);
  EXPECT_EQ(requested(agent->installs[0]).size(), 1u);
}

TEST_F(TourInstallation, WithoutAnAgentTheNoticeIsShownAndNothingInstalled) {
  addRow(guid(0), "Alpha", kFound);
  DeviceOnboardingViewController& tour = scanned_();
  agent->reachable = false;
  tour.onInstallProfilesClicked();
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_EQ(tour.onboardingState(), TourStateChooseApps);
  EXPECT_TRUE(agent->installs.empty());
}

TEST_F(TourInstallation, CheckBoxChangesKeepTheChoiceAndThePageInStep) {
  addRow(guid(0), "Alpha", kFound);
  addRow(guid(1), "Beta", kFound);
  addRow(guid(2), "Gamma", kAbsent);
  DeviceOnboardingViewController& tour = scanned_("X_2B030OnboardingViewController", std::vector<std::string>{});
  QBUIAppCheckBoxCellView* alpha = tour.cellAtRow(rowOf(tour, guid(0)));
  QBUIAppCheckBoxCellView* beta = tour.cellAtRow(rowOf(tour, guid(1)));
  // The test sets a box and then reports the change itself with checkBoxStateChanged, which is
  // what brings the description, the button layout and the button title up to date.
  alpha->setState(1);
  tour.checkBoxStateChanged(alpha);
  EXPECT_EQ(description(tour), "SELECT_THE_ONES_YOU_WANT_TO_INSTALL");
  EXPECT_EQ(tour.tabViewOneOrTwoButtonLayout()->currentIndex(), 1);
  beta->setState(1);
  tour.checkBoxStateChanged(beta);
  EXPECT_TRUE(tour.areAllAppsSelected()) << "the absent application does not count";
  // With both found applications ticked, the text turns from selecting to the one that remains,
  // Gamma, which is absent.
  EXPECT_EQ(description(tour), "REMAINING_APPS_NOT_INSTALLED");
  alpha->setState(0);
  tour.checkBoxStateChanged(alpha);
  beta->setState(0);
  tour.checkBoxStateChanged(beta);
  EXPECT_FALSE(tour.areAppsSelected());
  EXPECT_EQ(tour.tabViewOneOrTwoButtonLayout()->currentIndex(), 0);
  EXPECT_EQ(buttonTitle(tour.optimizedAppsButton()), "CONTINUE_WITHOUT_INSTALLING");
  // Nothing chosen: the command goes to the all-set page.
  tour.onInstallProfilesClicked();
  EXPECT_EQ(tour.onboardingState(), TourStateAllSet);
}

TEST_F(TourInstallation, InstallingGreysTheUnchosenFoundRowsOnly) {
  addRow(guid(0), "Alpha", kFound);
  addRow(guid(1), "Beta", kFound);
  // Alpha is chosen and Beta is not. Once installing starts, Beta turns grey with no spinner,
  // Alpha stays white with one, and both lose their check boxes because the choice can no longer
  // change.
  DeviceOnboardingViewController& tour = scanned_("X_2B030OnboardingViewController", std::vector<std::string>{guid(0)});
  tour.onInstallProfilesClicked();
  EXPECT_EQ(tour.cellAtRow(rowOf(tour, guid(1)))->textColor(), prefpane::appcells::grey());
  EXPECT_EQ(tour.cellAtRow(rowOf(tour, guid(0)))->textColor(), prefpane::appcells::white());
  EXPECT_EQ(spinners(tour.cellAtRow(rowOf(tour, guid(0)))), 1);
  EXPECT_EQ(spinners(tour.cellAtRow(rowOf(tour, guid(1)))), 0);
  EXPECT_FALSE(tour.cellAtRow(0)->hasCheckbox());
  EXPECT_FALSE(tour.cellAtRow(1)->hasCheckbox());
}

struct CommandCase {
  std::int32_t state;
  DeviceOnboardingViewController::Sender sender;
  std::int32_t after;  // -1: the sheet ended
};

TEST_F(TourInstallation, TheInstallCommandActsByState) {
  using S = DeviceOnboardingViewController::Sender;
  // The installing and all-set pages end the sheet. The intro and scanning pages ignore the
  // command. The rest lead on to the all-set page, except where there is something to install or
  // to try again; on the failure page the sender decides between the two.
  const CommandCase cases[] = {
      {TourStateInstallFailed, S::kRightButton, TourStateAllSet},
      {TourStateInstallFailed, S::kNone, TourStateInstallingProfiles},
      {TourStateChooseApps, S::kNone, TourStateInstallingProfiles},
      {TourStateInstallingProfiles, S::kNone, -1},
      {TourStateProfilesInstalled, S::kNone, TourStateAllSet},
      {TourStateProfilesAlreadyInstalled, S::kNone, TourStateAllSet},
      {TourStateNoAppsFound, S::kNone, TourStateAllSet},
      {TourStateAllSet, S::kNone, -1},
      {TourStateIntro, S::kNone, TourStateIntro},
      {TourStateScanningApps, S::kNone, TourStateScanningApps},
  };
  addRow(guid(0), "Alpha", kFound);
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(tourStateName(c.state));
    // The scan is run in full so that Alpha is listed and ticked; then the page is forced, which
    // lets one set-up serve each state.
    DeviceOnboardingViewController& tour = scanned_();
    tour.setOnboardingState(c.state);
    tour.onInstallProfilesClicked(c.sender);
    if (c.after < 0)
      EXPECT_EQ(tour.sheet(), nullptr);
    else
      EXPECT_EQ(tour.onboardingState(), c.after);
    tours.clear();
    loop.runUntilIdle();
  }
}

// ---- requests, timer and results ----

TEST_F(TourInstallation, RequestsCarryTheMembersModelAndTheWhiteListVerdict) {
  agent->developerMode = true;
  addRow(guid(0), "Alpha", kFound);
  // Flagged as not white-listed and admitted because developer mode is on; its request must say so
  // with whitelisted false.
  addRow("C0FFEE00-0000-4000-8000-000000000001", "Beta", kFound, false);
  DeviceOnboardingViewController& tour = scanned_("X_6b028OnboardingViewController");
  tour.onInstallProfilesClicked();
  ASSERT_EQ(agent->installs.size(), 1u);
  ASSERT_EQ(agent->installs[0].size(), 2u);
  for (const plist::Value& request : agent->installs[0]) {
    const plist::Dictionary& r = *request.asDict();
    // The model id sent is 0x2B028 although the class name reads 6b028, so it cannot be derived
    // from the name.
    EXPECT_EQ(r.getInteger("modelId"), 0x2B028);
    EXPECT_EQ(r.getString("bundleId", "absent"), "");
    EXPECT_EQ(r.getBool("whitelisted"), r.getString("pluginGUID") == guid(0));
    EXPECT_EQ(r.size(), 4u);
  }
  // Told once per batch, not once per request.
  EXPECT_EQ(settingsChanges, 1);
}

// The wait is 30 seconds for each missing result, so four requests allow 4 x 30 = 120. At 119
// seconds the page still waits; at 120 each missing plug-in is entered as a failure, in the order
// of the requests.
TEST_F(TourInstallation, FourRequestsWithoutAResultFailInRequestOrderAfterTwoMinutes) {
  for (int i = 0; i < 4; ++i) addRow(guid(i), "App" + std::to_string(i), kFound);
  DeviceOnboardingViewController& tour = scanned_();
  tour.onInstallProfilesClicked();
  loop.advance(std::chrono::seconds(119));
  EXPECT_EQ(tour.onboardingState(), TourStateInstallingProfiles);
  loop.advance(std::chrono::seconds(1));
  EXPECT_EQ(tour.onboardingState(), TourStateInstallFailed);
  EXPECT_EQ(*tour.arrayPluginInstallerNotificationsReceived(), requested(tour.dictPluginsToInstall()));
  EXPECT_FALSE(tour.pluginInstallerTimerRunning());
  EXPECT_EQ(outcomes.size(), 4u) << "the time-out's code 1 is reported per plug-in";
  EXPECT_EQ(description(tour), "branded 2B030_TROUBLESHOOTING");
}

// After the result at 10 seconds, three are missing and the wait starts anew at 3 x 30 = 90
// seconds. It therefore ends 100 seconds after the start, not at 120: 89 seconds later the page
// still waits, one more and it fails.
TEST_F(TourInstallation, EachResultRestartsTheWaitForTheResultsStillMissing) {
  for (int i = 0; i < 4; ++i) addRow(guid(i), "App" + std::to_string(i), kFound);
  DeviceOnboardingViewController& tour = scanned_();
  tour.onInstallProfilesClicked();
  loop.advance(std::chrono::seconds(10));
  tour.installResult(result(guid(2), 0));
  loop.advance(std::chrono::seconds(89));
  EXPECT_EQ(tour.onboardingState(), TourStateInstallingProfiles);
  loop.advance(std::chrono::seconds(1));
  EXPECT_EQ(tour.onboardingState(), TourStateInstallFailed);
}

TEST_F(TourInstallation, AllResultsInLeaveNoTimerAndTheSuccessPage) {
  addRow(guid(0), "Alpha", kFound);
  // A publisher other than addRow's default, so that outcomes[1].corv comes out false while
  // outcomes[0].corv is true.
  addRow(guid(1), "Beta", kFound, true, "Made-up Works");
  DeviceOnboardingViewController& tour = scanned_();
  tour.onInstallProfilesClicked();
  tour.installResult(result(guid(0), 0));
  EXPECT_EQ(tour.onboardingState(), TourStateInstallingProfiles);
  tour.installResult(result(guid(1), 0));
  EXPECT_EQ(tour.onboardingState(), TourStateProfilesInstalled);
  EXPECT_FALSE(tour.pluginInstallerTimerRunning());
  EXPECT_EQ(tour.optimizedAppsTitle()->text(), "PROFILES_INSTALLED");
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[0].succeeded);
  EXPECT_EQ(outcomes[0].app, "Alpha.desktop");
  EXPECT_TRUE(outcomes[0].corv);
  EXPECT_FALSE(outcomes[1].corv);
  // Late results change nothing.
  tour.installResult(result(guid(1), 1));
  // A failure for Beta after the page has ended must neither bring up the failure page nor add an
  // outcome.
  EXPECT_EQ(tour.onboardingState(), TourStateProfilesInstalled);
  EXPECT_EQ(outcomes.size(), 2u);
}

TEST_F(TourInstallation, AResultThatEndsThePageLeavesNoTimerEvenWhenItSaysNotToRestartIt) {
  addRow(guid(0), "Alpha", kFound);
  addRow(guid(1), "Beta", kFound);
  DeviceOnboardingViewController& tour = scanned_();
  tour.onInstallProfilesClicked();
  tour.installResult(result(guid(0), 0));
  ASSERT_TRUE(tour.pluginInstallerTimerRunning());
  plist::Dictionary last = result(guid(1), 0);
  // The flag tells the tour not to restart the timer. As this is the last result, the running
  // timer must still be stopped, or it would fire after the success page has come up.
  last.set("NoTimerReschedule", plist::Value(true));
  tour.installResult(last);
  EXPECT_EQ(tour.onboardingState(), TourStateProfilesInstalled);
  EXPECT_FALSE(tour.pluginInstallerTimerRunning());
}

// Two different counts are at work. The wait ends when as many results as requests have arrived,
// so Alpha's two stop the timer; the page ends when each requested plug-in has its result, and
// Beta has none.
TEST_F(TourInstallation, AResultArrivingTwiceCountsTwiceAndEndsTheWait) {
  addRow(guid(0), "Alpha", kFound);
  addRow(guid(1), "Beta", kFound);
  DeviceOnboardingViewController& tour = scanned_();
  tour.onInstallProfilesClicked();
  tour.installResult(result(guid(0), 1));
  tour.installResult(result(guid(0), 1));
  EXPECT_EQ(tour.arrayPluginInstallerNotificationsReceived()->size(), 2u);
  EXPECT_FALSE(tour.pluginInstallerTimerRunning());
  EXPECT_EQ(tour.onboardingState(), TourStateInstallingProfiles) << "Beta has not answered";
}

TEST_F(TourInstallation, WithoutAnAgentTheFailurePageComesAfterTheWaitPerRequest) {
  addRow(guid(0), "Alpha", kFound);
  addRow(guid(1), "Beta", kFound);
  DeviceOnboardingViewController& tour = scanned_();
  agent->reachable = false;
  // Called directly, this skips the notice that onInstallProfilesClicked shows when the agent is
  // out of reach. Nothing is sent, yet the timer runs for two requests: 2 x 30 = 60 seconds, then
  // the failure page.
  tour.proceedToInstallProfiles();
  EXPECT_EQ(tour.onboardingState(), TourStateInstallingProfiles);
  EXPECT_TRUE(agent->installs.empty());
  loop.advance(std::chrono::seconds(59));
  EXPECT_EQ(tour.onboardingState(), TourStateInstallingProfiles);
  loop.advance(std::chrono::seconds(1));
  EXPECT_EQ(tour.onboardingState(), TourStateInstallFailed);
}

struct ResultCodeCase {
  const char* name;
  plist::Dictionary userInfo;
  bool counts;          // recorded on the row
  std::int64_t stored;  // its installResult
  int failureEvents;
};

TEST_F(TourInstallation, ResultCodesDecideTheMarkAndTheFailureEvents) {
  // Code 0 is success and the other codes here fail, but code 1 alone sends a failure event. A
  // missing code, or one that is a string, is stored as -1. A result without a GUID belongs to no
  // row, so nothing is stored and the page goes on waiting.
  const ResultCodeCase cases[] = {
      {"success", result(guid(0), 0), true, 0, 0},
      {"failure 1", result(guid(0), 1), true, 1, 1},
      {"failure -1", result(guid(0), -1), true, -1, 0},
      {"no code", {{"PlugInGuid", plist::Value(guid(0))}}, true, -1, 0},
      {"a code that is no integer", {{"PlugInGuid", plist::Value(guid(0))}, {"PlugsetterResult", plist::Value("0")}},
       true, -1, 0},
      {"no plug-in", {{"PlugsetterResult", plist::Value(std::int64_t{0})}}, false, 0, 0},
  };
  addRow(guid(0), "Alpha", kFound);
  for (const ResultCodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    outcomes.clear();
    DeviceOnboardingViewController& tour = scanned_();
    tour.onInstallProfilesClicked();
    tour.installResult(c.userInfo);
    const TourPluginEntry& entry = *(*tour.arrayPlugins())[0];
    EXPECT_EQ(entry.values.contains("installResult"), c.counts);
    if (c.counts) {
      EXPECT_EQ(entry.values.getInteger("installResult"), c.stored);
    }
    EXPECT_EQ(tour.onboardingState(),
              !c.counts ? TourStateInstallingProfiles : c.stored == 0 ? TourStateProfilesInstalled : TourStateInstallFailed);
    int failures = 0;
    for (const Outcome& o : outcomes) failures += o.succeeded ? 0 : 1;
    EXPECT_EQ(failures, c.failureEvents);
    tours.clear();
    loop.runUntilIdle();
  }
}

// For these two classes a failure still brings up the failure page, but pluginInstallOutcome is
// not called for it.
TEST_F(TourInstallation, TheTwoFamiliesWithoutFailureEventsSendNone) {
  for (const char* className : {"X_2b02dOnboardingViewController", "X_6b028OnboardingViewController"}) {
    SCOPED_TRACE(className);
    agent = std::make_shared<ScriptedTourAgent>();
    outcomes.clear();
    addRow(guid(0), "Alpha", kFound);
    DeviceOnboardingViewController& tour = scanned_(className);
    tour.onInstallProfilesClicked();
    tour.installResult(result(guid(0), 1));
    EXPECT_EQ(tour.onboardingState(), TourStateInstallFailed);
    EXPECT_TRUE(outcomes.empty());
    tours.clear();
    loop.runUntilIdle();
  }
}

// Alpha succeeds and Beta fails, so the second batch holds Beta alone and the wait is 1 x 30
// seconds: still installing after 29, failed after 30 with no answer.
TEST_F(TourInstallation, TryAgainRequestsOnlyWhatFailedAndWaitsForItAlone) {
  addRow(guid(0), "Alpha", kFound);
  addRow(guid(1), "Beta", kFound);
  DeviceOnboardingViewController& tour = scanned_();
  tour.onInstallProfilesClicked();
  tour.installResult(result(guid(0), 0));
  tour.installResult(result(guid(1), 1));
  ASSERT_EQ(tour.onboardingState(), TourStateInstallFailed);
  tour.onLeftButtonClicked();
  EXPECT_EQ(tour.onboardingState(), TourStateInstallingProfiles);
  ASSERT_EQ(agent->installs.size(), 2u);
  EXPECT_EQ(requested(agent->installs[1]), std::vector<std::string>{guid(1)});
  // Starting again also clears the mark of the earlier success.
  EXPECT_STREQ(resultIcon(tour.cellAtRow(rowOf(tour, guid(0)))), "none");
  loop.advance(std::chrono::seconds(29));
  EXPECT_EQ(tour.onboardingState(), TourStateInstallingProfiles);
  loop.advance(std::chrono::seconds(1));
  EXPECT_EQ(tour.onboardingState(), TourStateInstallFailed);
}

}  // namespace
}  // namespace onboarder::tours
