// Muting the microphones on a fake audio system (two microphones, one muted by the user
// before, and the monitor of an output): what the sources, the stored settings, the
// on-screen states and the desktop notices get, with the main loop on a fake clock.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/actions/MicrophoneMute.h"
#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/tests/DeviceTaskRegistryWiring.h"
#include "Platform/audio/FakeAudioSystem.h"
#include "Platform/desktop/RecordingNotifications.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/agent/TemporarySettingsStore.h"
#include "Mac/Daemon/features/tests/RecordingWheelServices.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/UnavailableOutput.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"

namespace {

using namespace std::chrono_literals;
using Names = std::vector<std::string>;

class MicrophoneMuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio.add({"corv-mic-a", false, false});
    audio.add({"corv-mic-b", true, false});  // muted by the user
    audio.add({"corv-speakers.monitor", false, true});
  }

  std::unique_ptr<MicrophoneMute> make() {
    MicrophoneMute::Services services;
    services.audio = &audio;
    services.mainLoop = &loop;
    services.globalSettings = [this] { return stored; };
    services.updateGlobalSettings = [this](const plist::Dictionary& changes) {
      for (const auto& entry : changes) stored.set(entry.key, entry.value);
    };
    services.notifications = &notices;
    services.postOnScreenEvent = [this](int state) {
      states.push_back(state);
      return true;
    };
    return std::make_unique<MicrophoneMute>(std::move(services));
  }

  Names storedList() const {
    Names names;
    if (const plist::Array* list = stored.getArray(MicrophoneMute::kMutedSourcesSetting))
      for (const auto& name : *list) names.push_back(*name.asString());
    return names;
  }
  bool storedMuted() const { return stored.getBool(MicrophoneMute::kMutedSetting); }

  audio::FakeAudioSystem audio;
  runloop::ManualRunLoop loop;
  plist::Dictionary stored;
  desktop::RecordingNotifications notices;
  std::vector<int> states;
};

TEST_F(MicrophoneMuteTest, TheAgentsServicesKeepTheMuteInTheStoreTheyAreHanded) {
  agent_testing::TemporarySettingsStore store;
  MicrophoneMute::Services services = MicrophoneMute::agentServices(loop, *store);
  services.audio = &audio;
  MicrophoneMute mute(std::move(services));
  mute.toggle(false);
  loop.runUntilIdle();
  const plist::Dictionary global = store->accessGlobalSettings();
  EXPECT_TRUE(global.getBool(MicrophoneMute::kMutedSetting));
  const plist::Array* list = global.getArray(MicrophoneMute::kMutedSourcesSetting);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(*(*list)[0].asString(), "corv-mic-a");

  // A later start reads what the store kept and unmutes what the agent muted.
  mute.verifyandUnmute();
  loop.runUntilIdle();
  EXPECT_FALSE(audio.mutedNow("corv-mic-a"));
  EXPECT_TRUE(audio.mutedNow("corv-mic-b"));
}

TEST_F(MicrophoneMuteTest, TwoTogglesLeaveTheUsersOwnMuteInPlace) {
  auto mute = make();
  mute->toggle(true);
  loop.runUntilIdle();
  EXPECT_TRUE(mute->isMicrophoneMute());
  EXPECT_TRUE(mute->isNotifShown());
  EXPECT_TRUE(audio.mutedNow("corv-mic-a"));
  EXPECT_TRUE(audio.mutedNow("corv-mic-b"));
  EXPECT_FALSE(audio.mutedNow("corv-speakers.monitor"));
  EXPECT_EQ(mute->devicesMuted(), Names{"corv-mic-a"});
  EXPECT_TRUE(storedMuted());
  EXPECT_EQ(storedList(), Names{"corv-mic-a"});
  EXPECT_TRUE(audio.subscribed());

  mute->toggle(true);
  loop.runUntilIdle();
  EXPECT_FALSE(mute->isMicrophoneMute());
  EXPECT_FALSE(audio.mutedNow("corv-mic-a"));
  EXPECT_TRUE(audio.mutedNow("corv-mic-b"));
  EXPECT_FALSE(storedMuted());
  EXPECT_EQ(storedList(), Names{});
  EXPECT_FALSE(audio.subscribed());
  EXPECT_EQ(states, (std::vector<int>{MicrophoneMute::kMutedWithNotice, MicrophoneMute::kUnmuted}));
  EXPECT_EQ(notices.deliveries(), 0);

  mute->toggle(false);
  EXPECT_EQ(states.back(), MicrophoneMute::kMutedQuietly);
  EXPECT_FALSE(mute->isNotifShown());
}

TEST_F(MicrophoneMuteTest, AMicrophonePluggedInWhileMutedIsMuted250msLater) {
  auto mute = make();
  mute->toggle(false);
  audio.add({"corv-mic-c", false, false});
  audio.add({"corv-headset.monitor", false, true});
  loop.runUntilIdle();
  loop.advance(249ms);
  EXPECT_FALSE(audio.mutedNow("corv-mic-c"));
  loop.advance(1ms);
  EXPECT_TRUE(audio.mutedNow("corv-mic-c"));
  EXPECT_FALSE(audio.mutedNow("corv-headset.monitor"));
  EXPECT_EQ(mute->devicesMuted(), (Names{"corv-mic-a", "corv-mic-c"}));
  EXPECT_EQ(storedList(), (Names{"corv-mic-a", "corv-mic-c"}));

  // Unmuted again, a newly plugged one stays as it comes.
  mute->toggle(false);
  audio.add({"corv-mic-d", false, false});
  loop.advance(1s);
  EXPECT_FALSE(audio.mutedNow("corv-mic-d"));
  EXPECT_FALSE(audio.mutedNow("corv-mic-c"));
}

