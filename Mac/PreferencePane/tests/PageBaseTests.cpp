// The device page base over the fake agent: settings read per application profile and
// settings group, every change written whole (one-way, context 2), global settings
// written one key at a time, defaults restored for all applications or one profile, the
// receiver notices after a settings-changed notification, and the page's variant.

#include <gtest/gtest.h>

#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"

namespace prefpane::testing {
namespace {

using Call = agent::testing::ServedAgent::RecordedCall;
// Page edits go out through this call, whose sixth argument is the refresh context. Restoring
// defaults uses the five-argument call below it, so a test can tell an edit from a restore by the
// method name alone.
constexpr const char* kWriteWithContext = "setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext";
constexpr const char* kWriteForProfile = "setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup";
constexpr const char* kReadForProfile = "getDeviceSettingsUnitIdForAppPathForSettingsGroup";
// Addressed with 0xFFFF for both product and unit, this call writes the global settings; with a
// real product and unit it writes that device's settings.
constexpr const char* kWriteGlobalOrDevice = "setDeviceSettingsUnitIdSettings";

// A page whose settings are one dictionary, as the sliding-tab pages keep theirs.
class SettingsPage final : public DeviceViewController {
 public:
  using DeviceViewController::DeviceViewController;
  // Handed out whole for every write and replaced whole by every read, so a test changes a key
  // here and then compares the entire dictionary with what the agent received.
  plist::Dictionary dictPreferences;
  // Each delivery of settings with its profile path, in order. An empty list shows that no
  // settings were handed to the page.
  std::vector<std::pair<plist::Dictionary, std::string>> received;
  std::optional<plist::Dictionary> getCurrentUISettingsForProfilePath(const std::string&) override {
    return dictPreferences;
  }
  // Replaces rather than merges: a key missing from the delivered settings is gone from the page
  // afterwards.
  void setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) override {
    received.emplace_back(settings, path);
    dictPreferences = settings;
  }
  // Leaves a marker key, so the restore test can see that this hook ran on the dictionary before
  // it was written.
  void prepareDefaultSettings(plist::Dictionary& defaults) override { defaults.set("preparedByPage", plist::Value(true)); }
  int imageReloads = 0;
  void reloadDeviceImages() override { ++imageReloads; }
};

class PageBase : public PaneOnFakeAgent {
 protected:
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be checked here
    // before the agent and pane are used.
    if (IsSkipped()) return;
    startAgent();
    addDevice(mouse);
    makePane();
    ASSERT_NE(linkedProxyOf(loop, *link), nullptr);
    model = std::make_shared<PrefDeviceModel>();
    // Product and unit match the fake mouse, so the page's calls address the device the agent
    // serves.
    model->modelId = 0x4082;
    model->unitId = mouse.unit;
    // The starting variant; the variant test moves it from 1 to 2.
    model->extendedModelId = 1;
    model->deviceType = 3;
    page = std::make_unique<SettingsPage>("TestMousePage", 0x4082, model, testMousePage, editorServices());
    page->setShell(pane.get());
    // Drops the calls made during setup, so call counts and "first call" checks cover only what
    // the test itself causes.
    agent->clearCalls();
  }
  void TearDown() override {
    // The page keeps a plain pointer to the pane as its shell, so it goes before the base tears
    // the pane down. After a skipped SetUp the page is null and this does nothing.
    page.reset();
    PaneOnFakeAgent::TearDown();
  }
  std::vector<Call> callsOf(const char* method) {
    // Writes are one-way and return before the agent has handled them; without this wait the
    // record could still lack the latest call.
    syncWithAgent();
    return agent->recordedCalls(method);
  }
  plist::Dictionary globals() {
    syncWithAgent();
    plist::Dictionary g;
    // Asks the agent's own api on its loop instead of going through the page, so the result is
    // what the agent really holds.
    agent->onLoop([&] { g = agent->rig().api->getDeviceSettingsUnitId(0xFFFF, 0xFFFF); });
    return g;
  }

