// The cross-computer status item over a recording panel and a made-up mouse.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/travexstatus/NSWorkspace+TravexHelp.h"
#include "Mac/Daemon/travexstatus/QBUITravexStatusItem.h"
#include "Platform/desktop/Launcher.h"

namespace agent {
namespace {

using Item = QBUITravexStatusItem;

struct FakeMouse : Item::ReportingDevice {
  const void* deviceObject() const override { return this; }
  const void* travexImplementation() const override { return &implementation; }
  std::uint32_t modelId() const override { return 0xB034; }
  std::uint32_t unitId() const override { return 0x5a6b7c8d; }
  std::uint32_t extendedModelId() const override { return 2; }
  int busType() const override { return bus; }
  std::optional<plist::Dictionary> currentDeviceSettings() const override { return settings; }
  void updateDeviceSettings(const plist::Dictionary& changed) override {
    settings = changed;
    ++stores;
  }
  void setupTravexAgain() override { ++setups; }

  int bus = 1;
  int implementation = 0;
  std::optional<plist::Dictionary> settings;
  int stores = 0, setups = 0;
};

struct Posted {
  int type;
  std::uint32_t modelId, unitId, extendedModelId;
  plist::Dictionary data;
};

struct StatusItemRig {
  StatusItemRig() {
    Item::Environment environment;
    environment.statusItems = &panel;
    environment.localized = [](const std::string& key) {
      return key == "MachineNotReachable" ? std::string("Made-up text: out of reach") : std::string();
    };
    environment.cordedDeviceExists = [this](std::uint32_t, std::uint32_t) { return cordedTwin; };
    environment.travexEnabledFromStatusItem = [this](bool enabled, std::uint32_t modelId, std::uint32_t ext) {
      analytics.push_back(std::to_string(enabled) + "/" + std::to_string(modelId) + "/" + std::to_string(ext));
    };
    environment.postDaemonNotification = [this](int type, std::uint32_t pid, std::uint32_t unit, std::uint32_t ext,
                                                const plist::Dictionary& data) {
      posted.push_back({type, pid, unit, ext, data});
    };
    environment.launchSettingsWindow = [this](const std::vector<std::string>& arguments) { launches.push_back(arguments); };
    environment.openTravexHelp = [this](std::uint32_t modelId, std::uint32_t ext) {
      helped.push_back(std::to_string(modelId) + "/" + std::to_string(ext));
    };
    item = std::make_unique<Item>(std::move(environment));
    mouse->settings = plist::Dictionary{
        {"travexSettings",
         plist::Dictionary{{"global_settings", plist::Dictionary{{"enabled", std::int64_t(1)},
                                                                 {"global_revision", std::int64_t(6)}}}}},
        {"travexDiscovery", "none"}};
  }
  const desktop::StatusItem* shown() const {
    auto it = panel.shown.find(item->statusItem());
    return it == panel.shown.end() ? nullptr : &it->second;
  }
  const desktop::MenuEntry& entry(int id) const {
    for (const auto& entry : shown()->menu)
      if (entry.id == id) return entry;
    throw std::runtime_error("no entry");
  }
  void report(int state) { item->handleTravexStatusItemUpdate(mouse, state, state == 4 ? "made-up-desk" : ""); }
  void openMenu() { panel.handlers.at(item->statusItem()).aboutToShow(); }
  void choose(int entry) { panel.handlers.at(item->statusItem()).activated(entry); }

