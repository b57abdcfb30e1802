#pragma once
// The named HID tasks of legacy devices: the caps-lock notice (with the caps-lock state all
// legacy devices share), the dictation double tap, the low-battery notice (scheduled by the
// battery timer queue all legacy devices share) and the battery of the legacy solar
// keyboard. Unlike the feature tasks they react to driver events, control events and
// timers. Main loop only; each task holds its own lock while it runs.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Common/DeviceInfo/QBBatteryState.h"
#include "Mac/Daemon/devices/legacy/YMHIDDevice.h"
#include "Mac/Daemon/devices/legacy/LegacyControlTable.h"
#include "Platform/runloop/RunLoop.h"

class YMLegacyHIDDevice;
struct LegacyContext;

inline constexpr const char* kHidTaskBatteryLegacyKeyboardA = "battery_legacykeyboarda";
inline constexpr const char* kHidTaskOsdCapsLock = "osd_capslock";
inline constexpr const char* kHidTaskOsdBatteryWarning = "osd_warning";
inline constexpr const char* kHidTaskLaunchDictation = "ctrl_task_0081";

class LegacyHIDTask {
 public:
  explicit LegacyHIDTask(YMLegacyHIDDevice& device) : device_(device) {}
  virtual ~LegacyHIDTask() = default;
  LegacyHIDTask(const LegacyHIDTask&) = delete;
  LegacyHIDTask& operator=(const LegacyHIDTask&) = delete;
  // onUpdate: with the device.
  virtual void onUpdate() = 0;
  int PState() const { return pstate_; }
  int State() const { return state_; }

 protected:
  YMLegacyHIDDevice& device_;
  int pstate_ = 0;
  int lstate_ = 0;
  int state_ = -1;
  std::recursive_mutex lock_;
};

// The task of a name, or null for a name no task has.
std::unique_ptr<LegacyHIDTask> createLegacyHIDTask(const std::string& name, YMLegacyHIDDevice& device);

// ---- caps lock ----

class QBHIDGlobalCapsLockStates {
 public:
  explicit QBHIDGlobalCapsLockStates(const LegacyContext& context) : context_(context) {}
  // A device's caps-lock value in, the value adjusted to the other devices out.
  uint32_t matchStates(uint32_t value);
  void sendOsdEventEventValue(YMLegacyHIDDevice* device, uint32_t value);
  void reset();
  uint32_t states() const { return states_; }
  void setStates(uint32_t states) { states_ = states; }
  // Caps lock on at any legacy keyboard, as its caps-lock task last learnt from the driver.
  bool legacyCapsLockOn() const;

 private:
  const LegacyContext& context_;
  std::mutex lock_;
  uint32_t states_ = 0;
};

class LegacyCapsLockTask final : public QBHIDTaskOsdCapsLock, public LegacyHIDTask {
 public:
  enum Update { kNothing = 0, kSettingChanged = 1, kDriverEvent = 2, kNotSynchronised = 3, kSynchronising = 4 };
  explicit LegacyCapsLockTask(YMLegacyHIDDevice& device) : LegacyHIDTask(device) {}

  void onUpdate() override;
  void onDriverEventEnable(YMHIDDevice& device, bool enable) override;
  void setEnableCapsLockOsd(bool enable) override;
  void setEnableCapsLockMenuBar(bool enable) override;
  void onReset();
  bool stateCapsLock() const { return stateCapsLock_; }
  bool capsLockOsdEnabled() const { return enableCapsLockOsd_; }
  bool capsLockMenuBarEnabled() const { return enableCapsLockMenuBar_; }
  int updateRequired() const { return updateRequired_; }
  static void onGlobalReset(QBHIDGlobalCapsLockStates& states) { states.reset(); }

 private:
  void internalUpdate();
  uint32_t localEventValue();

  int updateRequired_ = kNotSynchronised;
  bool newState_ = false;
  bool stateCapsLock_ = false;
  bool stateOfOSD_ = false;
  bool enableCapsLockOsd_ = false;
  bool enableCapsLockMenuBar_ = false;
};

// ---- dictation ----

struct QBSequenceEntry {
  uint64_t mTimestamp = 0;  // nanoseconds
  int32_t mStatus = 0;      // 1 pressed, 0 released
};

class QBHIDTaskLaunchDictation final : public QBHIDTask, public QBHIDCtrlTask, public LegacyHIDTask {
 public:
  static constexpr int64_t kCutOffMilliseconds = 500;
  static constexpr uint64_t kSegmentLimitNanoseconds = 251'000'000;