  agent::testing::FakeDeviceObject mouse = fakeMouse(0x4082, "Test Mouse");
  std::shared_ptr<PrefDeviceModel> model;
  std::unique_ptr<SettingsPage> page;
};

TEST_F(PageBase, ReadsAndWritesForTheProfileAndGroupBeingEdited) {
  struct Case {
    std::string profile;
    std::string group;
  } cases[] = {{"", ""}, {"/usr/bin/gimp", ""}, {"/usr/bin/gimp", "Fn"}, {"", "Fn"}};
  // Covers all four combinations of empty and set profile and group. An empty profile means all
  // applications.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile + " / " + c.group);
    agent->clearCalls();
    page->currentConfiguredProfilePath = c.profile;
    page->settingsGroupBeingConfigured = c.group;
    page->refreshDeviceSettings();
    ASSERT_FALSE(page->received.empty());
    EXPECT_EQ(page->received.back().second, c.profile);
    // Set after the refresh, because the refresh replaces the dictionary and would discard an
    // earlier change.
    page->dictPreferences.set("scrollSpeed", plist::Value(7));
    page->actionValueChanged();

    const auto reads = callsOf(kReadForProfile);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].arguments,
              (std::vector<plist::Value>{plist::Value(0x4082u), plist::Value(mouse.unit), plist::Value(c.profile),
                                         plist::Value(c.group)}));
    // No second wait is needed, since callsOf above has already synchronised with the agent after
    // the write.
    const auto writes = agent->recordedCalls(kWriteWithContext);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].arguments,
              (std::vector<plist::Value>{plist::Value(0x4082u), plist::Value(mouse.unit),
                                         plist::Value(page->dictPreferences), plist::Value(c.profile),
                                         plist::Value(c.group), plist::Value(2)}))
        << "the whole dictionary, context 2";
  }
}

TEST_F(PageBase, APageOfProduct1B362AlwaysUsesUnitZero) {
  auto keyboard = std::make_shared<PrefDeviceModel>();
  // A nonzero unit in the model, so the 0 expected below can only come from the product rule. The
  // fixture's page is the counterpart and reports its model's unit.
  keyboard->unitId = 0x12345678;
  SettingsPage page1B362("Keyboard", 0x1B362, keyboard, testMousePage, editorServices());
  EXPECT_EQ(page1B362.unitId(), 0u);
  EXPECT_EQ(page->unitId(), mouse.unit);
}

TEST_F(PageBase, TheLowBatteryWarningIsWrittenAsOneGlobalKeyWithoutReadingFirst) {
  page->lowBatteryWarning = true;
  page->setLowBatteryWarningState(false);
  // The comma makes the wait happen before the record is copied.
  const auto all = (syncWithAgent(), agent->recordedCalls());
  ASSERT_GE(all.size(), 1u);
  EXPECT_EQ(all[0].method, kWriteGlobalOrDevice) << "no read of the global settings before the write";
  plist::Dictionary one;
  one.set(kDaemonGlobalKeyLowBatteryOsd, plist::Value(false));
  EXPECT_EQ(all[0].arguments, (std::vector<plist::Value>{plist::Value(0xFFFFu), plist::Value(0xFFFFu), plist::Value(one)}));
  // The fallback is true, so a key that was never stored fails here just as a wrong value would.
  EXPECT_FALSE(globals().getBool(kDaemonGlobalKeyLowBatteryOsd, true));
  EXPECT_EQ(page->lowBatteryWarning, false);
}

