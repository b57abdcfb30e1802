#pragma once
// When the user was last told about a pending update, by key (section "Firmware Update
// Requests" of the agent's notice history).

#include <chrono>
#include <optional>
#include <string>

class QBNotificationHistory {
 public:
  using Time = std::chrono::system_clock::time_point;
  virtual ~QBNotificationHistory() = default;
  virtual std::optional<Time> getLastUpdateNotification(const std::string& key) = 0;
  virtual void saveUpdateNotificationTime(const std::string& key) = 0;
};
