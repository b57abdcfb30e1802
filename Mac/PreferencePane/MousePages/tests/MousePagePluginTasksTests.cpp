// The newest mouse pages while an application served by a plug-in is edited, over the fake
// agent with a plug-in host of the test's: the plug-in's task names and texts in the labels
// and the popup's vocabulary, the emoji mouse's emoji task, the restore of the plug-in's
// own assignments; and the pages' application-specific settings button, which opens the
// window's popup.

#include <cstdlib>
#include <fstream>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/MousePages/KeyTableMousePage.h"
#include "Mac/PreferencePane/MousePages/tests/MousePageOnFakeAgent.h"
#include "Mac/CorvUIControls/tests/PointerEvents.h"

namespace prefpane::mousepages::testing {
namespace {

using plist::Dictionary;
using plist::Value;

constexpr const char* kGuid = "3c9d4e21-7a5b-4f60-8d1e-2b3c4d5e6f70";
constexpr const char* kServedApplication = "/usr/bin/corvane-test-sketcher";
constexpr const char* kOtherApplication = "/usr/bin/corvane-test-notes";
// The agent records calls under this name; restores() filters by it, and the restore test checks
// its four arguments in the order the name gives: model id, unit id, plug-in, application path.
constexpr const char* kRestore = "restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath";

// One plug-in serving one application on every model, its manifests in a folder.
class SketcherPluginHost final : public agent::PluginHost {
 public:
  // The folder is taken by value and moved in, so the host keeps its own copy of the path.
  explicit SketcherPluginHost(std::filesystem::path manifests) : manifests_(std::move(manifests)) {}
  // One path has a plug-in; for any other path the answer is nullopt, which the tests use to reach
  // the page's "There is no plugin for" branch.
  std::optional<std::string> pluginWithExecutablePath(const std::string& path) override {
    if (path != kServedApplication) return std::nullopt;
    return kGuid;
  }
  // Index 0 is the single entry, so a caller counting up from 0 stops after one plug-in. The
  // second parameter is ignored, which makes the plug-in serve every model.
  std::optional<ProfileInfo> pluginProfileInfoAtIndex(std::int32_t index, std::uint32_t) override {
    if (index > 0) return std::nullopt;
    return ProfileInfo{kGuid, kServedApplication, "Sketcher"};
  }
  // A manifest is named only if its file exists. SetUp writes tools.json and no other manifest, so
  // a request for a different manifest file gets nullopt rather than a path that cannot be opened.
  std::optional<std::string> manifestFilePath(std::uint32_t, const std::string& manifest, const std::string& guid) override {
    const auto file = manifests_ / manifest;
    if (guid == kGuid && std::filesystem::exists(file)) return file.string();
    return std::nullopt;
  }
  // The folder is returned without an existence check; SetUp creates it before the agent that
  // holds this host.
  std::optional<std::string> pluginLanguagesPath(const std::string& guid) override {
    if (guid != kGuid) return std::nullopt;
    return (manifests_ / "languages").string();
  }

