#pragma once
// A SystemPower for tests: the test delivers the messages and reads the
// acknowledgements. Messages are delivered on the calling thread.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/power/SystemPower.h"

namespace power {

class FakeSystemPower : public SystemPower {
 public:
  bool registerForSystemPower(Callback callback) override {
    std::lock_guard lock(mutex_);
    if (failRegistration_) return false;
    callback_ = std::move(callback);
    return true;
  }
  void allowPowerChange(uint64_t argument) override {
    {
      std::lock_guard lock(mutex_);
      acknowledged_.push_back(argument);
    }
    changed_.notify_all();
  }
  void deregisterForSystemPower() override {
    {
      std::lock_guard lock(mutex_);
      callback_ = {};
      ++deregistrations_;
      deregisteredOn_ = std::this_thread::get_id();
    }
    changed_.notify_all();
  }
  bool registered() const override {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(callback_);
  }

  // Test side.
  void failRegistration(bool fail) {
    std::lock_guard lock(mutex_);
    failRegistration_ = fail;
  }
  // Delivers a message; false when nobody is registered.
  bool deliver(Message message, uint64_t argument) {
    Callback cb;
    {
      std::lock_guard lock(mutex_);
      cb = callback_;
    }
    if (!cb) return false;
    cb(message, argument);
    return true;
  }
  std::vector<uint64_t> acknowledged() const {
    std::lock_guard lock(mutex_);
    return acknowledged_;
  }
  size_t acknowledgementCount() const {
    std::lock_guard lock(mutex_);
    return acknowledged_.size();
  }
  // Waits (at most `limit`) until `count` acknowledgements were made.
  bool waitForAcknowledgements(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return acknowledged_.size() >= count; });
  }
  bool waitForDeregistrations(int count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return deregistrations_ >= count; });
  }
  int deregistrations() const {
    std::lock_guard lock(mutex_);
    return deregistrations_;
  }
  // The thread of the last deregistration (the owner's end).
  std::thread::id deregisteredOn() const {
    std::lock_guard lock(mutex_);
    return deregisteredOn_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Callback callback_;
  bool failRegistration_ = false;
  std::vector<uint64_t> acknowledged_;
  int deregistrations_ = 0;
  std::thread::id deregisteredOn_;
};

}  // namespace power
