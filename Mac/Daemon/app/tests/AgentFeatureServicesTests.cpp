// What the running agent does with the notices of its feature implementations and of the
// microphone mute: on-screen events through the display dispatcher, shown as short desktop
// notices that replace one another and go when their time is up; the microphone's
// outside unmute as its desktop notice.

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/AgentFeatureServices.h"
#include "Mac/Daemon/features/QBAccessibilityPermission.h"
#include "Mac/Daemon/app/DesktopOnScreenNotices.h"
#include "Mac/Daemon/app/YMKeysLockStatusMenu.h"
#include "Platform/audio/FakeAudioSystem.h"
#include "Platform/desktop/RecordingNotifications.h"
#include "Platform/desktop/StatusItems.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/agent/PluginPackages.h"
#include "Mac/Daemon/plugins/PluginManagerServerQueries.h"
#include "Platform/defaults/UserDefaults.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"

namespace agent {
namespace {

using namespace std::chrono_literals;

class AgentNotices : public ::testing::Test {
 protected:
  // The services as the device objects are handed them.
  QBFeatureServices& handed() { return *services; }

  std::vector<std::string> shown() const {
    std::vector<std::string> lines;
    for (const auto& [id, notice] : notifications.delivered())
      lines.push_back(notice.title + " | " + notice.informativeText);
    return lines;
  }

