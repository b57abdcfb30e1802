/*
 * Remembers the last application handed to switchTo and passes it on synchronously while a
 * listener is set, so a switch before start or after stop calls nobody but still changes
 * current(), which is empty until the first switch.
 */
#pragma once
// A frontmost-application source the test switches by hand (on the main thread).

#include <optional>

#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"

namespace agent_testing {

class FakeForegroundSource : public ForegroundApplicationSource {
 public:
  void start(Listener listener) override { listener_ = std::move(listener); }
  void stop() override { listener_ = nullptr; }
  std::optional<ForegroundApplication> current() override { return current_; }

  void switchTo(const ForegroundApplication& application) {
    current_ = application;
    if (listener_) listener_(application);
  }
  bool started() const { return static_cast<bool>(listener_); }

 private:
  Listener listener_;
  std::optional<ForegroundApplication> current_;
};

}  // namespace agent_testing
