#pragma once
// The base of the legacy Vextor 2.0 feature tasks: a resumable state machine per feature of
// a legacy device. A run is one call of mainTask() with the current presence answer or
// report, if any; PState says what the task waits for, LState the idle state it returns
// to, State whether it is stopped (0), waiting (1) or to run again at once (2). Requests
// go out through the device (selectors 5 and 6); answers come back as the device hands
// them over. Each task holds its own lock while it runs; all runs are on the main loop.

#include <cstdarg>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "CorvBrivelDriver/layouts/DriverRecords.h"
#include "Platform/plist/Value.h"

class YMLegacyHIDDevice;

class LegacyFeatureTask {
 public:
  enum RunState { kStopped = 0, kWaiting = 1, kRunAgain = 2 };

  LegacyFeatureTask(uint16_t featureId, YMLegacyHIDDevice& device);
  virtual ~LegacyFeatureTask() = default;
  LegacyFeatureTask(const LegacyFeatureTask&) = delete;
  LegacyFeatureTask& operator=(const LegacyFeatureTask&) = delete;

  void onQuery(const driverclient::FeatureQuery* query);
  void onEvent(const driverclient::FeatureReport* event);

  int State() const { return state_; }
  int PState() const { return pstate_; }
  int LState() const { return lstate_; }
  uint16_t FeatureID() const { return featureId_; }
  bool supported() const { return supported_; }
  bool ready() const { return ready_; }

  // The persistent key "<prefix>_%04x_<address without '-'>".
  static std::string persistentKey(const char* prefix, uint32_t productId, const std::string& address);
  std::string persistentKey(const char* prefix) const;

 protected:
  virtual void mainTask() = 0;
  // "0005", "1000", "40a0" ...
  std::string tag() const;
  void trace(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  // Logs the task's "task is stopped" or "device==nil" refusal for an operation; true when
  // the operation may go on.
  bool mayRun(const char* operation) const;

  // The common prologue (state 0 and the query state). True when the feature is present and
  // the task's first request is to be sent now; false when the run ends here.
  bool prologue(int queryState, bool enumerateLog = false);
  // A report of this task's feature is at hand.
  bool reportOfMine() const { return event_ && event_->featureId == featureId_; }
  bool isResponse(uint8_t function) const {
    return reportOfMine() && event_->kind == driverclient::kVxrResponse && event_->function == function;
  }
  void send(uint8_t function, std::initializer_list<uint8_t> payload = {});
  void waitIn(int pstate) {
    pstate_ = pstate;
    state_ = kWaiting;
  }
  void idleIn(int pstate) {
    pstate_ = lstate_ = pstate;
    state_ = kWaiting;
  }
  void stop() { state_ = kStopped; }
  void forgetCurrent() {
    event_ = nullptr;
    query_ = nullptr;
  }
  // Runs mainTask() under the lock with nothing at hand (the setters' way in).
  void runNow();

  std::optional<plist::Value> stored(const char* prefix) const;
  void store(const char* prefix, std::optional<plist::Value> value) const;

  YMLegacyHIDDevice& device_;
  const driverclient::FeatureReport* event_ = nullptr;
  const driverclient::FeatureQuery* query_ = nullptr;
  int pstate_ = 0;
  int lstate_ = 0;
  int state_ = -1;
  bool supported_ = false;
  bool ready_ = false;
  mutable std::recursive_mutex lock_;

 private:
  const uint16_t featureId_;
};

// The task of a feature id, or null for an id no task serves.
std::unique_ptr<LegacyFeatureTask> createLegacyFeatureTask(uint16_t featureId, YMLegacyHIDDevice& device);