  runloop::ManualRunLoop loop;
  desktop::RecordingNotifications notifications;
  desktop::RecordingStatusItems panel;
  YMKeysLockStatusMenu menu{panel, loop};
  DesktopOnScreenNotices onScreen{notifications, loop};
  YMTheatre theatre{onScreen, menu, [](const std::string&) { return std::string(); }};
  const defaults::UserDefaults userDefaults{"com.corvane.tarsel", ""};
  const corv::testing::TempDir analyticsFolder;
  corv::testing::RecordingQBAnalytics analytics{corv::testing::environmentIn(
      analyticsFolder.path(), "com.example.suite", "com.example.agent", loop, nullptr)};
  std::shared_ptr<AgentFeatureServices> services = std::make_shared<AgentFeatureServices>(
      loop, userDefaults, std::make_shared<QBAccessibilityPermission>(loop), agent_testing::noTranslations(), analytics,
      std::make_shared<PluginHost>(), theatre, notifications, 0x5eed);
};

// The keyboard features ask whether caps lock is on at an older keyboard: the legacy path
// says.
TEST_F(AgentNotices, LegacyKeyboardsCapsLockIsTheLegacyPaths) {
  EXPECT_FALSE(handed().legacyKeyboardsCapsLockOn()) << "no legacy path";
  bool on = true;
  services->setLegacyCapsLock([&] { return on; });
  EXPECT_TRUE(handed().legacyKeyboardsCapsLockOn());
  on = false;
  EXPECT_FALSE(handed().legacyKeyboardsCapsLockOn());
}

TEST_F(AgentNotices, FeatureNoticesBecomeShortDesktopNotices) {
  using Kind = QBFeatureNotice::Kind;
  const struct {
    QBFeatureNotice notice;
    std::string shown;
  } cases[] = {
      {{Kind::BatteryWarning, 5, "Made-up Keyboard"}, "Battery low | Made-up Keyboard"},
      {{Kind::FamilyBatteryWarning, 5, "Made-up Keyboard"}, "Battery low | "},
      {{Kind::FunctionalLock, 1, ""}, "Function keys locked | "},
      {{Kind::FunctionalLock, 0, ""}, "Media keys locked | "},
      {{Kind::FamilyBacklight, 3, "2"}, "Backlight | Level 3"},
      {{Kind::Backlight, 50, ""}, "Backlight | 50%"},
      {{Kind::CapsLock, 3, "Made-up Keyboard"}, "Caps Lock on | Made-up Keyboard"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_TRUE(handed().postNotice(c.notice));
    loop.runUntilIdle();
    // One on-screen notice at a time: each replaces the one before.
    EXPECT_EQ(shown(), std::vector<std::string>{c.shown});
  }
  EXPECT_EQ(handed().userNotifications(), &notifications);
  EXPECT_EQ(handed().applicationDelegateAddress(), 0x5eedu);
}

TEST_F(AgentNotices, AnOnScreenNoticeGoesWhenItsTimeIsUp) {
  handed().postNotice({QBFeatureNotice::Kind::FunctionalLock, 1, ""});  // 3 s
  loop.advance(2900ms);
  EXPECT_EQ(shown().size(), 1u);
  loop.advance(200ms);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST_F(AgentNotices, MicrophoneStatesReachTheDispatcherAndItsNoticeTheDesktop) {
  audio::FakeAudioSystem audio;
  audio.add({"corv-mic-a", false, false});
  plist::Dictionary stored;
  MicrophoneMute::Services base;
  base.audio = &audio;
  base.mainLoop = &loop;
  base.globalSettings = [&] { return stored; };
  base.updateGlobalSettings = [&](const plist::Dictionary& changes) {
    for (const auto& entry : changes) stored.set(entry.key, entry.value);
  };
  MicrophoneMute mute(microphoneMuteServices(base, theatre, notifications));

  mute.toggle(true);  // with the device's notice
  loop.runUntilIdle();
  EXPECT_EQ(shown(), std::vector<std::string>{"Microphones muted | "});
  EXPECT_EQ(panel.shown.size(), 1u);

  audio.muteFromOutside("corv-mic-a", false);
  loop.runUntilIdle();
  EXPECT_FALSE(mute.isMicrophoneMute());
  EXPECT_TRUE(panel.shown.empty());
  EXPECT_EQ(shown(), std::vector<std::string>{"Microphone mute disabled | Tap the mute key to sync with the software"});
}

// The plug-in manifests the feature implementations and the metadata reader read are
// where the manifest source the services were made with (the host's facade) finds them,
// from the start; once the services are detached, nowhere. A services object without a
// source is refused.
TEST_F(AgentNotices, ManifestPathsAreThoseOfTheSourceTheServicesWereMadeWith) {
  constexpr const char* kGUID = "7b9d1f3a-5c7e-4a9b-8d1f-3a5c7e9b1d2f";
  plugin_fixture::PluginPackages packages;
  packages.add(kGUID, {{"info.json", plugin_fixture::infoManifest(kGUID, "Sketcher", "/opt/sketcher/bin/sketcher")},
                       {"tools_6b025.json", R"({"tools": [], "tasks": []})"}});
  packages.start();
  AgentFeatureServices withPackages(loop, userDefaults, std::make_shared<QBAccessibilityPermission>(loop),
                                    agent_testing::noTranslations(), analytics,
                                    std::make_shared<PluginManagerServerQueries>(packages.manager()));
  QBFeatureServices& asked = withPackages;
  EXPECT_EQ(asked.manifestFilePath(0x6B025, "tools.json", kGUID), packages.manifestFolder(kGUID) + "tools_6b025.json");
  EXPECT_EQ(asked.manifestFilePath(0x6B025, "info.json", kGUID), packages.manifestFolder(kGUID) + "info.json");
  EXPECT_EQ(asked.manifestFilePath(0xB023, "tools.json", kGUID), std::nullopt);  // not for that model
  EXPECT_EQ(asked.manifestFilePath(0x6B025, "tools.json", "not-a-guid"), std::nullopt);
  // The fixture's services were made with a source that has no packages.
  EXPECT_EQ(handed().manifestFilePath(0x6B025, "tools.json", kGUID), std::nullopt);

  withPackages.detach();
  EXPECT_EQ(asked.manifestFilePath(0x6B025, "tools.json", kGUID), std::nullopt);

  EXPECT_THROW(AgentFeatureServices(loop, userDefaults, std::make_shared<QBAccessibilityPermission>(loop),
                                    agent_testing::noTranslations(), analytics, nullptr),
               std::invalid_argument);
}

}  // namespace
}  // namespace agent