TEST_F(MicrophoneMuteTest, AnOutsideUnmuteEndsTheMuteForAllWithOneNotice) {
  audio.add({"corv-mic-c", false, false});
  auto mute = make();
  mute->toggle(true);
  loop.runUntilIdle();

  // The user's own microphone unmuted by the user: not the agent's business.
  audio.muteFromOutside("corv-mic-b", false);
  loop.runUntilIdle();
  EXPECT_TRUE(mute->isMicrophoneMute());
  audio.muteFromOutside("corv-mic-b", true);

  audio.muteFromOutside("corv-mic-a", false);
  loop.runUntilIdle();
  EXPECT_FALSE(mute->isMicrophoneMute());
  EXPECT_FALSE(mute->isNotifShown());
  EXPECT_FALSE(audio.mutedNow("corv-mic-c"));
  EXPECT_TRUE(audio.mutedNow("corv-mic-b"));
  EXPECT_FALSE(storedMuted());
  EXPECT_EQ(states.back(), MicrophoneMute::kUnmuted);
  ASSERT_EQ(notices.deliveries(), 1);
  const auto [id, notice] = notices.delivered().front();
  EXPECT_EQ(notice.title, "Microphone mute disabled");
  EXPECT_EQ(notice.informativeText, "Tap the mute key to sync with the software");
  EXPECT_EQ(notice.userInfo.getString("NotificationName"), "showSystemLevelMuteNotification");

  // Again while the first notice is still shown: no second one.
  mute->toggle(true);
  audio.muteFromOutside("corv-mic-c", false);
  loop.runUntilIdle();
  EXPECT_FALSE(mute->isMicrophoneMute());
  EXPECT_EQ(notices.deliveries(), 1);

  // Once it was closed, the next outside unmute tells again.
  notices.remove(id);
  mute->toggle(true);
  audio.muteFromOutside("corv-mic-a", false);
  loop.runUntilIdle();
  EXPECT_EQ(notices.deliveries(), 2);
}

TEST_F(MicrophoneMuteTest, ARestartUnmutesOnlyWhatTheAgentMuted) {
  make()->toggle(false);  // the agent ends with the microphones muted
  EXPECT_TRUE(audio.mutedNow("corv-mic-a"));

  auto next = make();
  next->verifyandUnmute();
  EXPECT_FALSE(audio.mutedNow("corv-mic-a"));
  EXPECT_TRUE(audio.mutedNow("corv-mic-b"));
  EXPECT_FALSE(storedMuted());
  EXPECT_EQ(storedList(), Names{});

  // Nothing stored as muted: a microphone muted meanwhile stays muted.
  audio.muteFromOutside("corv-mic-a", true);
  make()->verifyandUnmute();
  EXPECT_TRUE(audio.mutedNow("corv-mic-a"));
}

TEST_F(MicrophoneMuteTest, ASettingWithoutAListUnmutesEveryInput) {
  stored.set(MicrophoneMute::kMutedSetting, true);
  make()->verifyandUnmute();
  EXPECT_FALSE(audio.mutedNow("corv-mic-b"));
  EXPECT_FALSE(storedMuted());
}

TEST_F(MicrophoneMuteTest, AnInputThatRefusesItsMuteIsNotWatched) {
  audio.refusing = "corv-mic-a";
  audio.add({"corv-mic-c", false, false});
  auto mute = make();
  mute->toggle(false);
  EXPECT_EQ(mute->devicesMuted(), Names{"corv-mic-c"});
  audio.refusing.clear();
  audio.muteFromOutside("corv-mic-a", false);
  loop.runUntilIdle();
  EXPECT_TRUE(mute->isMicrophoneMute());
}

TEST_F(MicrophoneMuteTest, TheNoticeShownAndHidden) {
  auto mute = make();
  mute->showMuteMicrophoneNotif(true);
  EXPECT_TRUE(mute->isNotifShown());
  mute->showMuteMicrophoneNotif(false);
  EXPECT_FALSE(mute->isNotifShown());
  EXPECT_EQ(states, (std::vector<int>{MicrophoneMute::kShowNotice, MicrophoneMute::kHideNotice}));
}

// The task toggles the mute of the context it is handed, over that mute's sound server.
TEST_F(MicrophoneMuteTest, TheTaskTogglesTheMuteOfItsContext) {
  auto mute = make();
  RecordingActionInjector injector;
  ClipboardPaste clipboardPaste;
  const ActionPlatform actionPlatform;
  const LinuxChords chords{plist::Value(), ""};
  agent_testing::RecordingWheelServices wheels;
  input::NoDesktopCommands desktop;
  input::UnavailableOutput nowhere{"a test's own action context"};
  const input::PlainInjectorFactory injectors{nowhere.queue()};
  LiveDeviceObjects devices;
  const device_strings::Lookup texts = agent_testing::noTranslations();
  const ActionContext actions{injector, clipboardPaste, actionPlatform, chords, *mute, wheels, desktop, injectors,
                              texts, devices, loop};
  const QBActionClass* task = agent_testing::actionsWithDeviceActions().actionClassForTask(241);
  ASSERT_NE(task, nullptr);
  EXPECT_TRUE(task->isStateLess());
  EXPECT_TRUE(task->canAutoRepeat());
  task->executeActionWithData(actions, {}, nullptr, 0x11C);
  EXPECT_TRUE(audio.mutedNow("corv-mic-a"));
  EXPECT_EQ(states, std::vector<int>{MicrophoneMute::kMutedQuietly});
  EXPECT_TRUE(mute->isMicrophoneMute());
  task->executeActionWithData(actions, {}, nullptr, 0x11C);
  EXPECT_FALSE(audio.mutedNow("corv-mic-a"));
  EXPECT_FALSE(mute->isMicrophoneMute());
}

}  // namespace