 private:
  std::filesystem::path manifests_;
};

class MousePagePluginTasks : public MousePageOnFakeAgent {
 protected:
  void SetUp() override {
    MousePageOnFakeAgent::SetUp();
    // A skip inside the base SetUp only returns from that function, so it has to be asked for here
    // before the agent and bus are used.
    if (IsSkipped()) return;
    // Creates the manifest folder too if needed, and must come first: an ofstream does not create
    // missing directories.
    std::filesystem::create_directories(manifests / "languages");
    // ink (9101) and stamp (627) have ids, the third task has none. The stream is a temporary,
    // closed at the end of the statement, so the file is complete before the agent starts.
    std::ofstream(manifests / "tools.json")
        << R"({"tasks": [{"name": "ink", "mac_id": 9101}, {"name": "stamp", "mac_id": 627}, {"name": "nameless_id"}]})";
    // Keyed by the task names of tools.json. The file's name matches the language set just below.
    std::ofstream(manifests / "languages" / "en.json")
        << R"({"LocalizedStrings": [{"ID": "ink", "value": "Ink brush"}, {"ID": "stamp", "value": "Stamp tool"}]})";
    pluginTexts.setLanguageForTesting("en");
    // The base SetUp has already started an agent without the plug-in host. It is destroyed first,
    // because the assignment alone would build the new agent while the old one was still on the
    // same bus.
    agent.reset();
    // The hook swaps in the test's plug-in host among the agent's neighbours. The folder is
    // captured as a copy, so the hook does not refer to the fixture.
    agent = std::make_unique<agent::testing::ServedAgent>(
        bus->address(), nullptr,
        [folder = manifests.path()](agent::Neighbours& n) { n.plugins = std::make_shared<SketcherPluginHost>(folder); });
    // The application-specific settings popup asks the agent on the session bus.
    if (const char* before = std::getenv(kSessionBus)) sessionBusBefore = before;
    ::setenv(kSessionBus, bus->address().c_str(), 1);
  }
  void TearDown() override {
    MousePageOnFakeAgent::TearDown();
    // Put back after the base TearDown, so whatever that tears down still finds the private bus. A
    // variable that was not set before is removed, not set to empty, and a following SetUp in the
    // same test reads the original state again.
    if (sessionBusBefore) ::setenv(kSessionBus, sessionBusBefore->c_str(), 1);
    else ::unsetenv(kSessionBus);
  }
  // The page of `pid` with its middle button (0x52) on `task`, the emoji data given.
  bool openWithMiddleButtonOn(std::uint32_t pid, std::int64_t task, Dictionary data = {}) {
    // The entry gets assignmentData only when there is some, so the default argument stands for a
    // button with a task and no stored emoji.
    Dictionary entry{{"currentAssignment", task}};
    if (!data.empty()) entry.set("assignmentData", Value(data));
    // 0x6B01D is opened as device type 5, the other mice as type 3. The two onboarding flags mark
    // the tour as already seen.
    return open(pid, pid == 0x6B01D ? 5 : 3,
                {{"onBoardingHasRun", true}, {"onboardingOpened", true},
                 {"controlIDPreferences", Value::dict({{"0x52", Value(entry)}})}});
  }
  // An empty path means all applications. The path is set first because the call that follows is
  // told only whether all applications are meant, not which one.
  void edit(const std::string& path) {
    page->currentConfiguredProfilePath = path;
    mousePage()->userSelectedAllAplicationsOrSpecificProfile(path.empty());
  }
  // The text the middle button's label shows while it is pointed at.
  std::string middleButtonLabel() {
    // Stays -1 when no hotspot of this page carries control 0x52.
    std::int64_t tag = -1;
    for (const auto& [t, control] : row().hotspotMap)
      if (control == 0x52) tag = t;
    CorvaneHotspotProtocol* spot = hotspot(tag);
    if (!spot) return "(no hotspot)";
    ::sendEnter(spot, {18, 18});
    // Advancing by nothing lets the animation driver handle what the enter event started, before
    // the label is read.
    driver.advanceBy(0);
    QLabel* label = mousePage()->labelTextFieldForHotspotTag(static_cast<std::int32_t>(tag));
    // Copied while the pointer is still on the hotspot, so leaving it cannot change the result.
    // The bracketed texts make a failed expectation say which part was absent.
    const std::string text = label ? label->text().toStdString() : "(no label)";
    ::sendLeave(spot);
    driver.advanceBy(0);
    return text;
  }
  // Waits for the agent first; otherwise a restore still on its way would be missed, and an
  // expected empty list would prove nothing.
  std::vector<Call> restores() {
    syncWithAgent();
    return agent->recordedCalls(kRestore);
  }
  // Matches a part of a line, so callers need not know what surrounds the text.
  bool logged(const std::string& text) const {
    for (const auto& line : log.lines)
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }

