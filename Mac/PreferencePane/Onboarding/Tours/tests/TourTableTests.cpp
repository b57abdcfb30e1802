// The tours' tables: the family's pictures, names and tags, and the plug-in catalogue
// built from scripted agent rows (repeats, presence answers, icons, admission, the Acrobat
// Reader rule), its order, its lookups and its pruning.

#include <gtest/gtest.h>

#include <QImage>

#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"
#include "Mac/Onboarder/OnboardingReport.h"
#include "Mac/PreferencePane/Onboarding/Tours/DeviceOnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/GuidedTours.h"
#include "Mac/PreferencePane/Onboarding/Tours/DeviceTourRow.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourPluginCatalogue.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourServices.h"
#include "Mac/PreferencePane/Onboarding/Tours/VantorOnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/tests/CatalogueOnScriptedAgent.h"
#include "Mac/PreferencePane/Onboarding/Tours/tests/TourDoubles.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace onboarder::tours {
namespace {

using testing::pluginRow;
using testing::ScriptedTourAgent;

// One lookup and its expected result: the class name picks the row, and the extended identifier is
// what that row's rule turns into the index inside the picture name.
struct PictureCase {
  const char* className;
  std::uint32_t extendedId;
  const char* picture;
};

TEST(DeviceTourRows, PictureNamesFollowEachRowsIndexRule) {
  // Each row treats the identifier in its own way. For 2B030, 1 stays 1 while 5 and 0x83 both give
  // 2. For 2b365, 0x83 gives 3 and 0xFF gives 7F, the low seven bits, while 7 gives 1 and 2 stays
  // 2. 6b01d has no index, so 0 and 9 share a picture. 2b02d borrows the 6b025 picture and 6b028
  // the 6b023 one. Four hex digits are a minimum width: 0x1A is padded to 001A, and 0x12345 keeps
  // all five.
  const PictureCase cases[] = {
      {"X_2B030OnboardingViewController", 5, "XX_device_2B030_top_0x0002"},
      {"X_2B030OnboardingViewController", 1, "XX_device_2B030_top_0x0001"},
      {"X_2B030OnboardingViewController", 0x83, "XX_device_2B030_top_0x0002"},
      {"X_2b365OnboardingViewController", 0x83, "XX_2B365_0x0003"},
      {"X_2b365OnboardingViewController", 7, "XX_2B365_0x0001"},
      {"X_2b365OnboardingViewController", 2, "XX_2B365_0x0002"},
      {"X_2b365OnboardingViewController", 0xFF, "XX_2B365_0x007F"},
      {"X_6b01dOnboardingViewController", 0, "XX_6b01d_persp"},
      {"X_6b01dOnboardingViewController", 9, "XX_6b01d_persp"},
      {"X_2b02dOnboardingViewController", 0x1A, "XX_device_0x0006b025_top_0x001A"},
      {"X_6b025OnboardingViewController", 0x1A, "XX_device_0x0006b025_top_0x001A"},
      {"X_6b028OnboardingViewController", 0x12345, "XX_device_0x0006b023_persp_0x12345"},
      {"X_6b023OnboardingViewController", 0x12345, "XX_device_0x0006b023_persp_0x12345"},
  };
  for (const PictureCase& c : cases) {
    // Names the class and identifier in any failure message, since every case runs through the
    // same assertions.
    SCOPED_TRACE(std::string(c.className) + " " + std::to_string(c.extendedId));
    const DeviceTourRow* row = deviceTourRowForClassName(c.className);
    // A null row is dereferenced on the next line, so this has to be an ASSERT. It ends the whole
    // test, and the cases after a missing row are not run.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(devicePictureName(*row, c.extendedId), c.picture);
  }
}

TEST(DeviceTourRows, RowsCarryTheirModelsPagesSetsAndNames) {
  struct Expected {
    const char* className;
    std::uint32_t model;
    const char* page;
    const char* nib;
    const char* tag;
    const char* deviceName;
  };
  // Letter case is part of the expectation: the tags of 2B030 and 6B023 are in capitals, the other
  // tags are not. Some rows share resources on purpose of the table: 2b02d has the nib and device
  // name of 6b025, and 6b028 has the nib of 6b023 but a device name of its own.
  const Expected expected[] = {
      {"X_2b02dOnboardingViewController", 0x2B02D, "XX_2B02DController", "XX_6b025Onboarding", "2b02d_OB_SESSION", "tolvik"},
      {"X_6b028OnboardingViewController", 0x6B028, "XX_6B028Controller", "XX_6b023Onboarding", "6b028_OB_SESSION",
       "pembrit ble pro"},
      {"X_6b01dOnboardingViewController", 0x6B01D, "XX_6b01dCTRL", "XX_6b01dOnboarding", "6b01d_OB_SESSION", "Selbrin"},
      {"X_6b025OnboardingViewController", 0x6B025, "XX_6B025Controller", "XX_6b025Onboarding", "6b025_OB_SESSION", "tolvik"},
      {"X_2B030OnboardingViewController", 0x2B030, "XX_2B030Controller", "XX_2B030Onboarding", "2B030_OB_SESSION", "nuvrel"},
      {"X_6b023OnboardingViewController", 0x6B023, "XX_6B023Controller", "XX_6b023Onboarding", "6B023_OB_SESSION", "pembrit"},
      {"X_2b365OnboardingViewController", 0x2B365, "XX_2B365Controller", "XX_2b365Onboarding", "2b365_OB_SESSION", "Vorsel"},
  };
  std::size_t count = 0;
  deviceTourRows(&count);
  // Ties the table's length to this list, so a row added to the table without an entry here fails
  // the test.
  EXPECT_EQ(count, std::size(expected));
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.className);
    // Looked up by model and then compared by class name, which checks that the two keys lead to
    // the same row.
    const DeviceTourRow* row = deviceTourRowForModelId(e.model);
    ASSERT_NE(row, nullptr);
    // The STREQ forms compare the characters; a plain EXPECT_EQ on these C strings would compare
    // addresses.
    EXPECT_STREQ(row->className, e.className);
    EXPECT_STREQ(row->pageClassName, e.page);
    EXPECT_STREQ(row->nibName, e.nib);
    EXPECT_STREQ(row->sessionTag, e.tag);
    EXPECT_STREQ(row->deviceName, e.deviceName);
  }
  // Both lookups answer null for a key without a row. The Vantor tour's class is such a key, so
  // callers must expect null even for a class that does run a tour.
  EXPECT_EQ(deviceTourRowForClassName(kVantorTourClassName), nullptr);
  EXPECT_EQ(deviceTourRowForModelId(0x4082), nullptr);
}

