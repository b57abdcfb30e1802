#pragma once
// User notices: a title, a text, an action button, another button, further named actions
// and the sender's own user info, shown by the desktop's notification service; a click on
// the notice, on its action button or on a further action comes back to every observer,
// each of which looks at the user info to see whether the notice is its own.
//
// Implementations: FreedesktopNotifications (org.freedesktop.Notifications on the session
// bus) and RecordingNotifications (tests).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

namespace desktop {

struct UserNotice {
  std::string title;
  std::string informativeText;
  std::string actionButtonTitle;  // empty: no action button
  std::string otherButtonTitle;
  bool urgent = false;            // shown as an alert (critical urgency)
  // Further actions: identifier and title, in the order they are offered.
  std::vector<std::pair<std::string, std::string>> additionalActions;
  plist::Dictionary userInfo;
};

// How a notice was activated: its content, its action button, or one of its further
// actions (whose identifier comes with it).
enum ActivationType : int {
  kActivationContentsClicked = 1,
  kActivationActionButtonClicked = 2,
  kActivationAdditionalActionClicked = 4,
};

class UserNotifications {
 public:
  // `actionIdentifier` is the further action's identifier, empty for the other types.
  using ActivationHandler =
      std::function<void(const UserNotice& notice, int activationType, const std::string& actionIdentifier)>;
  using HandlerId = int;

  virtual ~UserNotifications() = default;

  // Shows the notice; its id, or 0 when it could not be shown.
  virtual std::uint32_t deliver(const UserNotice& notice) = 0;
  // Withdraws a delivered notice.
  virtual void remove(std::uint32_t id) = 0;
  // The notices shown and not withdrawn or closed, in the order they were delivered.
  virtual std::vector<std::pair<std::uint32_t, UserNotice>> delivered() const = 0;
  // Clicks are handed to every handler added, in the order they were added, on the thread
  // the implementation names.
  HandlerId addActivationHandler(ActivationHandler handler) {
    handlers_.emplace_back(++lastHandlerId_, std::move(handler));
    return lastHandlerId_;
  }
  void removeActivationHandler(HandlerId id) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
      if (it->first == id) {
        handlers_.erase(it);
        return;
      }
  }

 protected:
  void activated(const UserNotice& notice, int activationType, const std::string& actionIdentifier = {}) {
    // A copy: a handler may add or remove handlers.
    const auto handlers = handlers_;
    for (const auto& entry : handlers) entry.second(notice, activationType, actionIdentifier);
  }

 private:
  std::vector<std::pair<HandlerId, ActivationHandler>> handlers_;
  HandlerId lastHandlerId_ = 0;
};

}  // namespace desktop
