/*
 * Keeps each observer in two indexes, by name for delivery and by id for removal, both guarded by
 * one mutex. Delivery copies the matching observers out under the lock and queues a task on each
 * one's loop after releasing it. Every task shares ownership of its observer and tests the active
 * flag that removal clears, so a notification still queued when its observation ends is dropped.
 */
#include "Platform/ipc/ObserverRegistry.h"

#include <atomic>
#include <vector>

namespace ipc {

struct ObserverRegistry::Observer {
  ObserverId id;
  std::string name;
  runloop::RunLoop* loop;
  NotificationCenter::Handler handler;
  std::atomic<bool> active{true};
};

ObserverRegistry::Added ObserverRegistry::add(const std::string& name, runloop::RunLoop& loop,
                                              NotificationCenter::Handler handler) {
  std::lock_guard lock(mutex_);
  auto observer = std::make_shared<Observer>();
  observer->id = nextId_++;
  observer->name = name;
  observer->loop = &loop;
  observer->handler = std::move(handler);
  // Asked before the insertion, since the new entry would itself be found.
  bool first = byName_.find(name) == byName_.end();
  byName_.emplace(name, observer);
  byId_.emplace(observer->id, observer);
  return {observer->id, first};
}

std::optional<std::string> ObserverRegistry::remove(ObserverId id) {
  std::lock_guard lock(mutex_);
  auto found = byId_.find(id);
  if (found == byId_.end()) return std::nullopt;
  // Keeps the observer alive past both erasures; its name is still read below.
  auto observer = std::move(found->second);
  byId_.erase(found);
  observer->active = false;
  auto [begin, end] = byName_.equal_range(observer->name);
  for (auto it = begin; it != end; ++it) {
    // Observers may share a name, so the entry is matched by pointer.
    if (it->second == observer) {
      byName_.erase(it);
      break;
    }
  }
  if (byName_.find(observer->name) != byName_.end()) return std::nullopt;
  return observer->name;
}

void ObserverRegistry::deliver(const Notification& notification) {
  std::vector<std::shared_ptr<Observer>> targets;
  {
    std::lock_guard lock(mutex_);
    auto [begin, end] = byName_.equal_range(notification.name);
    for (auto it = begin; it != end; ++it) targets.push_back(it->second);
  }
  if (targets.empty()) return;
  // One copy serves all loops, as the caller's notification may be gone when they run.
  auto shared = std::make_shared<const Notification>(notification);
  for (auto& observer : targets) {
    observer->loop->perform([observer, shared] {
      if (observer->active.load(std::memory_order_acquire)) observer->handler(*shared);
    });
  }
}

bool ObserverRegistry::observes(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return byName_.find(name) != byName_.end();
}

}  // namespace ipc