using testing::Catalogue;
using testing::kChrome;
using testing::kModel;
using testing::kPhotoshop;
using testing::kZoom;

TEST_F(Catalogue, NoAgentGivesNoCatalogue) {
  agent->reachable = false;
  // An unreachable agent gives no list at all, which differs from the empty list of a scan that
  // found nothing.
  EXPECT_FALSE(build().has_value());
  EXPECT_EQ(logged("Could not access daemon proxy!"), 1);
}

TEST_F(Catalogue, NoRowAtIndexZeroGivesAnEmptyCatalogue) {
  auto list = build();
  ASSERT_TRUE(list.has_value());
  EXPECT_TRUE(list->empty());
  EXPECT_EQ(log, (std::vector<std::string>{"===> Starting to scan for plugins...", "===> ...plugins scan done."}));
  // The scan learns that it is finished from a row request that brings nothing back. With no rows
  // scripted, that is the very first request, for index 0 of this model.
  EXPECT_EQ(agent->rowRequests, (std::vector<std::pair<std::int32_t, std::uint32_t>>{{0, kModel}}));
}

// A row is compared only with the one just before it. Photoshop, Photoshop, Chrome, Photoshop
// therefore gives three records: the second row is dropped, while the fourth follows Chrome and
// counts as new.
TEST_F(Catalogue, ConsecutiveRowsOfOnePluginGiveOneRecordSeparatedOnesTwo) {
  agent->rows = {pluginRow(kPhotoshop, "/opt/ps/photoshop", "Photoshop"),
                 pluginRow(kPhotoshop, "/opt/ps2/photoshop-beta", "Photoshop Beta"),
                 pluginRow(kChrome, "/usr/bin/google-chrome", "Chrome"),
                 pluginRow(kPhotoshop, "/opt/ps3/photoshop", "Photoshop Again")};
  auto list = build();
  ASSERT_TRUE(list);
  EXPECT_EQ(guids(*list), (std::vector<std::string>{kPhotoshop, kChrome, kPhotoshop}));
  EXPECT_EQ((*list)[0]->appBundle(), "photoshop");
  EXPECT_EQ((*list)[0]->friendlyName(), "Photoshop");
  EXPECT_EQ(logged("-- Path /opt/ps2/photoshop-beta is nth path of same plugin. Not presenting multiple entries."), 1);
  EXPECT_EQ(agent->presenceRequests.size(), 3u);  // none for the repeat
  // Four rows plus the request at index 4 that ends the scan.
  EXPECT_EQ(agent->rowRequests.size(), 5u);
  for (bool match : agent->matchFlags) EXPECT_TRUE(match);
}

