#pragma once
// The window a page handed down to a popup, as the popup keeps it: the window while it is
// up, and none from the moment it begins to go (or when none was handed down, or the window
// tells no liveness), so that what runs late finds no window, as it would once the window
// has closed. Copied into deferred steps, it answers as of the turn it is asked on.
//
// May call: the window's liveness (AssignmentWindow). Main thread.

#include <memory>

#include "Mac/PreferencePane/Assignment/AssignmentWindow.h"

namespace prefpane {

class AssignmentWindowHandle {
 public:
  AssignmentWindowHandle() = default;
  // Null: no window.
  explicit AssignmentWindowHandle(AssignmentWindow* window)
      : window_(window), up_(window ? window->liveness() : std::weak_ptr<const bool>()) {}

  // The window while it is up, else null.
  AssignmentWindow* get() const {
    const std::shared_ptr<const bool> up = up_.lock();
    return up && *up ? window_ : nullptr;
  }

 private:
  AssignmentWindow* window_ = nullptr;
  std::weak_ptr<const bool> up_;
};

}  // namespace prefpane