  explicit QBHIDTaskLaunchDictation(YMLegacyHIDDevice& device) : LegacyHIDTask(device) {}
  ~QBHIDTaskLaunchDictation() override;
  void onUpdate() override;
  void onUpdate(LegacyHIDDevice& device) override;
  const std::vector<QBSequenceEntry>& sequence() const { return sequence_; }
  bool cutOffPending() const { return cutOffTimer_ && cutOffTimer_->active(); }

 private:
  void run();
  void doubleTapFilter();

  std::vector<QBSequenceEntry> sequence_;
  runloop::SourceRef cutOffTimer_;
};

// ---- battery notice ----

struct QBHIDTimer {
  int32_t _pid = 0;
  int32_t _lid = 0;
  int32_t _duration = 0;  // in the queue: seconds after the previous entry's expiry
  int32_t _period = 0;    // 0: one-shot
  bool operator==(const QBHIDTimer&) const = default;
};

class QBHIDGlobalBatteryStates {
 public:
  explicit QBHIDGlobalBatteryStates(const LegacyContext& context) : context_(context) {}
  ~QBHIDGlobalBatteryStates();

  void setTimer(int32_t pid, int32_t lid, int32_t duration, int32_t period);
  void cancelTimer(int32_t pid, int32_t lid);
  bool isTimerQueued(int32_t pid, int32_t lid) const;
  uint32_t getUserIdleTime() const;
  void sendOsdEventLevel(YMLegacyHIDDevice* device, int32_t level);
  void reset();

  std::vector<QBHIDTimer> queue() const;
  bool running() const { return running_; }

 private:
  void insert(QBHIDTimer timer);
  void startSystemTimer(int32_t seconds);
  void stopSystemTimer();
  void updateTimerQueue();

  const LegacyContext& context_;
  mutable std::mutex lock_;
  bool running_ = false;
  runloop::SourceRef timer_;
  std::optional<runloop::TimePoint> timestamp_;
  std::vector<QBHIDTimer> queue_;
};

class LegacyBatteryWarningTask final : public QBHIDTaskOsdBattery, public LegacyHIDTask {
 public:
  enum { kArming = 255, kScheduled = 263 };
  static constexpr uint32_t kIdleThresholdSeconds = 3;

  explicit LegacyBatteryWarningTask(YMLegacyHIDDevice& device) : LegacyHIDTask(device) {}
  void onUpdate() override;
  void setLongPeriod(int64_t seconds) override { longPeriod_ = static_cast<int32_t>(seconds); }
  void setActivationTimeByDurationPeriodLevel(int32_t duration, int32_t period, int32_t level);
  // expiry: wall-clock seconds since 1970.
  void onTimerCompletionTimestampIdleTime(double expiry, uint32_t idleSeconds);
  void onCancel();
  void onCancelComplete();
  static void onGlobalReset(QBHIDGlobalBatteryStates& states) { states.reset(); }
  int32_t period() const { return period_; }
  std::optional<double> nextShowTime() const { return nextShowTime_; }

 private:
  void run();

  std::optional<double> nextShowTime_;
  int32_t period_ = 0;
  int32_t warningLevel_ = 0;
  int32_t longPeriod_ = 0;
  int32_t duration_ = 0;
  std::optional<double> nextTimer_;
  uint32_t idleTime_ = 0;
};

// ---- the legacy solar keyboard's battery ----

class QBHIDTaskLegacyKeyboardABattery final : public QBHIDTask, public LegacyHIDTask {
 public:
  static constexpr int kMinLevel = 1;
  static constexpr int kMaxLevel = 4;

  explicit QBHIDTaskLegacyKeyboardABattery(YMLegacyHIDDevice& device) : LegacyHIDTask(device), batteryState_(1, 4) {}
  void onUpdate() override;
  void onBatteryLevelUpdatePercents(int32_t percent);
  void setEnableLowBatteryOsd(bool enable);
  const QBBatteryState& getBatteryState() const { return batteryState_; }
  int currentLevel() const { return currentLevel_; }
  int average() const { return avgBatteryPercentLevel_; }
  bool activateWarningOsd() const { return activateWarningOsd_; }
  // 1 for 0-25 %, 2 for 26-80 %, 3 for 81-100 %; 0 outside 0-100.
  static int mappingPercentToLevel(int percent);

 private:
  void run(int32_t percent);
  void notifyConsumers(bool ui);

  int currentLevel_ = -2;
  int batteryPercentLevel_ = -1;
  int avgBatteryPercentLevel_ = -1;
  QBBatteryState batteryState_;
  bool activateWarningOsd_ = false;
  bool enableLowBatteryOsd_ = false;
};