TEST_F(Catalogue, PresenceAnswersSetTheTwoFlags) {
  struct Case {
    std::int32_t answer;
    bool found, existingProfile;
    int analytics;
  };
  // Only 2 and 3 mean that the application was found, and only 3 adds an existing profile and an
  // analytics report. The negative answer behaves like 0 and 1: the record is still listed, with
  // both flags false.
  for (const Case& c : {Case{0, false, false, 0}, Case{1, false, false, 0}, Case{2, true, false, 0},
                        Case{3, true, true, 1}, Case{-4, false, false, 0}}) {
    SCOPED_TRACE(c.answer);
    // The fixture lives through the whole loop, so a report from an earlier answer would otherwise
    // be counted again.
    existing.clear();
    agent->rows = {pluginRow(kChrome, "/usr/bin/google-chrome", "Chrome", true, "Made-up Publisher")};
    agent->presence = {{kChrome, c.answer}};
    auto list = build();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0]->appFound(), c.found);
    EXPECT_EQ((*list)[0]->existingProfile(), c.existingProfile);
    // An ASSERT because the lines below index the first report.
    ASSERT_EQ(static_cast<int>(existing.size()), c.analytics);
    if (c.analytics) {
      // The bundle name is the last component of the row's path, here google-chrome from
      // /usr/bin/google-chrome.
      EXPECT_EQ(existing[0].first, "google-chrome");
      EXPECT_EQ(existing[0].second, std::optional<std::string>("Made-up Publisher"));
    }
  }
}

TEST_F(Catalogue, IconFallsBackFromTheFileToTheProgramToTheQuestionMark) {
  auto withFile = pluginRow(kPhotoshop, "/opt/ps/photoshop", "Photoshop");
  // Only this row names an icon file. The other two rows leave it out and so reach the next steps
  // of the fallback: Chrome gets its program's icon, and Zoom ends at the question mark.
  withFile.set("iconPath", plist::Value("/gallery/withfile.icns"));
  agent->rows = {withFile, pluginRow(kChrome, "/usr/bin/google-chrome", "Chrome"),
                 pluginRow(kZoom, "/opt/zoom/zoom", "Zoom")};
  auto list = build();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0]->icon, fileIcon);
  EXPECT_EQ((*list)[1]->icon, programIcon);
  EXPECT_EQ((*list)[2]->icon, questionMark);
}

// The onboarding host's reports reach the analytics object its reporter was made with, each
// kind and step as its own event.
class TourServicesAnalytics : public corv::testing::QBAnalyticsRig {};

TEST_F(TourServicesAnalytics, TheOnboardingReporterSendsEachReportToTheObjectHandedIn) {
  optIn();
  using Step = OnboardingReport::Step;
  using Kind = OnboardingReport::Kind;
  struct ReportCase {
    OnboardingReport report;
    const char* sent;  // a text of the event
  };
  // Product, feature and feature-of-product reports share the onboarding_ prefix and differ by
  // step, whereas a plug-in report has an event name of its own.
  const ReportCase cases[] = {
      {{Step::Opened, Kind::Product, "", 0x2A, 1}, "onboarding_opened"},
      {{Step::Closed, Kind::Feature, "gestures", 0, 0}, "onboarding_closed"},
      {{Step::Completed, Kind::FeatureOfProduct, "gestures", 0x2A, 1}, "onboarding_completed"},
      {{Step::Opened, Kind::Plugin, "Editor", 0, 0}, "plugin_tutorial_opened"},
  };
  const auto report = onboarder::onboardingReporter(analytics.get());
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.sent);
    report(c.report);
    // The event is flattened to text and searched, so the test pins the name but not the field
    // that holds it.
    const std::string sent = plist::Value(onlyEvent()).describe();
    EXPECT_NE(sent.find(c.sent), std::string::npos) << sent;
  }
}

