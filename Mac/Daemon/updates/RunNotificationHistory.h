#pragma once
// A notice history kept in memory: the times the user was told about each pending update
// during this run of the agent.

#include <map>

#include "Mac/Daemon/updates/QBNotificationHistory.h"

class RunNotificationHistory : public QBNotificationHistory {
 public:
  std::optional<Time> getLastUpdateNotification(const std::string& key) override {
    auto found = times.find(key);
    return found == times.end() ? std::nullopt : std::optional<Time>(found->second);
  }
  void saveUpdateNotificationTime(const std::string& key) override { times[key] = std::chrono::system_clock::now(); }

  std::map<std::string, Time> times;
};
