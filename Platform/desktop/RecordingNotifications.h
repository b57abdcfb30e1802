#pragma once
// UserNotifications for tests: keeps what was delivered; the test clicks.

#include <algorithm>

#include "Platform/desktop/UserNotifications.h"

namespace desktop {

class RecordingNotifications : public UserNotifications {
 public:
  std::uint32_t deliver(const UserNotice& notice) override {
    shown_.emplace_back(++lastId_, notice);
    ++deliveries_;
    return lastId_;
  }
  void remove(std::uint32_t id) override {
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(), [id](const auto& e) { return e.first == id; }),
                 shown_.end());
  }
  std::vector<std::pair<std::uint32_t, UserNotice>> delivered() const override { return shown_; }

  // Test side.
  void click(std::uint32_t id, int activationType, const std::string& actionIdentifier = {}) {
    for (const auto& [shownId, notice] : shown_)
      if (shownId == id) {
        const UserNotice copy = notice;
        return activated(copy, activationType, actionIdentifier);
      }
  }
  int deliveries() const { return deliveries_; }

 private:
  std::vector<std::pair<std::uint32_t, UserNotice>> shown_;
  std::uint32_t lastId_ = 0;
  int deliveries_ = 0;
};

}  // namespace desktop