// The row without a name yields no record, yet it still counts as the previous row. Photoshop 2
// comes right after it with the same identifier, is taken for a repeat, and so no Photoshop is
// listed at all.
TEST_F(Catalogue, RowThatCannotGiveARecordIsSkippedAndItsLaterRowsAreRepeats) {
  auto nameless = pluginRow(kPhotoshop, "/opt/ps/photoshop", "Photoshop");
  nameless.remove("name");
  auto noPublisher = pluginRow(kZoom, "/opt/zoom/zoom", "Zoom", true, std::nullopt);
  agent->rows = {nameless, pluginRow(kPhotoshop, "/opt/ps2/photoshop", "Photoshop 2"), noPublisher};
  agent->presence = {{kZoom, 3}};
  auto list = build();
  ASSERT_TRUE(list);
  EXPECT_EQ(guids(*list), std::vector<std::string>{kZoom});
  // The record gets a filler text for the missing publisher, while the analytics report below
  // keeps it missing.
  EXPECT_EQ((*list)[0]->values.getString("publisher"), "unknown");
  EXPECT_EQ(logged("Exception no value for key \"name\""), 1);
  ASSERT_EQ(existing.size(), 1u);
  EXPECT_FALSE(existing[0].second.has_value());  // the agent's answer as it came

  // Zoom has neither a file icon nor a program icon, so without the question mark the fallback has
  // nothing left. A record cannot be made without an icon and the row is skipped.
  hasQuestionMark = false;
  agent->rows = {pluginRow(kZoom, "/opt/zoom/zoom", "Zoom")};
  list = build();
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->empty());
}

TEST_F(Catalogue, OutsideDeveloperModeOnlyWhiteListedPluginsAreAdmitted) {
  // The fourth argument of pluginRow is the white-list mark: Photoshop lacks it and Chrome has it.
  agent->rows = {pluginRow(kPhotoshop, "/opt/ps/photoshop", "Photoshop", false),
                 pluginRow(kChrome, "/usr/bin/google-chrome", "Chrome", true)};
  auto list = build();
  ASSERT_TRUE(list);
  EXPECT_EQ(guids(*list), std::vector<std::string>{kChrome});
  EXPECT_EQ(logged(std::string("-- Not in developer mode adding signed plugin:") + kChrome), 1);
  EXPECT_EQ(agent->developerModeRequests, 2);  // asked for every record

  agent->developerMode = true;
  // Emptied so that the count below covers the second build alone.
  log.clear();
  list = build();
  ASSERT_TRUE(list);
  EXPECT_EQ(guids(*list), (std::vector<std::string>{kPhotoshop, kChrome}));
  EXPECT_EQ(logged(std::string("-- In developer mode, adding plugin:") + kPhotoshop), 1);
}

// One scripted scan: the rows in the order the agent hands them out, and the identifiers expected
// in list order when the reader rule is on.
struct ReaderCase {
  const char* name;
  std::vector<std::pair<const char*, std::int32_t>> rows;  // identifier, presence answer
  bool olderAdmitted;
  std::vector<std::string> expected;
};

