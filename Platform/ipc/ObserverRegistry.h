#pragma once
// The observers of one notification center, by name, and their delivery onto each
// observer's run loop. Thread-safe.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "Platform/ipc/NotificationCenter.h"

namespace ipc {

class ObserverRegistry {
 public:
  struct Added {
    ObserverId id;
    bool firstForName;  // no other observer had this name
  };

  Added add(const std::string& name, runloop::RunLoop& loop, NotificationCenter::Handler handler);

  // Ends an observation. Returns its name when that was the name's last observer.
  std::optional<std::string> remove(ObserverId id);

  // Queues the notification on the loop of every observer of its name.
  void deliver(const Notification& notification);

  bool observes(const std::string& name) const;

 private:
  struct Observer;

  mutable std::mutex mutex_;
  std::multimap<std::string, std::shared_ptr<Observer>> byName_;
  std::unordered_map<ObserverId, std::shared_ptr<Observer>> byId_;
  ObserverId nextId_ = 1;
};

}  // namespace ipc
