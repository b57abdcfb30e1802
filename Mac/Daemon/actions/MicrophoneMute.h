#pragma once
// Muting every microphone at once (task 241) and keeping them muted while the agent holds
// them so. Muting records which inputs (sources that are not the monitor of an output)
// it muted: inputs the user had muted before stay out of the list and are never unmuted
// by the agent. The list is stored beside "did_corvane_mute_microphones" in the global
// settings, so an agent that ends with microphones muted unmutes exactly those at its
// next start (verifyandUnmute).
//
// While muted, the audio system's subscription watches the inputs: an input that appears
// is muted 250 ms later; a muted input that someone else unmutes ends the agent's mute for
// all (each listed input is unmuted), with the on-screen state 1 and one desktop notice
// "Microphone mute disabled" (none while an earlier one is still shown).
//
// Everything runs on the main loop; audio events are moved there. The agent's composition
// makes its one and hands it to the actions in their context, as their MicrophoneMuting.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/actions/MicrophoneMuting.h"
#include "Platform/audio/AudioSystem.h"
#include "Platform/desktop/UserNotifications.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

class QBSettingsManager;

class MicrophoneMute : public MicrophoneMuting {
 public:
  static constexpr const char* kMutedSetting = "did_corvane_mute_microphones";
  static constexpr const char* kMutedSourcesSetting = "did_corvane_mute_microphones_sources";
  static constexpr const char* kNotificationKind = "showSystemLevelMuteNotification";
  static constexpr const char* kNotificationSender = "com.corvane.brivel.daemon.user.notification";

  // On-screen states: after an unmute, after a mute without and with the device's notice,
  // showing and hiding the notice.
  enum OnScreenState : int { kUnmuted = 1, kShowNotice = 2, kMutedQuietly = 4, kMutedWithNotice = 6, kHideNotice = 8 };

  struct Services {
    audio::AudioSystem* audio = nullptr;
    runloop::RunLoop* mainLoop = nullptr;
    std::function<plist::Dictionary()> globalSettings;
    std::function<void(const plist::Dictionary&)> updateGlobalSettings;
    desktop::UserNotifications* notifications = nullptr;  // none: the notice is only logged
    std::function<bool(int state)> postOnScreenEvent;     // true when a display took it
  };

  explicit MicrophoneMute(Services services);
  ~MicrophoneMute() override;
  MicrophoneMute(const MicrophoneMute&) = delete;
  MicrophoneMute& operator=(const MicrophoneMute&) = delete;

  // Task 241: mutes when not muted (with the pressed device's notice setting), else unmutes.
  void toggle(bool deviceNoticeEnabled) override;
  void setMute(bool mute);
  bool isMicrophoneMute() const { return mute_; }
  bool isNotifShown() const { return notifShown_; }
  void setNotifShown(bool shown) { notifShown_ = shown; }
  // Unmutes the inputs the agent muted (the mute state is unchanged).
  void unmute();
  // At start and termination: undoes a mute the stored settings say the agent left.
  void verifyandUnmute();
  void showMuteMicrophoneNotif(bool show);
  void showNotification();
  const std::vector<std::string>& devicesMuted() const { return devicesMuted_; }

  // The sound server, `mainLoop` and the global settings of `store` (both outlive the
  // instance), without notices or on-screen events: for the agent to complete.
  static Services agentServices(runloop::RunLoop& mainLoop, QBSettingsManager& store);

 private:
  // The sound server and `mainLoop`.
  static Services soundServices(runloop::RunLoop& mainLoop);
  int setAllInputDevices(bool mute);
  void startWatching();
  void stopWatching();
  void sourcesChanged();
  void sourceMuteChanged(const std::string& name, bool muted);
  void postEvent(int state, const char* unhandledLog);
  void store();

  Services services_;
  bool mute_ = false;
  bool notifShown_ = false;
  std::vector<std::string> devicesMuted_;
  bool watching_ = false;
  runloop::SourceRef relistTimer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