TEST_F(PageBase, RestoringAProfileWritesTheAllApplicationsSettingsAndAllApplicationsTheDefaults) {
  // Two keys that a restore must leave out and one ordinary key, scrollSpeed, that it must carry
  // over.
  plist::Dictionary extra;
  extra.set("pairedHostIndex", plist::Value(1));
  extra.set("travexSettings", plist::Value::dict({{"hosts", 2}}));
  extra.set("scrollSpeed", plist::Value(5));
  agent->onLoop([&] { agent->rig().api->setDeviceSettingsUnitIdSettings(0x4082, mouse.unit, extra); });
  plist::Dictionary allApps;
  agent->onLoop([&] { allApps = agent->rig().api->getDeviceSettingsUnitId(0x4082, mouse.unit); });
  // Without this key in the agent's settings, its absence from the restored dictionary would prove
  // nothing.
  ASSERT_TRUE(allApps.contains("pairedHostIndex")) << plist::Value(allApps).describe();

  page->currentConfiguredProfilePath = "/usr/bin/gimp";
  page->restoreDefaultSettings();
  auto restores = callsOf(kWriteForProfile);
  ASSERT_EQ(restores.size(), 1u);
  EXPECT_EQ(agent->calls().front(), "getDeviceSettingsUnitId") << "a profile is reset to the all-applications settings";
  // Built from what the agent returned, not from extra, so any further keys it holds are expected
  // too: scrollSpeed 5 stays, the two host keys go and the page's marker is added.
  plist::Dictionary expected = allApps;
  expected.remove("pairedHostIndex");
  expected.remove("travexSettings");
  expected.set("preparedByPage", plist::Value(true));
  EXPECT_EQ(restores[0].arguments,
            (std::vector<plist::Value>{plist::Value(0x4082u), plist::Value(mouse.unit), plist::Value(expected),
                                       plist::Value(std::string("/usr/bin/gimp")),
                                       plist::Value(std::string("allGroups"))}));
  EXPECT_EQ(callsOf(kReadForProfile).size(), 1u) << "the page reads its settings again";

  // For all applications the product's defaults are asked for; this agent has none for the
  // test mouse, so nothing is written over the device's settings.
  agent->clearCalls();
  page->currentConfiguredProfilePath.clear();
  page->restoreDefaultSettings();
  EXPECT_EQ(agent->calls().front(), "getDefaultDeviceSettings");
  EXPECT_TRUE(callsOf(kWriteForProfile).empty());
  EXPECT_TRUE(log.has(0, "-- no default settings for 0x00004082: nothing restored"));
}

TEST_F(PageBase, ASettingsChangedNotificationQueuesEachReceiverNoticeOnce) {
  plist::Dictionary connected;
  connected.set("pellowUnifiedReceiverConnected", plist::Value(true));
  agent->onLoop([&] { agent->rig().api->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, connected); });
  plist::Dictionary changed;
  changed.set("notificationType", plist::Value(7));
  page->dataFromDaemonViaVC(changed);
  // The same notification again must not add a second notice: the list below has to hold exactly
  // one entry, false.
  page->dataFromDaemonViaVC(changed);
  EXPECT_EQ(pane->receiverNoticesRequested(), std::vector<bool>{false});
  EXPECT_TRUE(globals().getBool("tavrinInstallationShown"));
  plist::Dictionary battery;
  battery.set("notificationType", plist::Value(4));
  page->dataFromDaemonViaVC(battery);
  EXPECT_EQ(pane->receiverNoticesRequested().size(), 1u);
}

TEST_F(PageBase, AChangedVariantReloadsThePictures) {
  // A copy, so changing the variant below leaves the model shared with the page untouched.
  PrefDeviceModel same = *model;
  page->deviceChanged(&same);
  EXPECT_EQ(page->imageReloads, 0);
  same.extendedModelId = 2;
  page->deviceChanged(&same);
  EXPECT_EQ(page->imageReloads, 1);
  EXPECT_EQ(page->extendedModelId(), 2u);
  page->deviceChanged(nullptr);
  EXPECT_TRUE(log.has(0, "deviceChanged called with nil device!"));
}

TEST_F(PageBase, WithoutTheAgentNothingIsReadOrWritten) {
  agent.reset();
  // The link drops its proxy only as the loop turns, so the page calls wait until it is really
  // null.
  ASSERT_TRUE(turnUntil([&] { return link->daemonProxy() == nullptr; }));
  page->refreshDeviceSettings();
  page->actionValueChanged();
  page->restoreDefaultSettings();
  EXPECT_TRUE(page->received.empty());
  EXPECT_FALSE(page->isSupportedPlugin("{00000000-0000-0000-0000-000000000000}"));
}

}  // namespace
}  // namespace prefpane::testing