  desktop::RecordingStatusItems panel;
  std::shared_ptr<FakeMouse> mouse = std::make_shared<FakeMouse>();
  bool cordedTwin = false;
  std::vector<std::string> analytics, helped;
  std::vector<Posted> posted;
  std::vector<std::vector<std::string>> launches;
  std::unique_ptr<Item> item;
};

TEST(TravexStatusItem, EachStateHasItsIconAndOnlyTheConnectionIssueShowsTheStatusEntry) {
  struct Case {
    int state;
    const char* icon;  // null: no item in the panel
    const char* name;
  };
  const Case cases[] = {
      {0, nullptr, "Unkwnown"},
      {1, "corvane-travex-active-symbolic", "EnabledAndActive"},
      {2, "corvane-travex-inactive-symbolic", "EnabledAndInactive"},
      {3, "corvane-travex-disabled-symbolic", "Disabled"},
      {4, "corvane-travex-issues-symbolic", "ConnectionIssue"},
      {9, "corvane-travex-issues-symbolic", "??"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.state);
    StatusItemRig rig;
    EXPECT_STREQ(Item::travexStateToString(row.state), row.name);
    rig.report(row.state);
    EXPECT_TRUE(rig.panel.shown.empty());  // the user has not allowed the item
    rig.item->setShowStatusBarMenuIcon(true);
    if (!row.icon) {
      EXPECT_TRUE(rig.panel.shown.empty());
      EXPECT_FALSE(rig.item->statusItemHasBeenPlacedInStatusBar());
      continue;
    }
    ASSERT_TRUE(rig.shown());
    EXPECT_EQ(rig.shown()->iconName, row.icon);
    const bool issue = row.state == 4;
    EXPECT_EQ(rig.entry(Item::kStatusEntry).visible, issue);
    EXPECT_EQ(rig.entry(Item::kSeparatorEntry).visible, issue);
    EXPECT_EQ(rig.entry(Item::kStatusEntry).label, issue ? "Made-up text: out of reach" : "Connection Issue");
    ASSERT_EQ(rig.entry(Item::kStatusEntry).children.size(), 1u);
    EXPECT_EQ(rig.entry(Item::kStatusEntry).children[0].id, Item::kHelpEntry);
    // Back to state 0: the item leaves the panel.
    rig.report(0);
    EXPECT_TRUE(rig.panel.shown.empty());
  }
}

TEST(TravexStatusItem, AMouseOnACableShowsSwitchedOffWithoutTheSwitch) {
  for (const bool byCable : {true, false}) {
    SCOPED_TRACE(byCable ? "reporting mouse on USB" : "its twin on USB");
    StatusItemRig rig;
    rig.item->setShowStatusBarMenuIcon(true);
    if (byCable)
      rig.mouse->bus = Item::kBusTypeUSB;
    else
      rig.cordedTwin = true;
    rig.report(1);
    EXPECT_EQ(rig.shown()->iconName, "corvane-travex-disabled-symbolic");
    rig.openMenu();
    EXPECT_FALSE(rig.entry(Item::kToggleEntry).visible);
    EXPECT_EQ(rig.shown()->iconName, "corvane-travex-disabled-symbolic");
  }
}

TEST(TravexStatusItem, TheMenuSwitchFollowsTheSettingsAndWaitsWhileDiscoveryRuns) {
  struct Case {
    std::int64_t enabled;
    const char* discovery;
    const char* label;
    bool toggleEnabled;
  };
  const Case cases[] = {
      {1, "none", "Turn Off Travex", true},
      {0, "none", "Turn On Travex", true},
      {1, "progress", "Turn Off Travex", false},
      {0, "running", "Turn On Travex", false},
      {1, "done", "Turn Off Travex", true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(row.discovery) + " " + std::to_string(row.enabled));
    StatusItemRig rig;
    rig.item->setShowStatusBarMenuIcon(true);
    plist::Dictionary travex = *rig.mouse->settings->getDict("travexSettings");
    plist::Dictionary global = *travex.getDict("global_settings");
    global.set("enabled", row.enabled);
    travex.set("global_settings", global);
    rig.mouse->settings->set("travexSettings", travex);
    rig.mouse->settings->set("travexDiscovery", row.discovery);
    rig.report(2);
    rig.openMenu();
    EXPECT_TRUE(rig.entry(Item::kToggleEntry).visible);
    EXPECT_EQ(rig.entry(Item::kToggleEntry).label, row.label);
    EXPECT_EQ(rig.entry(Item::kToggleEntry).enabled, row.toggleEnabled);
    EXPECT_EQ(rig.item->shouldTurnTravexOn(), row.enabled == 0);
  }
}

TEST(TravexStatusItem, ForbiddingAndAllowingTheItemBuildsItAgainWithTheLastState) {
  StatusItemRig rig;
  rig.item->setShowStatusBarMenuIcon(true);
  rig.report(4);
  EXPECT_EQ(rig.panel.additions, 1);
  rig.item->setShowStatusBarMenuIcon(false);
  EXPECT_TRUE(rig.panel.shown.empty());
  EXPECT_FALSE(rig.item->statusItemHasBeenPlacedInStatusBar());
  rig.item->setShowStatusBarMenuIcon(true);
  EXPECT_EQ(rig.panel.additions, 2);
  ASSERT_TRUE(rig.shown());
  EXPECT_EQ(rig.shown()->iconName, "corvane-travex-issues-symbolic");
  EXPECT_TRUE(rig.entry(Item::kStatusEntry).visible);
  rig.item->setShowStatusBarMenuIcon(true);  // allowed already: nothing new
  EXPECT_EQ(rig.panel.additions, 2);
}

TEST(TravexStatusItem, SwitchingTwiceRaisesTheRevisionByTwoAndTellsTheSettingsWindow) {
  StatusItemRig rig;
  rig.item->setShowStatusBarMenuIcon(true);
  rig.report(1);
  rig.openMenu();  // enabled: the switch turns it off
  rig.choose(Item::kToggleEntry);
  rig.openMenu();  // now off: the switch turns it on
  rig.choose(Item::kToggleEntry);
  const plist::Dictionary* global = rig.mouse->settings->getDict("travexSettings")->getDict("global_settings");
  EXPECT_EQ(global->getInteger("global_revision"), 8);
  EXPECT_EQ(global->getInteger("enabled"), 1);
  EXPECT_EQ(rig.mouse->stores, 2);
  EXPECT_EQ(rig.mouse->setups, 2);
  EXPECT_EQ(rig.analytics, (std::vector<std::string>{"0/45108/2", "1/45108/2"}));
  ASSERT_EQ(rig.posted.size(), 2u);
  EXPECT_EQ(rig.posted[0].type, Item::kDeviceNotificationTravexSettings);
  EXPECT_EQ(rig.posted[0].unitId, 0x5a6b7c8du);
  EXPECT_EQ(rig.posted[0].data.getDict("travexSettings")->getDict("global_settings")->getInteger("enabled"), 0);
  EXPECT_EQ(rig.posted[1].data.getDict("travexSettings")->getDict("global_settings")->getInteger("global_revision"), 8);
}

TEST(TravexStatusItem, WithoutTheFeaturesSettingsOrAMouseASwitchChangesNothingButIsStillTold) {
  StatusItemRig rig;
  rig.mouse->settings = plist::Dictionary{{"travexDiscovery", "none"}};
  rig.item->setShowStatusBarMenuIcon(true);
  rig.report(2);
  rig.openMenu();
  EXPECT_EQ(rig.entry(Item::kToggleEntry).label, "Turn On Travex");
  rig.choose(Item::kToggleEntry);
  EXPECT_EQ(rig.mouse->stores, 0);
  EXPECT_FALSE(rig.mouse->settings->contains("travexSettings"));
  ASSERT_EQ(rig.posted.size(), 1u);
  EXPECT_TRUE(rig.posted[0].data.getDict("travexSettings")->empty());

  // The mouse goes; the item stays with no mouse behind it.
  rig.item->handleTravexStatusItemRemoved(&rig.mouse->implementation, rig.mouse.get());
  EXPECT_FALSE(rig.item->lastReportingDevice());
  rig.openMenu();
  EXPECT_EQ(rig.entry(Item::kToggleEntry).label, "Turn On Travex");
  rig.choose(Item::kToggleEntry);
  ASSERT_EQ(rig.posted.size(), 2u);
  EXPECT_EQ(rig.posted[1].modelId, 0u);
  EXPECT_EQ(rig.posted[1].unitId, 0u);
  EXPECT_EQ(rig.analytics.back(), "1/0/0");
  EXPECT_EQ(rig.mouse->setups, 1);  // only while it reported
}

TEST(TravexStatusItem, ARemovalOfAnotherMouseKeepsTheReportingOne) {
  StatusItemRig rig;
  rig.report(1);
  FakeMouse other;
  rig.item->handleTravexStatusItemRemoved(&other.implementation, &other);
  EXPECT_EQ(rig.item->lastReportingDevice(), rig.mouse);
}

TEST(TravexStatusItem, TheMenuOpensTheSettingsWindowAndTheHelpPage) {
  StatusItemRig rig;
  rig.item->setShowStatusBarMenuIcon(true);
  rig.report(4);
  rig.choose(Item::kOpenPreferencesEntry);
  EXPECT_EQ(rig.launches, (std::vector<std::vector<std::string>>{{"--initiator", "status_item"}}));
  rig.choose(Item::kHelpEntry);
  EXPECT_EQ(rig.helped, std::vector<std::string>{"45108/2"});
}

TEST(TravexHelpPage, TheRegionChoosesTheHostAndTheSectionTheFragment) {
  const TravexHelp::SupportHosts hosts{"support.corvane.invalid", "http://support.corvane-jp.invalid/"};
  struct Case {
    const char* locale;
    int section;
    std::optional<std::string> address;
  };
  const Case cases[] = {
      {"en_US", 0, "https://support.corvane.invalid/article/corvanetravex-help"},
      {"de_DE", 1, "https://support.corvane.invalid/article/corvanetravex-help#keyboardlink"},
      {"ja_JP", 2, "http://support.corvane-jp.invalid/article/corvanetravex-help#troubleshooting"},
      {"fr_FR", 7, "https://support.corvane.invalid/article/corvanetravex-help#troubleshooting"},
      {"en", 0, std::nullopt},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.locale);
    EXPECT_EQ(TravexHelp::travexHelpAddress(row.section, corv::Locale(row.locale), hosts), row.address);
  }
  desktop::RecordingLauncher browser;
  TravexHelp::openTravexHelpForDeviceExtendedAndScrollToSection(browser, 0xB034, 2, 2, hosts, corv::Locale("ja_JP"));
  TravexHelp::openTravexHelpForDeviceExtendedAndScrollToSection(browser, 0xB034, 2, 0, hosts, corv::Locale("C"));
  EXPECT_EQ(browser.launches,
            (std::vector<std::vector<std::string>>{
                {"xdg-open", "http://support.corvane-jp.invalid/article/corvanetravex-help#troubleshooting"}}));
}

}  // namespace
}  // namespace agent
