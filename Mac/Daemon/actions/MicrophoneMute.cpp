/*
 * Mutes the inputs, remembers which ones it changed and later undoes just those. toggle() sets the
 * state, changes the sources and starts or stops the audio subscription, whose events are passed
 * to the main loop and there either mute a newcomer or end the mute. These paths share mute_ and
 * devicesMuted_, which store() writes to the settings. Unmuting reads the list, so the list may be
 * cleared only afterwards.
 */
#include "Mac/Daemon/actions/MicrophoneMute.h"

#include <algorithm>
#include <chrono>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Platform/audio/PulseAudioSystem.h"

namespace {

constexpr const char* kTag = "MuteAction";
constexpr auto kRelistDelay = std::chrono::milliseconds(250);
// The number the notices carry for the class that posted them.
constexpr int kPostingClass = 241;

bool contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

MicrophoneMute::MicrophoneMute(Services services) : services_(std::move(services)) {}

// Clears the flag first, so that a callback still queued on the main loop finds it false or gone
// and does not touch the destroyed object.
MicrophoneMute::~MicrophoneMute() {
  *alive_ = false;
  stopWatching();
}

void MicrophoneMute::store() {
  // Without an update function the state lives in memory only.
  if (!services_.updateGlobalSettings) return;
  plist::Array names;
  for (const std::string& name : devicesMuted_) names.push_back(name);
  plist::Dictionary settings;
  settings.set(kMutedSetting, mute_);
  settings.set(kMutedSourcesSetting, plist::Value(std::move(names)));
  services_.updateGlobalSettings(settings);
}

void MicrophoneMute::setMute(bool mute) {
  mute_ = mute;
  store();
}

void MicrophoneMute::postEvent(int state, const char* unhandledLog) {
  // A missing handler and one that returns false are both just logged; the mute itself does not
  // depend on a display.
  if (!services_.postOnScreenEvent || !services_.postOnScreenEvent(state)) corv::trace(kTag, 0, "%s", unhandledLog);
}

void MicrophoneMute::toggle(bool deviceNoticeEnabled) {
  const bool newState = !mute_;
  setMute(newState);  // first, so the watchers take the agent's own changes as such
  const bool notice = newState && deviceNoticeEnabled;
  // Muting gives 6 with the device notice enabled and 4 without it. Unmuting gives 1 whatever the
  // setting, because notice also requires newState.
  const int state = newState ? (notice ? kMutedWithNotice : kMutedQuietly) : kUnmuted;
  setNotifShown(notice);
  setAllInputDevices(newState);
  postEvent(state, "[sendOsdEvent] -- mute overlay not handled!\n");
  // The unmute above needed the list, so it is emptied only now, and the second store() saves the
  // empty list beside the false flag.
  if (!newState) {
    stopWatching();
    devicesMuted_.clear();
    store();
  }
}

int MicrophoneMute::setAllInputDevices(bool mute) {
  const auto sources = services_.audio->sources();
  if (!sources) {
    corv::trace(kTag, 0, "MuteAction: muteAllInputDevices system fail! %d", -1);
    return 0;
  }
  // Counts listed inputs found muted plus inputs changed by this call. With three inputs, one of
  // them muted by the user, a first mute returns 2 and lists two names.
  int count = 0;
  bool anyInput = false;
  for (const audio::AudioSource& source : *sources) {
    if (source.monitor) continue;
    anyInput = true;
    const bool ours = contains(devicesMuted_, source.name);
    if (mute) {
      if (source.muted) {
        count += ours ? 1 : 0;  // muted by the user before: not ours to unmute later
        continue;
      }
    } else if (!ours) {
      continue;
    }
    if (!services_.audio->setSourceMute(source.name, mute)) {
      corv::trace(kTag, 0, "MuteAction: SetMuteOnInputAudioDevice Failed! %d", -1);
      continue;
    }
    ++count;
    // Listed only after the audio system accepted the change, and only once, since a later pass
    // may mute a listed input again. Unmuting does not shorten the list; that is left to the
    // callers.
    if (mute && !ours) devicesMuted_.push_back(source.name);
  }
  if (!anyInput) corv::trace(kTag, 1, "MuteAction: muteAllInputDevices No devices! %d", 0);
  if (mute) {
    store();
    startWatching();
  }
  return count;
}

void MicrophoneMute::unmute() { setAllInputDevices(false); }

void MicrophoneMute::startWatching() {
  // Each muting pass calls this, including the delayed one for new inputs, so the guard prevents a
  // second subscription.
  if (watching_) return;
  if (!services_.mainLoop) {
    corv::trace(kTag, 0, "MuteAction: no main loop, the microphones are not watched");
    return;
  }
  watching_ = true;
  // The flag is tested inside the function run by the main loop, not when the event arrives,
  // because the object may be destroyed in between.
  std::weak_ptr<bool> alive = alive_;
  runloop::RunLoop* loop = services_.mainLoop;
  audio::AudioSystem::Events events;
  events.sourcesChanged = [this, alive, loop] {
    loop->perform([this, alive] {
      if (auto a = alive.lock(); a && *a) sourcesChanged();
    });
  };
  // The name is copied into the posted function, as the reference may no longer be valid when the
  // loop runs it.
  events.sourceMuteChanged = [this, alive, loop](const std::string& name, bool muted) {
    loop->perform([this, alive, name, muted] {
      if (auto a = alive.lock(); a && *a) sourceMuteChanged(name, muted);
    });
  };
  services_.audio->subscribe(std::move(events));
}

void MicrophoneMute::stopWatching() {
  if (relistTimer_) relistTimer_->cancel();
  relistTimer_.reset();
  if (!watching_) return;
  watching_ = false;
  services_.audio->unsubscribe();
}

void MicrophoneMute::sourcesChanged() {
  if (!watching_ || !mute_) return;
  // Each change restarts the wait, so a burst of changes leads to one pass, 250 ms after the last.
  if (relistTimer_) relistTimer_->cancel();
  std::weak_ptr<bool> alive = alive_;
  relistTimer_ = services_.mainLoop->addTimer(kRelistDelay, [this, alive] {
    if (auto a = alive.lock(); !a || !*a) return;
    relistTimer_.reset();
    // setMute() can clear mute_ without cancelling this timer, so the state is tested again.
    if (mute_) setAllInputDevices(true);  // an input that appeared is muted too
  });
}

void MicrophoneMute::sourceMuteChanged(const std::string& name, bool muted) {
  // Events caused by toggle() unmuting stop here, because mute_ is already false by then.
  if (muted || !mute_ || !watching_ || !contains(devicesMuted_, name)) return;
  corv::trace(kTag, 1, "MuteAction: a microphone was unmuted outside the agent");
  // The state is cleared and the subscription ended before unmute(), so the changes made below are
  // not taken for another outside unmute.
  setMute(false);
  setNotifShown(false);
  stopWatching();
  unmute();
  devicesMuted_.clear();
  store();
  postEvent(kUnmuted, "[sendOsdEvent] -- mute overlay not handled!\n");
  showNotification();
}

void MicrophoneMute::verifyandUnmute() {
  const plist::Dictionary settings = services_.globalSettings ? services_.globalSettings() : plist::Dictionary();
  if (!settings.getBool(kMutedSetting)) {
    corv::trace(kTag, 2, "MuteAction: Corvane did not mute microphones");
    return;
  }
  corv::trace(kTag, 2, "MuteAction: Corvane had muted microphones");
  // setAllInputDevices(false) touches only names in devicesMuted_, so the saved names must be
  // loaded before unmute(). Entries that are not strings are skipped.
  devicesMuted_.clear();
  if (const plist::Array* names = settings.getArray(kMutedSourcesSetting)) {
    for (const plist::Value& name : *names)
      if (const std::string* text = name.asString()) devicesMuted_.push_back(*text);
  } else if (const auto sources = services_.audio->sources()) {
    // Stored by a version that kept no list: every input, as that version muted them all.
    for (const audio::AudioSource& source : *sources)
      if (!source.monitor) devicesMuted_.push_back(source.name);
  }
  setMute(false);
  unmute();
  devicesMuted_.clear();
  store();
}

void MicrophoneMute::showMuteMicrophoneNotif(bool show) {
  postEvent(show ? kShowNotice : kHideNotice, "[sendOsdEvent] -- Mute Microphone notiff disable not handled!\n");
  setNotifShown(show);
}

void MicrophoneMute::showNotification() {
  if (!services_.notifications) {
    corv::trace(kTag, 1, "MuteAction: no notification service for \"Microphone mute disabled\"");
    return;
  }
  for (const auto& [id, notice] : services_.notifications->delivered()) {
    // Both strings must match for an earlier notice to count. They are the same keys set on the
    // new notice below, so change them together.
    if (notice.userInfo.getString("NotificationSender") == kNotificationSender &&
        notice.userInfo.getString("NotificationName") == kNotificationKind) {
      corv::trace(kTag, 2, "MuteAction: the microphone notice is still shown");
      return;
    }
  }
  desktop::UserNotice notice;
  notice.title = "Microphone mute disabled";
  notice.informativeText = "Tap the mute key to sync with the software";
  notice.userInfo.set("NotificationSender", kNotificationSender);
  notice.userInfo.set("YMApplicationDelegate", kPostingClass);
  notice.userInfo.set("NotificationName", kNotificationKind);
  services_.notifications->deliver(notice);
}


MicrophoneMute::Services MicrophoneMute::soundServices(runloop::RunLoop& mainLoop) {
  // One instance serves every Services made here; being static, it stays valid behind the raw
  // pointer after this function returns.
  static audio::PulseAudioSystem soundServer;
  Services services;
  services.audio = &soundServer;
  services.mainLoop = &mainLoop;
  return services;
}

MicrophoneMute::Services MicrophoneMute::agentServices(runloop::RunLoop& mainLoop, QBSettingsManager& store) {
  Services services = soundServices(mainLoop);
  services.globalSettings = [&store] { return store.accessGlobalSettings(); };
  services.updateGlobalSettings = [&store](const plist::Dictionary& settings) { store.updateGlobalSettings(settings); };
  return services;
}
