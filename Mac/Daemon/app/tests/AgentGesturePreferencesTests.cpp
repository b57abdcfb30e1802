// Two agents in one process (as the process tests and a second session's agent run them)
// each bend their own page-swipe preference: a gesture on one agent's device neither
// changes the other's stored preference nor its state nor its announcements.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/AgentGesturePreferences.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/ipc/NotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

class PostedNotifications final : public ipc::NotificationCenter {
 public:
  void post(const std::string& name, const std::string&, const plist::Dictionary&) override {
    posted.push_back(name);
  }
  ipc::ObserverId addObserver(const std::string&, runloop::RunLoop&, Handler) override { return 1; }
  void removeObserver(ipc::ObserverId) override {}
  std::vector<std::string> posted;
};

// One agent's share: its own defaults folder, bus notifications and desktop.
struct Agent {
  Agent() { defaults.set(touch::kCfsKeyAppCurtainSwipe, plist::Value(false)); }
  corv::testing::TempDir folder;
  defaults::UserDefaults defaults{"com.corvane.test.gestures", folder.path()};
  PostedNotifications notifications;
  input::NoDesktopCommands desktop;
  runloop::ManualRunLoop loop;
  AgentGesturePreferences preferences{defaults, notifications, desktop, loop};
};

TEST(AgentGesturePreferences, EachAgentBendsAndRestoresOnlyItsOwnPageSwipePreference) {
  Agent first;
  Agent second;
  first.preferences.pageSwipe.setEnable(true);
  second.preferences.pageSwipe.setEnable(true);

  first.preferences.pageSwipe.setAppCurtainSwipe(true);
  EXPECT_EQ(first.preferences.pageSwipe.state(), touch::QBGestureSync2::StateModified);
  EXPECT_TRUE(first.defaults.boolForKey(touch::kCfsKeyAppCurtainSwipe));
  EXPECT_EQ(first.notifications.posted.size(), 1u);
  EXPECT_EQ(second.preferences.pageSwipe.state(), touch::QBGestureSync2::StateIdle);
  EXPECT_FALSE(second.defaults.boolForKey(touch::kCfsKeyAppCurtainSwipe, true));
  EXPECT_TRUE(second.notifications.posted.empty());

  // The second agent's own gesture starts from its own idle state and stored value.
  second.preferences.pageSwipe.setAppCurtainSwipe(true);
  EXPECT_EQ(second.preferences.pageSwipe.state(), touch::QBGestureSync2::StateModified);

  first.preferences.pageSwipe.Restore();
  EXPECT_FALSE(first.defaults.boolForKey(touch::kCfsKeyAppCurtainSwipe, true));
  EXPECT_EQ(first.preferences.pageSwipe.state(), touch::QBGestureSync2::StateIdle);
  EXPECT_TRUE(second.defaults.boolForKey(touch::kCfsKeyAppCurtainSwipe));
  EXPECT_EQ(second.preferences.pageSwipe.state(), touch::QBGestureSync2::StateModified);
}

}  // namespace
