#include "Mac/Daemon/app/YMTheatre.h"

#include "Mac/Daemon/app/YMKeysLockStatusMenu.h"

namespace agent {

namespace {
constexpr const char* kFast = kDaemonOsdCommonIdentifier;

YMNotification square(std::string name, std::string style, std::string title,
                      std::optional<std::string> information = std::nullopt) {
  YMNotification n;
  n.name = std::move(name);
  n.kind = "Square";
  n.style = std::move(style);
  n.identifier = kFast;
  n.title = std::move(title);
  n.information = std::move(information);
  return n;
}
}  // namespace

YMTheatre::YMTheatre(OnScreenNotices& notices, YMKeysLockStatusMenu& menu,
                     std::function<std::string(const std::string&)> localized)
    : notices_(notices), menu_(menu), localized_(std::move(localized)) {
  if (!localized_) localized_ = [](const std::string&) { return std::string(); };
}

const char* YMTheatre::backlightImage(std::uint32_t level) {
  struct Range {
    std::uint32_t from, to;
    const char* image;
  };
  static constexpr Range kImages[] = {{0, 24, "Square_BacklightLvl0"},    {25, 49, "Square_BacklightLvl25"},
                                      {50, 74, "Square_BacklightLvl50"},  {75, 99, "Square_BacklightLvl75"},
                                      {100, 100, "Square_BacklightLvl100"}, {101, 101, "Square_BacklightWarn1"},
                                      {102, 102, "Square_BacklightWarn2"}};
  for (const auto& r : kImages)
    if (level >= r.from && level <= r.to) return r.image;
  return nullptr;
}

void YMTheatre::_updateCapsLockOSDWithInformation(bool on, const std::optional<std::string>& information) {
  auto n = square("CapsLock Status", "Square", on ? "Square_CapsLockOn" : "Square_CapsLockOff", information);
  n.duration = 2;
  notices_.postNotificationBypassSuspension(n);
}

void YMTheatre::_updateQuenbyBacklightOSDWithInformation(int level, const std::optional<std::string>& information) {
  std::string status;
  if (information == "1") status = localized_("BACKLIGHT_OVERLAY_LOW_BATTERY");
  if (information == "3") status = localized_("BACKLIGHT_OVERLAY_BRIGHT_ENVIORNMENT");
  auto n = square(localized_("BACKLIGHT_OVERLAY_TITLE"), "Quenby Square", "BacklighLevel_" + std::to_string(level),
                  status);
  n.duration = 3;
  notices_.postNotificationBypassSuspension(n);
}

void YMTheatre::postEvent(YMEvent& event) {
  std::lock_guard lock(lock_);
  switch (event.kind) {
    case YMEvent::kKeyboardCapsLock: {
      const bool on = event.value & 1;
      if (event.value & 2) _updateCapsLockOSDWithInformation(on, event.information);
      if (event.value & 4) menu_.setCapsLock(on);
      event.handled = true;
      return;
    }
    case YMEvent::kBatteryWarning: {
      auto name = event.information ? event.information : event.hardwareElementName;
      notices_.postNotificationBypassSuspension(square("Battery Warning", "Square", "Square_BatteryWarning", name));
      event.handled = true;
      return;
    }
    case YMEvent::kQuenbyBatteryWarning: {
      const bool mini = event.information && event.information->find("Tolvane Mini") != std::string::npos;
      auto n = square(mini ? "Tolvane Mini" : "Tolvane", "Quenby Square", "QuenbyBatteryWarning");
      n.duration = 6;
      notices_.postNotificationBypassSuspension(n);
      event.handled = true;
      return;
    }
    case YMEvent::kBacklight: {
      const char* image = backlightImage(event.value);
      if (!image) return;
      auto n = square("Backlight Info", "Square", image);
      n.duration = 2;
      notices_.postNotificationBypassSuspension(n);
      event.handled = true;
      return;
    }
    case YMEvent::kQuenbyBacklight:
      _updateQuenbyBacklightOSDWithInformation(int(std::int8_t(event.value & 0xFF)), event.information);
      event.handled = true;
      return;
    case YMEvent::kFnLock: {
      const bool on = (event.value & 0xFF) != 0;
      auto n = square(localized_(on ? "OVERLAY_TITLE_FUNCTION_KEY_LOCK" : "OVERLAY_TITLE_MEDIA_KEY_LOCK"),
                      "Quenby Square", on ? "Square_FnLockOn" : "Square_FnLockOff");
      n.duration = 3;
      notices_.postNotificationBypassSuspension(n);
      event.handled = true;
      return;
    }
    case YMEvent::kMuteMicrophone: {
      YMNotification n;
      n.kind = "mute";
      n.identifier = kFast;
      n.title = "Square_MuteMicrophoneOff";
      if (event.value & 1) {
        notices_.removeIdenticalNotification(n);
        menu_.setMuteMicrophone(false);
      } else {
        if (event.value & 8) notices_.removeIdenticalNotification(n);
        if (event.value & 2) notices_.postNotificationBypassSuspension(n);
        if (event.value & 4) menu_.setMuteMicrophone(true);
      }
      event.handled = true;
      return;
    }
    default:
      return;  // not an on-screen event: left unhandled
  }
}

}  // namespace agent
