#pragma once
// A SystemPower for tests: the test delivers the messages and reads the
// acknowledgements. Messages are delivered on the calling thread.

#include <mutex>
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
    std::lock_guard lock(mutex_);
    acknowledged_.push_back(argument);
  }
  void deregisterForSystemPower() override {
    std::lock_guard lock(mutex_);
    callback_ = {};
    ++deregistrations_;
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
  int deregistrations() const {
    std::lock_guard lock(mutex_);
    return deregistrations_;
  }

 private:
  mutable std::mutex mutex_;
  Callback callback_;
  bool failRegistration_ = false;
  std::vector<uint64_t> acknowledged_;
  int deregistrations_ = 0;
};

}  // namespace power
