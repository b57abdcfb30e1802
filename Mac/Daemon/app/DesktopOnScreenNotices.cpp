/*
 * Shows the agent's notices as desktop notifications and takes them down after their duration.
 * Each is keyed by kind and identifier: posting withdraws what stands under the key, delivers the
 * new notice and starts its timer. Replacement, expiry and removal all go through withdraw().
 */
#include "Mac/Daemon/app/DesktopOnScreenNotices.h"

#include <chrono>
#include <string_view>

namespace agent {

namespace {

// Pictures of the on-screen notices and what they say.
struct PictureText {
  std::string_view picture;
  const char* title;
  const char* text;  // nullptr: the notice's own information
};
constexpr PictureText kPictures[] = {
    {"Square_BatteryWarning", "Battery low", nullptr},
    {"QuenbyBatteryWarning", "Battery low", nullptr},
    {"Square_CapsLockOn", "Caps Lock on", nullptr},
    {"Square_CapsLockOff", "Caps Lock off", nullptr},
    {"Square_FnLockOn", "Function keys locked", nullptr},
    {"Square_FnLockOff", "Media keys locked", nullptr},
    {"Square_MuteMicrophoneOff", "Microphones muted", nullptr},
    {"Square_BacklightLvl0", "Backlight", "Off"},
    {"Square_BacklightLvl25", "Backlight", "25%"},
    {"Square_BacklightLvl50", "Backlight", "50%"},
    {"Square_BacklightLvl75", "Backlight", "75%"},
    {"Square_BacklightLvl100", "Backlight", "100%"},
    {"Square_BacklightWarn1", "Backlight", "Off to save battery"},
    {"Square_BacklightWarn2", "Backlight", "Off in bright surroundings"},
};

}  // namespace

DesktopOnScreenNotices::DesktopOnScreenNotices(desktop::UserNotifications& notifications, runloop::RunLoop& loop)
    : notifications_(notifications), loop_(loop) {}

DesktopOnScreenNotices::~DesktopOnScreenNotices() {
  // The timers' callbacks hold this object's address, so none may fire once it is gone.
  for (auto& [key, shown] : shown_)
    if (shown.expiry) shown.expiry->cancel();
}

desktop::UserNotice DesktopOnScreenNotices::userNoticeFor(const YMNotification& notice) {
  desktop::UserNotice out;
  out.title = !notice.name.empty() ? notice.name : notice.title;
  if (notice.information) out.informativeText = *notice.information;
  for (const PictureText& entry : kPictures) {
    if (entry.picture != notice.title) continue;
    out.title = entry.title;
    // "Square_BacklightLvl25" gives "Backlight" and "25%"; "Square_CapsLockOn" has no text here
    // and keeps the notice's information.
    if (entry.text) out.informativeText = entry.text;
    break;
  }
  // A picture named after a backlight level ("BacklighLevel_<n>"): the notice's name, else
  // "Backlight"; its status, else the level.
  constexpr std::string_view kLevel = "BacklighLevel_";
  if (notice.title.rfind(kLevel, 0) == 0) {
    out.title = notice.name.empty() ? "Backlight" : notice.name;
    // "BacklighLevel_3" without name or information gives "Backlight" and "Level 3".
    if (out.informativeText.empty()) out.informativeText = "Level " + notice.title.substr(kLevel.size());
  }
  return out;
}

void DesktopOnScreenNotices::postNotificationBypassSuspension(const YMNotification& notice) {
  const Key key{notice.kind, notice.identifier.value_or("")};
  // Must come before the new entry: the old timer knows only the key and would otherwise withdraw
  // the new notice early.
  withdraw(key);
  Shown shown;
  shown.title = notice.title;
  shown.id = notifications_.deliver(userNoticeFor(notice));
  // An id of 0 leaves nothing to track, so no timer is started; the earlier notice is gone all the
  // same.
  if (shown.id == 0) return;
  const auto duration = std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(notice.duration));
  shown.expiry = loop_.addTimer(duration, [this, key] { withdraw(key); });
  shown_[key] = std::move(shown);
}

void DesktopOnScreenNotices::removeIdenticalNotification(const YMNotification& notice) {
  const Key key{notice.kind, notice.identifier.value_or("")};
  auto it = shown_.find(key);
  // Another picture may have taken over the key since, and that one stays.
  if (it != shown_.end() && it->second.title == notice.title) withdraw(key);
}

void DesktopOnScreenNotices::withdraw(const Key& key) {
  auto it = shown_.find(key);
  if (it == shown_.end()) return;
  // Moved out and erased before the cancel, since this may be running inside that very timer's
  // callback, which owns key; key is not used afterwards.
  Shown shown = std::move(it->second);
  shown_.erase(it);
  if (shown.expiry) shown.expiry->cancel();
  notifications_.remove(shown.id);
}

}  // namespace agent