TEST_F(Catalogue, AcrobatReaderRuleOfTheDialTour) {
  const std::string older = kOlderReaderPluginGUID, newer = kNewerReaderPluginGUID;
  // An absent newer reader loses its place in the scan. If the older one is present (answer 2),
  // the newer is dropped; if the older is absent or has no row, the newer moves to the end, behind
  // Chrome, and an absent older one is left out. Readers that are present stay where they were.
  // The last case shows that presence decides, not admission: the refused older reader is not
  // listed, but it still keeps the newer one out.
  const ReaderCase cases[] = {
      {"OlderPresentNewerAbsent", {{kOlderReaderPluginGUID, 2}, {kNewerReaderPluginGUID, 1}, {kChrome, 1}}, true,
       {older, kChrome}},
      {"OlderAbsentNewerAbsentLast", {{kOlderReaderPluginGUID, 1}, {kNewerReaderPluginGUID, 0}, {kChrome, 1}}, true,
       {kChrome, newer}},
      {"NoOlderNewerAbsentLast", {{kNewerReaderPluginGUID, 1}, {kChrome, 2}}, true, {kChrome, newer}},
      {"BothPresentInPlace", {{kNewerReaderPluginGUID, 3}, {kOlderReaderPluginGUID, 2}, {kChrome, 1}}, true,
       {newer, older, kChrome}},
      {"OlderPresentButRefused", {{kOlderReaderPluginGUID, 2}, {kNewerReaderPluginGUID, 1}}, false, {}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one agent, and a presence answer left from an earlier case could change the
    // next result.
    agent->rows.clear();
    agent->presence.clear();
    for (const auto& [guid, answer] : c.rows) {
      // Converted to std::string first, so that the texts are compared and not a pointer. A
      // refused row is one without the white-list mark.
      const bool refused = std::string(guid) == older && !c.olderAdmitted;
      agent->rows.push_back(pluginRow(guid, std::string("/opt/") + guid + "/app", guid, !refused));
      agent->presence[guid] = answer;
    }
    auto list = build(true);
    ASSERT_TRUE(list);
    EXPECT_EQ(guids(*list), c.expected);
    auto plain = build(false);  // the device tours have no such rule
    ASSERT_TRUE(plain);
    // Without the rule only the refused row is missing. OlderPresentButRefused has two rows and
    // lists one.
    EXPECT_EQ(plain->size(), c.rows.size() - (c.olderAdmitted ? 0 : 1));
  }
}

// The newer reader is held back in a single place until the scan ends, so Reader B takes over from
// Reader A. Chrome stands between them, which keeps the second row from being dropped as a repeat.
TEST_F(Catalogue, LaterOfTwoAbsentNewerReaderRowsIsTheOneAppended) {
  agent->rows = {pluginRow(kNewerReaderPluginGUID, "/opt/reader-a/app", "Reader A"),
                 pluginRow(kChrome, "/usr/bin/google-chrome", "Chrome"),
                 pluginRow(kNewerReaderPluginGUID, "/opt/reader-b/app", "Reader B")};
  auto list = build(true);
  ASSERT_TRUE(list);
  EXPECT_EQ(names(*list), (std::vector<std::string>{"Chrome", "Reader B"}));
}

// Fills just the four values that the order, lookup and pruning tests need, and has no icon. The
// entry is const behind its shared pointer, so a list cannot be used to alter it.
std::shared_ptr<const TourPluginEntry> record(const std::string& guid, const std::string& bundle,
                                              const std::string& name, bool found) {
  TourPluginEntry e;
  e.values.set(kEntryPluginGUID, plist::Value(guid));
  e.values.set(kEntryAppBundle, plist::Value(bundle));
  e.values.set(kEntryFriendlyName, plist::Value(name));
  e.values.set(kEntryAppFound, plist::Value(found));
  return std::make_shared<const TourPluginEntry>(std::move(e));
}

TEST(CatalogueOrder, FoundApplicationsFirstThenByNameKeepingEqualOnesInOrder) {
  TourPluginList list = {record("z", "zeta", "Zeta", true), record("a", "alpha", "Alpha", false),
                         record("b", "beta", "Beta", true), record("b2", "beta2", "Beta", true),
                         record("l", "lower", "beta", true)};
  const TourPluginList sorted = TourPluginCatalogue::sortPlugins(list);
  std::vector<std::string> order;
  for (const auto& r : sorted) order.push_back(r->pluginGUID());
  // Names compare by character code, so "beta" comes after "Zeta" because small letters follow
  // capitals. The two "Beta" records keep their input order, b before b2. Alpha would be first by
  // name but was not found, so it goes last.
  EXPECT_EQ(order, (std::vector<std::string>{"b", "b2", "z", "l", "a"}));
  EXPECT_EQ(sorted[0].get(), list[2].get());  // the records themselves, not copies

  TourPluginList three = {record("z", "zeta", "Zeta", true), record("a", "alpha", "Alpha", false),
                          record("b", "beta", "Beta", true)};
  std::vector<std::string> named;
  for (const auto& r : TourPluginCatalogue::sortPlugins(three)) named.push_back(r->friendlyName());
  EXPECT_EQ(named, (std::vector<std::string>{"Beta", "Zeta", "Alpha"}));
}

TEST(CatalogueLookups, ByBundleNameAndWithTheIdentifierCheck) {
  const std::optional<TourPluginList> list = TourPluginList{
      record("first", "Safari.app", "Safari", true), record("second", "Safari.app", "Safari 2", true),
      record("third", "Chrome.app", "Chrome", false)};
  using C = TourPluginCatalogue;
  // Two records have this bundle name, and the first in list order wins.
  EXPECT_EQ(C::pluginGUIDFromAppBundleName(list, std::string("Safari.app")), std::optional<std::string>("first"));
  // The bundle name has to match in letter case too.
  EXPECT_EQ(C::pluginGUIDFromAppBundleName(list, std::string("safari.app")), std::nullopt);
  EXPECT_EQ(C::pluginGUIDFromAppBundleName(list, std::nullopt), std::nullopt);
  // A missing catalogue is accepted as such and gives no identifier, so a failed build needs no
  // check before the lookup.
  EXPECT_EQ(C::pluginGUIDFromAppBundleName(std::nullopt, std::string("Safari.app")), std::nullopt);
  // With the check, the search goes past the first record of that bundle name, since "second" is
  // accepted although "first" comes before it.
  EXPECT_EQ(C::pluginGUIDFromAppBundleNameWithCrossCheckGUID(list, "Safari.app", "second"),
            std::optional<std::string>("second"));
  // The identifier exists in the list, but under Chrome.app; bundle name and identifier must
  // belong to the same record.
  EXPECT_EQ(C::pluginGUIDFromAppBundleNameWithCrossCheckGUID(list, "Safari.app", "third"), std::nullopt);
  EXPECT_EQ(C::pluginGUIDFromAppBundleNameWithCrossCheckGUID(std::nullopt, "Safari.app", "first"), std::nullopt);
}

TEST(CataloguePruning, KeepsTheTutorialSetSorted) {
  TourPluginList list = {record(kZoom, "zoom", "Zoom", true), record(kChrome, "chrome", "Chrome", false),
                         record(kPhotoshop, "photoshop", "Photoshop", true)};
  std::vector<std::string> kept;
  for (const auto& r : TourPluginCatalogue::prunePlugins(list)) kept.push_back(r->pluginGUID());
  // Zoom is outside the tutorial set. The two that are left change places, because Photoshop was
  // found and Chrome was not.
  EXPECT_EQ(kept, (std::vector<std::string>{kPhotoshop, kChrome}));
  EXPECT_TRUE(TourPluginCatalogue::prunePlugins({record(kZoom, "zoom", "Zoom", true)}).empty());
  EXPECT_EQ(tutorialSetGUIDS().size(), 8u);
}

TEST(CatalogueRecords, AreReplacedAtTheirIndexNeverChanged) {
  TourPluginList list = {record(kZoom, "zoom", "Zoom", true)};
  // Holds on to the old record, so that it can still be examined after the list has let go of it.
  const TourPluginRecord before = list[0];
  // A changed record starts as a copy of the whole entry, which keeps the values that are not
  // being changed.
  TourPluginEntry changed = *before;
  changed.values.set(kEntryInstallResult, plist::Value(std::int64_t{0}));
  replaceEntryAtIndex(list, 0, changed);
  // An index past the end is ignored: the list neither grows nor fails.
  replaceEntryAtIndex(list, 5, changed);
  ASSERT_EQ(list.size(), 1u);
  // The holder of the old record sees no install result, while the list's slot now has a new
  // record with one. The stored result is 0, so the check is for the key and not for its value.
  EXPECT_FALSE(before->values.contains(kEntryInstallResult));
  EXPECT_TRUE(list[0]->values.contains(kEntryInstallResult));
}

}  // namespace
}  // namespace onboarder::tours