  static constexpr const char* kSessionBus = "DBUS_SESSION_BUS_ADDRESS";
  // Empty when the variable was not set before the test, which TearDown answers with unsetenv.
  std::optional<std::string> sessionBusBefore;
  // Lives as long as the test object, so rounds that call SetUp again write the same files afresh
  // in the same folder.
  corv::testing::TempDir manifests;
};

TEST_F(MousePagePluginTasks, TheNewestPagesNameTheServedApplicationsPluginTasks) {
  // A plug-in's task is named by the guid, a colon and the name from tools.json, which keeps it
  // apart from the device type's names.
  const std::string ink = std::string(kGuid) + ":ink";
  struct Case {
    std::uint32_t pid;
    // Whether the page is expected to take up the plug-in's names; the two false rows must behave
    // as if no plug-in existed.
    bool names;
  } const cases[] = {{0x6B025, true}, {0x2B02D, true}, {0x2B030, true}, {0x6B01D, true},
                     {0x6B023, true}, {0x2B028, true}, {0x6B012, false}, {0x6B01A, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.pid);
    // The framework has already run SetUp once, so each round first closes the one before; the
    // framework's own TearDown closes the last.
    TearDown();
    SetUp();
    ASSERT_TRUE(openWithMiddleButtonOn(c.pid, 9101));
    // The baseline: what the page shows for task 9101 without the plug-in. Later steps compare
    // with it instead of a fixed text.
    const std::string allApplications = middleButtonLabel();
    EXPECT_NE(allApplications, "Ink brush");
    // Asks the page anew at each call, as the mappings change with the edited application.
    const auto pluginTask = [&] { return mousePage()->taskIdMappings().nameForTaskId(9101); };

    edit(kServedApplication);
    EXPECT_EQ(middleButtonLabel(), c.names ? "Ink brush" : allApplications);
    EXPECT_EQ(pluginTask(), c.names ? std::optional<std::string>(ink) : std::nullopt);
    // An entry that is not there reads as an empty text, which is what the pages without plug-in
    // names must give.
    EXPECT_EQ(mousePage()->localizedEntries()[ink], c.names ? "Ink brush" : "");
    if (!c.names) continue;
    // Other tasks keep the device type's names.
    EXPECT_EQ(mousePage()->taskIdMappings().nameForTaskId(58),
              TaskIdMappings::defaultsForDeviceType(static_cast<std::uint32_t>(page->deviceType())).nameForTaskId(58));

    // All applications: the device type's names, though the plug-in's are kept.
    edit("");
    EXPECT_EQ(middleButtonLabel(), allApplications);
    EXPECT_FALSE(pluginTask());
    EXPECT_TRUE(mousePage()->localizedEntries().empty());
    // The page template is built over two different base controllers, so the page is one of two
    // unrelated types and each is tried.
    auto* named = dynamic_cast<KeyTableMousePage<PMouseSharedBaseController>*>(page);
    auto* namedOnColvet = dynamic_cast<KeyTableMousePage<PMouseSharedBaseControllerWithColvet>*>(page);
    const ProfilePluginTasks& kept = named ? named->pluginTasks() : namedOnColvet->pluginTasks();
    // Kept but not in use: the page has just answered with the device type's name while these
    // mappings still hold a value.
    EXPECT_TRUE(kept.mappings().has_value());

    edit(kOtherApplication);
    EXPECT_TRUE(logged(std::string("There is no plugin for: ") + kOtherApplication));
    // The reference sees the change: an application without a plug-in drops the mappings that
    // switching to all applications had left.
    EXPECT_FALSE(kept.mappings().has_value());
    EXPECT_EQ(middleButtonLabel(), allApplications);
  }
}

TEST_F(MousePagePluginTasks, TheEmojiMouseShowsTheEmojiAloneForTheEmojiTask) {
  // 627 is 0x273, the key under which the emoji of this task is stored.
  ASSERT_TRUE(openWithMiddleButtonOn(0x2B030, 627, Dictionary{{"0x273", Value::dict({{"emojidata", "\xF0\x9F\x98\x80"}})}}));
  edit(kServedApplication);
  const std::string label = middleButtonLabel();
  // A search from position 0 only, so it tests that the label starts with the emoji and allows
  // more after it.
  EXPECT_EQ(label.rfind("\xF0\x9F\x98\x80", 0), 0u) << label;
  EXPECT_EQ(label.find("Stamp tool"), std::string::npos) << label;

  // A new agent and page, so the emoji stored above cannot reach the second half.
  TearDown();
  SetUp();
  ASSERT_TRUE(openWithMiddleButtonOn(0x2B030, 627));
  edit(kServedApplication);
  EXPECT_EQ(middleButtonLabel(), "Stamp tool") << "no emoji stored";
}

TEST_F(MousePagePluginTasks, ARestoreOfTheServedApplicationPutsThePluginsAssignmentsBack) {
  for (std::uint32_t pid : {0x6B025u, 0x2B028u}) {
    SCOPED_TRACE(::testing::Message() << std::hex << pid);
    TearDown();
    SetUp();
    ASSERT_TRUE(openWithMiddleButtonOn(pid, 58));
    page->restoreDefaultSettings();
    EXPECT_TRUE(restores().empty()) << "all applications";
    edit(kOtherApplication);
    page->restoreDefaultSettings();
    EXPECT_TRUE(restores().empty()) << "no plug-in for the application";
    edit(kServedApplication);
    page->restoreDefaultSettings();
    const auto calls = restores();
    // The recording is not cleared in between, so a count of one covers all three restores of this
    // round.
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].arguments.size(), 4u);
    EXPECT_EQ(calls[0].arguments[0].asInt64(), pid);
    EXPECT_EQ(calls[0].arguments[1].asInt64(), page->unitId());
    EXPECT_EQ(calls[0].arguments[2], Value(kGuid));
    EXPECT_EQ(calls[0].arguments[3], Value(kServedApplication));
  }
}

TEST_F(MousePagePluginTasks, TheApplicationButtonOpensTheWindowsPopup) {
  for (std::uint32_t pid : {0x6B025u, 0x6B012u, 0x6B01Du}) {
    SCOPED_TRACE(::testing::Message() << std::hex << pid);
    TearDown();
    SetUp();
    ASSERT_TRUE(openWithMiddleButtonOn(pid, 58));
    AppSSPopupController* popup = window->aspc();
    ASSERT_NE(popup, nullptr);
    // The popup is tied to the page before the button is pressed; the click only has to show it.
    ASSERT_EQ(popup->associatedDeviceVC(), page);
    // Before the first opening the view may not have been made, so both no view and a hidden one
    // are accepted.
    EXPECT_TRUE(!popup->popupView() || popup->popupView()->isHidden());
    auto* button = qobject_cast<QAbstractButton*>(page->appSpecificSettingsButton());
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(popup->popupView(), nullptr);
    EXPECT_FALSE(popup->popupView()->isHidden());
    // The application list is computed on a worker thread. Waiting here lets it finish and report
    // to the main thread before the next round tears the window down.
    EXPECT_TRUE(turnUntil([&] {
      QCoreApplication::processEvents();
      return popup->pendingListComputations() == 0;
    }));
  }
}

}  // namespace
}  // namespace prefpane::mousepages::testing
