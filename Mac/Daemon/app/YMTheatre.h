#pragma once
// The on-screen display dispatcher: lock, battery, backlight, Fn-lock and microphone
// events of the device tasks become square notices of the on-screen notice centre and,
// for caps lock and the microphone, panel items. An event it acted on is marked handled.
// postEvent may be called from any thread; events are taken one at a time.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "Mac/Daemon/notices/NoticeTitles.h"
#include "Mac/Daemon/notices/OnScreenNotices.h"
#include "Mac/Daemon/notices/YMEvent.h"
#include "Mac/Daemon/notices/YMNotification.h"

namespace agent {

class YMKeysLockStatusMenu;

class YMTheatre {
 public:
  // `localized` looks a text up in the agent's strings (empty when it has none).
  YMTheatre(OnScreenNotices& notices, YMKeysLockStatusMenu& menu, std::function<std::string(const std::string&)> localized);

  void postEvent(YMEvent& event);
  void sessionDidResignActive() {}
  void applicationWillTerminate() {}

  static const char* backlightImage(std::uint32_t level);

 private:
  void _updateCapsLockOSDWithInformation(bool on, const std::optional<std::string>& information);
  void _updateQuenbyBacklightOSDWithInformation(int level, const std::optional<std::string>& information);

  OnScreenNotices& notices_;
  YMKeysLockStatusMenu& menu_;
  std::function<std::string(const std::string&)> localized_;
  std::mutex lock_;
};

}  // namespace agent
