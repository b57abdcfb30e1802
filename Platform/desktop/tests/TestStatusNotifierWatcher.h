#pragma once
// A panel's org.kde.StatusNotifierWatcher for tests, served on a connection of the test's
// own: it records the items registered with it (sender and object path), and answers each
// registration at once or, as a panel that hangs, never (the calls are held unanswered).

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/desktop/tests/ConnectionOnLoop.h"
#include "testing/Patience.h"

namespace desktop::testing {

// The panel's watcher: the object paths registered with it, by their sender.
class TestStatusNotifierWatcher {
 public:
  enum class Answers { kAtOnce, kNever };
  explicit TestStatusNotifierWatcher(ConnectionOnLoop& bus, Answers answers = Answers::kAtOnce) : bus_(bus) {
    bus_.onLoop([&] {
      bus_.connection->requestName("org.kde.StatusNotifierWatcher");
      object_ = sdbus::createObject(*bus_.connection, "/StatusNotifierWatcher");
      object_->registerMethod("org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem", "s", "",
                              [this, answers](sdbus::MethodCall call) {
                                std::string path;
                                call >> path;
                                {
                                  std::lock_guard lock(mutex_);
                                  registered_.push_back(call.getSender() + path);
                                }
                                changed_.notify_all();
                                if (answers == Answers::kNever)
                                  held_.push_back(std::move(call));
                                else
                                  call.createReply().send();
                              });
      object_->finishRegistration();
      bus_.driver->rearm();
    });
  }
  ~TestStatusNotifierWatcher() {
    bus_.onLoop([&] {
      held_.clear();
      object_.reset();
    });
  }
  // Waits (generously) for `count` registrations; what came.
  std::vector<std::string> registered(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, corv::testing::patience(), [&] { return registered_.size() >= count; });
    return registered_;
  }

 private:
  ConnectionOnLoop& bus_;
  std::unique_ptr<sdbus::IObject> object_;
  std::vector<sdbus::MethodCall> held_;  // on the loop only
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> registered_;
};

}  // namespace desktop::testing
