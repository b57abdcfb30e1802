#include <gtest/gtest.h>

#include <map>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/touch/QBGestureSync.h"
#include "Mac/Daemon/touch/QBGestureSync2.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/ipc/NotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "TouchFakes.h"

namespace {

using namespace touchtest;
using touch::QBGestureSync;
using touch::QBGestureSync2;

class FakeDock final : public GesturePreferences {
 public:
  std::optional<std::map<std::string, bool>> copy(const std::vector<std::string>& keys) override {
    if (!readable) return std::nullopt;
    std::map<std::string, bool> out;
    for (const auto& k : keys)
      if (values.count(k)) out[k] = values[k];
    return out;
  }
  void set(const std::map<std::string, bool>& changes) override {
    for (const auto& [k, v] : changes) values[k] = v, sets.push_back(k);
  }
  bool readable = true;
  std::map<std::string, bool> values = {{"showMissionControlGestureEnabled", false},
                                        {"showAppExposeGestureEnabled", false},
                                        {"showDesktopGestureEnabled", true},
                                        {"showLaunchpadGestureEnabled", true}};
  std::vector<std::string> sets;
};

class FakeSource final : public touch::SystemPreferenceSource {
 public:
  std::optional<plist::Value> read(const std::string& key) override {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  void write(const std::string& key, bool value) override {
    values[key] = plist::Value(value);
    writes.push_back(key + "=" + (value ? "true" : "false"));
  }
  std::map<std::string, plist::Value> values;
  std::vector<std::string> writes;
};

class RecordingCommands final : public input::DesktopCommands {
 public:
  bool perform(input::DesktopCommand command) override {
    performed.emplace_back(input::desktopCommandName(command));
    return true;
  }
  std::vector<std::string> performed;
};

struct GestureSyncTest : ::testing::Test {
  FakeDock dock;
  FakeSource source;
  RecordingCommands commands;
  QBGestureSync sync{commands};
  QBGestureSync2 sync2{source};
  void SetUp() override {
    sync.setPreferences(&dock);
    sync.setEnable(true);
    sync2.setEnable(true);
  }
  void TearDown() override {
    sync.Restore();
    sync.setEnable(false);
    sync.setPreferences(nullptr);
    sync2.setEnable(false);
  }
};

TEST_F(GestureSyncTest, DockPreferencesAreBentForOneGesture) {
  TraceRecorder traces;
  sync.Update();
  EXPECT_EQ(sync.state(), QBGestureSync::StateSynchronized);
  sync.Update();
  EXPECT_TRUE(traces.contains("[Update:1] ERROR, invalid state"));
  EXPECT_TRUE(sync.ModifyCombinedValue1Value2(4, true, false));
  EXPECT_EQ(dock.sets, (std::vector<std::string>{"showMissionControlGestureEnabled"}));
  EXPECT_TRUE(dock.values["showMissionControlGestureEnabled"]);
  EXPECT_EQ(sync.state(), QBGestureSync::StateModified);
  EXPECT_FALSE(sync.ModifyCombinedValue1Value2(5, true, true));  // already modified
  sync.Restore();
  EXPECT_EQ(sync.state(), QBGestureSync::StateIdle);
  // The newest systems keep what the gesture set.
  EXPECT_TRUE(dock.values["showMissionControlGestureEnabled"]);
  EXPECT_TRUE(traces.contains("[Restore:StateModified] Leaving Dock settings as is (for Sierra+)"));
}

TEST_F(GestureSyncTest, MisuseChangesNothing) {
  struct Case {
    const char* name;
    std::function<void()> act;
    QBGestureSync::State state;
  } cases[] = {
      {"modify while idle", [&] { EXPECT_FALSE(sync.ModifyCombinedValue1Value2(4, true, true)); }, QBGestureSync::StateIdle},
      {"bad pair", [&] { sync.Update(); EXPECT_FALSE(sync.ModifyCombinedValue1Value2(3, true, true)); },
       QBGestureSync::StateSynchronized},
      {"unreadable dock", [&] { dock.readable = false; sync.Update(); }, QBGestureSync::StateIdle},
      {"missing key", [&] { dock.values.erase("showLaunchpadGestureEnabled"); sync.Update(); }, QBGestureSync::StateIdle},
      {"disabled", [&] { sync.setEnable(false); sync.Update(); }, QBGestureSync::StateIdle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    dock.sets.clear();
    c.act();
    EXPECT_EQ(sync.state(), c.state);
    EXPECT_TRUE(dock.sets.empty());
    sync.Restore();
    dock = FakeDock{};
  }
}

TEST_F(GestureSyncTest, TapActionsGoToTheDesktopItWasMadeWith) {
  input::NoDesktopCommands none;
  QBGestureSync withoutDesktop(none);
  withoutDesktop.setEnable(true);
  EXPECT_FALSE(withoutDesktop.ExecuteOnTapActions(2));  // left to the injector
  EXPECT_TRUE(sync.ExecuteOnTapActions(2));
  EXPECT_FALSE(sync.ExecuteOnTapActions(4));
  sync.setEnable(false);
  EXPECT_FALSE(sync.ExecuteOnTapActions(0));
  EXPECT_EQ(commands.performed, (std::vector<std::string>{"ShowDesktop"}));
}

TEST_F(GestureSyncTest, PageSwipePreference) {
  // Known and different: changed for the gesture and written back after.
  source.values[touch::kCfsKeyAppCurtainSwipe] = plist::Value(false);
  sync2.setAppCurtainSwipe(true);
  EXPECT_EQ(sync2.state(), QBGestureSync2::StateModified);
  sync2.Restore();
  EXPECT_EQ(sync2.state(), QBGestureSync2::StateIdle);
  EXPECT_EQ(source.writes, (std::vector<std::string>{"AppleEnableSwipeNavigateWithScrolls=true",
                                                     "AppleEnableSwipeNavigateWithScrolls=false"}));
  // Missing: written, and kept after the gesture.
  source.writes.clear();
  source.values.clear();
  sync2.setAppCurtainSwipe(true);
  EXPECT_EQ(sync2.state(), QBGestureSync2::StateSynchronized);
  sync2.Restore();
  EXPECT_EQ(source.writes, (std::vector<std::string>{"AppleEnableSwipeNavigateWithScrolls=true"}));
  // Disabling while modified puts the value back.
  sync2.setEnable(false);
  sync2.setEnable(true);
  source.writes.clear();
  source.values[touch::kCfsKeyAppCurtainSwipe] = plist::Value(int64_t{0});
  sync2.setAppCurtainSwipe(true);
  sync2.setEnable(false);
  EXPECT_EQ(source.writes.back(), "AppleEnableSwipeNavigateWithScrolls=false");
  EXPECT_EQ(sync2.state(), QBGestureSync2::StateIdle);
}

TEST_F(GestureSyncTest, SystemPreferenceReads) {
  double speed = 0;
  EXPECT_EQ(sync2.SettingTrackpadScrollingSpeed(&speed), 1);
  EXPECT_DOUBLE_EQ(speed, 0.3125);
  EXPECT_EQ(sync2.SettingScrollingDirection(), 1);
  EXPECT_EQ(sync2.SettingCurtainSwipe(), -1);
  int swipe = 0;
  sync2.SettingFourFingerHorizSwipe(&swipe);
  EXPECT_EQ(swipe, 2);
  source.values["com.apple.swipescrolldirection"] = plist::Value(false);
  source.values["com.apple.trackpad.scaling"] = plist::Value(int64_t{2});
  source.values["com.apple.mouse.swapLeftRightButton"] = plist::Value(int64_t{7});
  source.values["com.apple.mouse.tapBehavior"] = plist::Value(true);
  EXPECT_EQ(sync2.SettingScrollingDirection(), 0);
  sync2.SettingTrackingSpeed(&speed);
  EXPECT_DOUBLE_EQ(speed, 2.0);
  EXPECT_EQ(sync2.SettingSwapLeftRightButton(), 0);  // not a boolean: the default
  EXPECT_EQ(sync2.SettingTapBehavior(), 1);
}

TEST(DesktopPreferenceSource, SystemKeysWithADesktopEquivalent) {
  using touch::DesktopPreferenceSource;
  const auto tap = DesktopPreferenceSource::gsettingsKeyFor("com.apple.mouse.tapBehavior");
  ASSERT_TRUE(tap);
  EXPECT_STREQ(tap->schema, "org.gnome.desktop.peripherals.touchpad");
  EXPECT_STREQ(tap->key, "tap-to-click");
  EXPECT_STREQ(DesktopPreferenceSource::gsettingsKeyFor("com.apple.scrollwheel.scaling")->schema,
               "org.gnome.desktop.peripherals.mouse");
  EXPECT_FALSE(DesktopPreferenceSource::gsettingsKeyFor("com.apple.trackpad.rotateGesture"));
}

class PostedNotifications final : public ipc::NotificationCenter {
 public:
  void post(const std::string& name, const std::string&, const plist::Dictionary& info) override {
    posted.emplace_back(name, info);
  }
  ipc::ObserverId addObserver(const std::string&, runloop::RunLoop&, Handler) override { return 1; }
  void removeObserver(ipc::ObserverId) override {}
  std::vector<std::pair<std::string, plist::Dictionary>> posted;
};

TEST(DesktopPreferenceSource, ThePageSwipePreferenceIsTheAgentsOwnAndAnnounced) {
  corv::testing::TempDir folder;
  defaults::UserDefaults stored("com.corvane.test.touch", folder.path());
  PostedNotifications center;
  runloop::ManualRunLoop loop;
  touch::DesktopPreferenceSource source(stored, &center, loop);
  EXPECT_FALSE(source.read(touch::kCfsKeyAppCurtainSwipe));
  source.write(touch::kCfsKeyAppCurtainSwipe, true);
  EXPECT_EQ(source.read(touch::kCfsKeyAppCurtainSwipe)->asBool(), true);
  defaults::UserDefaults reread("com.corvane.test.touch", folder.path());
  EXPECT_TRUE(reread.boolForKey(touch::kCfsKeyAppCurtainSwipe));
  ASSERT_EQ(center.posted.size(), 1u);
  EXPECT_EQ(center.posted[0].first, "AppleEnableSwipeNavigateWithScrollsDidChangeNotification");
  ASSERT_TRUE(center.posted[0].second.get("value"));
  EXPECT_EQ(center.posted[0].second.get("value")->asBool(), true);
  // Keys the desktop does not keep have no value: the caller's default applies.
  EXPECT_FALSE(source.read("com.apple.trackpad.rotateGesture"));
}

}  // namespace
