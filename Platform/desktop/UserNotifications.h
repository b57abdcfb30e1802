#pragma once
// User notices: a title, a text, an action button, another button and the sender's own
// user info, shown by the desktop's notification service; a click on the notice or on its
// action button comes back to the sender.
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
  plist::Dictionary userInfo;
};

// How a notice was activated: its content, or its action button.
enum ActivationType : int { kActivationContentsClicked = 1, kActivationActionButtonClicked = 2 };

class UserNotifications {
 public:
  using ActivationHandler = std::function<void(const UserNotice& notice, int activationType)>;

  virtual ~UserNotifications() = default;

  // Shows the notice; its id, or 0 when it could not be shown.
  virtual std::uint32_t deliver(const UserNotice& notice) = 0;
  // Withdraws a delivered notice.
  virtual void remove(std::uint32_t id) = 0;
  // The notices shown and not withdrawn or closed, in the order they were delivered.
  virtual std::vector<std::pair<std::uint32_t, UserNotice>> delivered() const = 0;
  // Clicks are handed to `handler`, on the thread the implementation names.
  virtual void setActivationHandler(ActivationHandler handler) = 0;
};

}  // namespace desktop
