#include "Mac/Daemon/devices/legacy/LegacyHIDTasks.h"

#include <algorithm>
#include <cmath>

#include "Mac/Common/DeviceInfo/QBDeviceInfoManager.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/notices/YMEvent.h"
#include "Mac/Daemon/devices/legacy/LegacyContext.h"
#include "Mac/Daemon/devices/legacy/LegacyFeatureTasks.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"

namespace {

constexpr const char* kTag = "Application";
constexpr double kSecondsFrom1970To2001 = 978307200.0;

template <class Task>
Task* taskOf(YMLegacyHIDDevice& device, const char* name) {
  return dynamic_cast<Task*>(device.hidGetTask(name));
}

std::vector<YMLegacyHIDDevice*> legacyDevices(const LegacyContext& context) {
  return context.legacyDevices ? context.legacyDevices() : std::vector<YMLegacyHIDDevice*>{};
}

std::string keyFor(const char* prefix, const YMLegacyHIDDevice& device) {
  return LegacyFeatureTask::persistentKey(prefix, device.productId(), device.deviceAddress());
}

void postNotice(const LegacyContext& context, agent::YMEvent& event) {
  if (context.postEvent) context.postEvent(event);
}

}  // namespace

std::unique_ptr<LegacyHIDTask> createLegacyHIDTask(const std::string& name, YMLegacyHIDDevice& device) {
  if (name == kHidTaskBatteryLegacyKeyboardA) return std::make_unique<QBHIDTaskLegacyKeyboardABattery>(device);
  if (name == kHidTaskOsdCapsLock) return std::make_unique<LegacyCapsLockTask>(device);
  if (name == kHidTaskOsdBatteryWarning) return std::make_unique<LegacyBatteryWarningTask>(device);
  if (name == kHidTaskLaunchDictation) return std::make_unique<QBHIDTaskLaunchDictation>(device);
  return nullptr;
}

// ---- caps lock ----

uint32_t QBHIDGlobalCapsLockStates::matchStates(uint32_t value) {
  bool icon = false;
  bool legacyCaps = false;
  for (YMLegacyHIDDevice* device : legacyDevices(context_)) {
    auto* task = taskOf<LegacyCapsLockTask>(*device, kHidTaskOsdCapsLock);
    if (!task) continue;
    corv::trace(kTag, 3, "[matchStates] device: %s has menu bar icon %s", device->deviceName().c_str(),
                task->capsLockMenuBarEnabled() ? "shown" : "hidden");
    icon = icon || task->capsLockMenuBarEnabled();
    legacyCaps = legacyCaps || task->stateCapsLock();
  }
  corv::trace(kTag, 3, "[matchStates] Caps Lock Icon in Menu bar is %s for legacy devices", icon ? "shown" : "hidden");
  const bool legacyIconCaps = icon && legacyCaps;
  const bool otherCaps = context_.combinedDravikDevicesCapsLockState && context_.combinedDravikDevicesCapsLockState();
  const bool capsAnywhere = legacyCaps || otherCaps;
  const bool wantIcon = legacyIconCaps || (otherCaps && context_.combinedDravikDevicesCapsLockMenuBarIconEnabled &&
                                           context_.combinedDravikDevicesCapsLockMenuBarIconEnabled());
  std::lock_guard lock(lock_);
  corv::trace(kTag, 3, "[matchStates] New Global State %d Current Global State %04x Local State %04x", capsAnywhere,
              states_, value);
  if (!capsAnywhere) {
    value = (value & ~4u) | (states_ & 4u);
    states_ = 0;
  } else if (value & 1u) {
    if (!(states_ & 4u)) {
      if (value & 4u) states_ |= 4u;
    } else {
      value |= wantIcon ? 4u : 0x80u;
    }
  } else {
    value = wantIcon ? value & ~4u : value | (states_ & 4u);
  }
  corv::trace(kTag, 3, "[matchStates] exit with Adjusted Global State %04x Local State %04x", states_, value);
  return value;
}

bool QBHIDGlobalCapsLockStates::legacyCapsLockOn() const {
  for (YMLegacyHIDDevice* device : legacyDevices(context_))
    if (auto* task = taskOf<LegacyCapsLockTask>(*device, kHidTaskOsdCapsLock); task && task->stateCapsLock()) return true;
  return false;
}

void QBHIDGlobalCapsLockStates::sendOsdEventEventValue(YMLegacyHIDDevice* device, uint32_t value) {
  std::lock_guard lock(lock_);
  corv::trace(kTag, 3, "QBHIDGlobalCapsLockStates::sendOsdEvent value: %d", value);
  agent::YMEvent event;
  event.kind = agent::YMEvent::kKeyboardCapsLock;
  event.value = value;
  if (device) event.hardwareElementName = device->deviceName();
  postNotice(context_, event);
  if (!event.handled) corv::trace(kTag, 0, "[sendOsdEvent] ERROR -- Caps Lock update not handled!\n");
}

void QBHIDGlobalCapsLockStates::reset() {
  uint32_t old = 0;
  {
    std::lock_guard lock(lock_);
    if (states_ == 0) return;
    old = states_;
    states_ = 0;
  }
  sendOsdEventEventValue(nullptr, old & ~1u);
}

void LegacyCapsLockTask::onDriverEventEnable(YMHIDDevice&, bool enable) {
  std::lock_guard lock(lock_);
  corv::trace(kTag, 3, "[onDriverEvent] value %d", enable);
  newState_ = enable;
  updateRequired_ = updateRequired_ == kNotSynchronised ? kSynchronising : kDriverEvent;
  onUpdate();
}

void LegacyCapsLockTask::setEnableCapsLockOsd(bool enable) {
  std::lock_guard lock(lock_);
  if (enable == enableCapsLockOsd_) return;
  enableCapsLockOsd_ = enable;
  stateOfOSD_ = false;
  if (updateRequired_ != kNotSynchronised) updateRequired_ = kSettingChanged;
  onUpdate();
}

void LegacyCapsLockTask::setEnableCapsLockMenuBar(bool enable) {
  std::lock_guard lock(lock_);
  if (enable == enableCapsLockMenuBar_) return;
  enableCapsLockMenuBar_ = enable;
  if (updateRequired_ != kNotSynchronised) updateRequired_ = kSettingChanged;
  onUpdate();
}

void LegacyCapsLockTask::onReset() {
  std::lock_guard lock(lock_);
  corv::trace(kTag, 3, "[onReset]");
  updateRequired_ = kSynchronising;
  newState_ = false;
  onUpdate();
}

void LegacyCapsLockTask::onUpdate() {
  std::lock_guard lock(lock_);
  if (pstate_ != 0 && pstate_ != 566) {
    state_ = 0;
    return;
  }
  pstate_ = lstate_ = 566;
  if (updateRequired_ != kNothing) {
    internalUpdate();
    if (updateRequired_ != kNotSynchronised) updateRequired_ = kNothing;
  }
  state_ = 1;
}

uint32_t LegacyCapsLockTask::localEventValue() {
  uint32_t notice = 0;
  if (enableCapsLockOsd_ && stateCapsLock_ != newState_) {
    notice = 2;
  } else if (!enableCapsLockOsd_) {
    corv::trace(kTag, 3, "[_local_event_value] no Caps Lock OSD");
  }
  bool icon = false;
  for (YMLegacyHIDDevice* device : legacyDevices(device_.context())) {
    auto* task = taskOf<LegacyCapsLockTask>(*device, kHidTaskOsdCapsLock);
    if (!task) continue;
    corv::trace(kTag, 3, "[_local_event_value] device: %s has menu bar icon %s", device->deviceName().c_str(),
                task->capsLockMenuBarEnabled() ? "shown" : "hidden");
    icon = icon || task->capsLockMenuBarEnabled();
  }
  const uint32_t state = newState_ ? 1u : 0u;
  uint32_t value = 0;
  if (icon) {
    value = state | notice | 4u;
  } else {
    corv::trace(kTag, 3, "[_local_event_value] no Caps Lock Menu Bar Icon");
    value = notice ? state | notice : 0;
  }
  corv::trace(kTag, 3, "[_local_event_value] event_value 0x%08x", value);
  return value;
}

void LegacyCapsLockTask::internalUpdate() {
  uint32_t value = localEventValue();
  stateCapsLock_ = newState_;
  QBHIDGlobalCapsLockStates* shared = device_.context().capsLockStates;
  if (shared) value = shared->matchStates(value);
  corv::trace(kTag, 3, "[_internal_update] stateOfOSD %d", stateOfOSD_);
  if (!stateOfOSD_) {
    if ((value & 3u) == 3u) stateOfOSD_ = true;
  } else if (value & 1u) {
    value = (value & 0x80u) ? 4u : value & ~2u;
  } else {
    stateOfOSD_ = false;
  }
  if (updateRequired_ == kNotSynchronised || updateRequired_ == kSynchronising) {
    corv::trace(kTag, 3, "[_internal_update] remove Capslock OSD flag until synchronized with driver ...");
    value &= ~2u;
    if (updateRequired_ == kSynchronising) {
      updateRequired_ = kNothing;
      corv::trace(kTag, 3, "[_internal_update] synchronization is completed!");
    }
  }
  value &= ~0x80u;
  if ((value & ~1u) == 0) return;
  corv::trace(kTag, 3, "[_internal_update] Caps Lock is %d and states %04x", stateCapsLock_, value);
  if (shared) shared->sendOsdEventEventValue(&device_, value);
}

// ---- dictation ----

QBHIDTaskLaunchDictation::~QBHIDTaskLaunchDictation() {
  if (cutOffTimer_) cutOffTimer_->cancel();
}

void QBHIDTaskLaunchDictation::onUpdate() { run(); }
void QBHIDTaskLaunchDictation::onUpdate(LegacyHIDDevice&) { run(); }

void QBHIDTaskLaunchDictation::run() {
  std::lock_guard lock(LegacyHIDTask::lock_);
  corv::trace(kTag, 3, "[QBHIDTaskLaunchDictation::onUpdate] source %d status %d driver timestamp %lld", mEventSource,
              mStatus, static_cast<long long>(mTimestamp));
  if (mEventSource == 1) {
    if (mTimestamp != 0) sequence_.push_back(QBSequenceEntry{mTimestamp, static_cast<int32_t>(mStatus)});
    if (mStatus != 0) {
      if (cutOffTimer_) cutOffTimer_->cancel();
      cutOffTimer_.reset();
    } else if (!cutOffPending()) {
      runloop::RunLoop& loop = device_.context().loop;
      cutOffTimer_ = loop.addTimer(std::chrono::milliseconds(kCutOffMilliseconds), [this, &loop] {
        cutOffTimer_.reset();
        std::lock_guard ctrl(QBHIDCtrlTask::lock_);
        mEventSource = 3;
        mTimestamp = static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(loop.now().time_since_epoch()).count());
        run();
      });
    }
  } else if (mEventSource == 3) {
    doubleTapFilter();
  }
}

void QBHIDTaskLaunchDictation::doubleTapFilter() {
  static constexpr const char* kFilter = "[QBHIDTaskLaunchDictation::_doubleTapFilter]";
  bool passed = sequence_.size() == 4;
  if (!passed)
    corv::trace(kTag, 3, "%s total transitions %d -- failed by transitions number", kFilter,
                static_cast<int>(sequence_.size()));
  for (size_t i = 0; passed && i < sequence_.size(); ++i) {
    const int32_t expected = i % 2 == 0 ? 1 : 0;
    if ((sequence_[i].mStatus != 0 ? 1 : 0) != expected) {
      corv::trace(kTag, 3, "%s transition %d -- failed by transition order", kFilter, static_cast<int>(i));
      passed = false;
    }
  }
  for (size_t i = 1; passed && i < sequence_.size(); ++i) {
    const uint64_t duration = sequence_[i].mTimestamp - sequence_[i - 1].mTimestamp;
    corv::trace(kTag, 3, "%s segment %d duration %lld", kFilter, static_cast<int>(i),
                static_cast<long long>(duration / 1'000'000));
    if (sequence_[i].mTimestamp < sequence_[i - 1].mTimestamp || duration >= kSegmentLimitNanoseconds) {
      corv::trace(kTag, 3, "%s segment %d -- failed by segment duration %lld, reference %lld", kFilter,
                  static_cast<int>(i), static_cast<long long>(duration / 1'000'000), 250LL);
      passed = false;
    }
  }
  if (passed) {
    corv::trace(kTag, 3, "%s double tap detected", kFilter);
    if (LegacyInjections* injections = device_.context().injections) injections->dictation();
  }
  sequence_.clear();
}

// ---- battery timer queue ----

QBHIDGlobalBatteryStates::~QBHIDGlobalBatteryStates() { stopSystemTimer(); }

std::vector<QBHIDTimer> QBHIDGlobalBatteryStates::queue() const {
  std::lock_guard lock(lock_);
  return queue_;
}

void QBHIDGlobalBatteryStates::insert(QBHIDTimer timer) {
  if (queue_.empty()) {
    queue_.push_back(timer);
    return;
  }
  auto it = queue_.begin();
  while (it != queue_.end() && timer._duration >= it->_duration) {
    timer._duration -= it->_duration;
    ++it;
  }
  if (it == queue_.end()) {
    queue_.push_back(timer);
    return;
  }
  if (timer._duration > 0) {
    it->_duration -= timer._duration;
  } else {
    timer._duration = 0;
  }
  queue_.insert(it, timer);
}

void QBHIDGlobalBatteryStates::setTimer(int32_t pid, int32_t lid, int32_t duration, int32_t period) {
  if (pid == 0 || lid == 0 || duration == 0) return;
  std::lock_guard lock(lock_);
  insert(QBHIDTimer{pid, lid, duration, period});
  stopSystemTimer();
  startSystemTimer(queue_.front()._duration);
}

void QBHIDGlobalBatteryStates::cancelTimer(int32_t pid, int32_t lid) {
  std::lock_guard lock(lock_);
  const auto it = std::find_if(queue_.begin(), queue_.end(),
                               [&](const QBHIDTimer& t) { return t._pid == pid && t._lid == lid; });
  if (it == queue_.end()) return;
  if (std::next(it) != queue_.end()) std::next(it)->_duration += it->_duration;
  queue_.erase(it);
  if (queue_.empty()) stopSystemTimer();
}

bool QBHIDGlobalBatteryStates::isTimerQueued(int32_t pid, int32_t lid) const {
  std::lock_guard lock(lock_);
  return std::any_of(queue_.begin(), queue_.end(), [&](const QBHIDTimer& t) { return t._pid == pid && t._lid == lid; });
}

uint32_t QBHIDGlobalBatteryStates::getUserIdleTime() const {
  const auto seconds = context_.userIdleSeconds ? context_.userIdleSeconds() : std::nullopt;
  return seconds ? *seconds : 0xFFFFFFFFu;
}

void QBHIDGlobalBatteryStates::startSystemTimer(int32_t seconds) {
  if (running_) return;
  running_ = true;
  runloop::RunLoop& loop = context_.loop;
  timestamp_ = loop.now();
  timer_ = loop.addTimer(std::chrono::seconds(std::max(seconds, 0)), [this] { updateTimerQueue(); });
}

void QBHIDGlobalBatteryStates::stopSystemTimer() {
  if (timer_) timer_->cancel();
  timer_.reset();
  running_ = false;
}

void QBHIDGlobalBatteryStates::updateTimerQueue() {
  std::vector<QBHIDTimer> expired;
  {
    std::lock_guard lock(lock_);
    running_ = false;
    timer_.reset();
    const runloop::TimePoint now = context_.loop.now();
    if (!queue_.empty() && timestamp_) {
      double elapsed = std::chrono::duration<double>(now - *timestamp_).count();
      timestamp_ = now;
      std::vector<QBHIDTimer> kept;
      bool walking = true;
      for (QBHIDTimer& t : queue_) {
        const auto whole = static_cast<int32_t>(std::trunc(elapsed));
        if (!walking) {
          kept.push_back(t);
        } else if (t._duration > elapsed) {
          t._duration -= whole;
          kept.push_back(t);
          walking = false;
        } else if (t._duration == whole || t._duration == 0) {
          expired.push_back(t);
          elapsed = 0;
        } else {
          kept.push_back(t);
        }
      }
      queue_ = std::move(kept);
      for (const QBHIDTimer& t : expired)
        if (t._period != 0) insert(QBHIDTimer{t._pid, t._lid, t._period, t._period});
    }
    if (!queue_.empty()) startSystemTimer(queue_.front()._duration);
  }
  const double date = context_.now();
  const uint32_t idle = expired.empty() ? 0 : getUserIdleTime();
  for (const QBHIDTimer& t : expired) {
    for (YMLegacyHIDDevice* device : legacyDevices(context_)) {
      if (static_cast<int32_t>(device->productId()) != t._pid || static_cast<int32_t>(device->locationID()) != t._lid)
        continue;
      if (auto* task = taskOf<LegacyBatteryWarningTask>(*device, kHidTaskOsdBatteryWarning))
        task->onTimerCompletionTimestampIdleTime(date, idle);
    }
  }
}

void QBHIDGlobalBatteryStates::sendOsdEventLevel(YMLegacyHIDDevice* device, int32_t level) {
  agent::YMEvent event;
  event.kind = agent::YMEvent::kBatteryWarning;
  event.value = static_cast<uint32_t>(level);
  if (device) event.hardwareElementName = device->deviceName();
  postNotice(context_, event);
  if (!event.handled) corv::trace(kTag, 0, "[sendOsdEvent] ERROR -- Battery Warning update not handled!\n");
}

void QBHIDGlobalBatteryStates::reset() {
  corv::trace(kTag, 3, "[QBHIDGlobalBatteryStates::reset]\n");
  for (YMLegacyHIDDevice* device : legacyDevices(context_))
    if (auto* task = taskOf<LegacyBatteryWarningTask>(*device, kHidTaskOsdBatteryWarning)) task->onCancelComplete();
  std::lock_guard lock(lock_);
  stopSystemTimer();
  queue_.clear();
}

// ---- battery notice task ----

void LegacyBatteryWarningTask::setActivationTimeByDurationPeriodLevel(int32_t duration, int32_t period, int32_t level) {
  QBHIDGlobalBatteryStates* queue = device_.context().batteryStates;
  const auto pid = static_cast<int32_t>(device_.productId());
  const auto lid = static_cast<int32_t>(device_.locationID());
  if (duration == 0 || !queue || queue->isTimerQueued(pid, lid)) return;
  std::lock_guard lock(lock_);
  QBDeviceInfoManager& store = device_.context().infoStore();
  const std::string key = keyFor("BATTOSD", device_);
  const auto stored = store.getValueByKeyFromDeviceInfo(key);
  const double now = device_.context().now();
  if (stored && stored->asDate()) {
    const double shown = stored->asDate()->secondsSinceReferenceDate + kSecondsFrom1970To2001;
    if (shown > now + 1) {
      duration_ = static_cast<int32_t>(shown - now);
      period_ = period;
      nextShowTime_ = shown;
    } else {
      duration_ = 1;
      period_ = 1;
      nextShowTime_ = shown + 1;
    }
  } else {
    store.setValueByKeyFromDeviceInfo(key, std::nullopt);
    duration_ = duration;
    period_ = period;
    nextShowTime_ = now + duration;
  }
  warningLevel_ = level;
  nextTimer_.reset();
  idleTime_ = 0;
  run();
  duration_ = 0;
}

void LegacyBatteryWarningTask::onTimerCompletionTimestampIdleTime(double expiry, uint32_t idleSeconds) {
  std::lock_guard lock(lock_);
  nextTimer_ = expiry;
  idleTime_ = idleSeconds;
  run();
  nextTimer_.reset();
  idleTime_ = 0;
}

void LegacyBatteryWarningTask::onUpdate() {
  std::lock_guard lock(lock_);
  run();
}

void LegacyBatteryWarningTask::onCancel() {
  std::lock_guard lock(lock_);
  if (QBHIDGlobalBatteryStates* queue = device_.context().batteryStates)
    queue->cancelTimer(static_cast<int32_t>(device_.productId()), static_cast<int32_t>(device_.locationID()));
  pstate_ = 0;
  lstate_ = 0;
  state_ = -1;
}

void LegacyBatteryWarningTask::onCancelComplete() {
  onCancel();
  device_.context().infoStore().setValueByKeyFromDeviceInfo(keyFor("BATTOSD", device_), std::nullopt);
}

void LegacyBatteryWarningTask::run() {
  QBHIDGlobalBatteryStates* queue = device_.context().batteryStates;
  const auto pid = static_cast<int32_t>(device_.productId());
  const auto lid = static_cast<int32_t>(device_.locationID());
  corv::trace(kTag, 3, "[WarningOSD::_mainTask] %04x 0x%08x", pid, lid);
  if (!queue) return;
  if (pstate_ == 0) pstate_ = kArming;
  if (pstate_ == kArming) {
    state_ = 1;
    if (duration_ == 0 || !nextShowTime_) return;
    corv::trace(kTag, 3, "[WarningOSD::_mainTask] A. set timer for duration %d period =%d", duration_, period_);
    queue->setTimer(pid, lid, duration_, period_);
    pstate_ = kScheduled;
    return;
  }
  if (pstate_ != kScheduled) {
    state_ = 0;
    return;
  }
  state_ = 1;
  if (!nextTimer_) return;
  QBDeviceInfoManager& store = device_.context().infoStore();
  if (period_ != 1) {
    period_ = 1;
    nextShowTime_ = *nextTimer_ + 1;
    corv::trace(kTag, 3, "[WarningOSD::_mainTask] C. set timer for duration %d period =%d", 1, 1);
    queue->setTimer(pid, lid, 1, 1);
    store.setValueByKeyFromDeviceInfo(keyFor("BATTOSD", device_), std::nullopt);
    return;
  }
  if (idleTime_ >= kIdleThresholdSeconds) return;
  auto* nameTask = dynamic_cast<Vxr200Task0005*>(device_.featureTask(0x0005));
  if (!nameTask || !nameTask->name() || !nameTask->filteredName()) {
    corv::trace(kTag, 3, "[WarningOSD::_mainTask] no name, wait");
    return;
  }
  queue->sendOsdEventLevel(&device_, warningLevel_);
  queue->cancelTimer(pid, lid);
  duration_ = longPeriod_;
  period_ = 0;
  nextShowTime_ = *nextTimer_ + longPeriod_;
  corv::trace(kTag, 3, "[WarningOSD::_mainTask] B. set timer for duration %d period =%d", duration_, period_);
  queue->setTimer(pid, lid, duration_, period_);
  store.setValueByKeyFromDeviceInfo(keyFor("BATTOSD", device_),
                                    plist::Value(plist::Date{*nextShowTime_ - kSecondsFrom1970To2001}));
}

// ---- the legacy solar keyboard's battery ----

int QBHIDTaskLegacyKeyboardABattery::mappingPercentToLevel(int percent) {
  if (percent < 0 || percent > 100) return 0;
  return percent <= 25 ? 1 : percent <= 80 ? 2 : 3;
}

void QBHIDTaskLegacyKeyboardABattery::run(int32_t percent) {
  corv::trace(kTag, 3, "[QBHIDTaskLegacyKeyboardABattery::_mainTask] 0x%08x 0x%08x", device_.productId(),
              device_.locationID());
  QBDeviceInfoManager& store = device_.context().infoStore();
  if (pstate_ == 0) {
    batteryPercentLevel_ = -1;
    avgBatteryPercentLevel_ = -1;
    currentLevel_ = -2;
    if (const auto average = store.getValueByKeyFromDeviceInfo(keyFor("AVGBAT", device_));
        average && average->readInteger()) {
      avgBatteryPercentLevel_ = static_cast<int>(*average->readInteger());
      currentLevel_ = mappingPercentToLevel(avgBatteryPercentLevel_);
    }
    const uint32_t driverLevel = device_.hidBatteryPercentLevel();
    corv::trace(kTag, 3, "[QBHIDTaskLegacyKeyboardABattery::_mainTask] initial driver level %d",
                static_cast<int>(driverLevel));
    if (static_cast<int32_t>(driverLevel) >= 0) {
      batteryPercentLevel_ = static_cast<int>(driverLevel);
      corv::trace(kTag, 3, "[QBHIDTaskLegacyKeyboardABattery::_mainTask] initial batteryPercentLevel %d",
                  batteryPercentLevel_);
    }
    corv::trace(kTag, 3, "[QBHIDTaskLegacyKeyboardABattery::_mainTask] initial avgBatteryPercentLevel %d currentLevel %d",
                avgBatteryPercentLevel_, currentLevel_);
    pstate_ = lstate_ = 341;
  } else if (pstate_ != 341) {
    state_ = 0;
    return;
  }
  state_ = 1;
  if (percent >= 0 && percent <= 100) {
    batteryPercentLevel_ = percent;
    avgBatteryPercentLevel_ = avgBatteryPercentLevel_ < 0 ? percent : (15 * avgBatteryPercentLevel_ + percent) / 16;
    currentLevel_ = mappingPercentToLevel(avgBatteryPercentLevel_);
    corv::trace(kTag, 3, "[QBHIDTaskLegacyKeyboardABattery::_mainTask] updated avgBatteryPercentLevel %d currentLevel %d",
                avgBatteryPercentLevel_, currentLevel_);
    const double now = device_.context().now();
    store.setValueByKeyFromDeviceInfo(keyFor("AVGBAT", device_), plist::Value(static_cast<int64_t>(avgBatteryPercentLevel_)));
    store.setValueByKeyFromDeviceInfo(keyFor("LTSBAT", device_), plist::Value(plist::Date{now - kSecondsFrom1970To2001}));
    batteryState_.update(now, currentLevel_, avgBatteryPercentLevel_, false);
  }
  if (currentLevel_ >= kMinLevel) activateWarningOsd_ = enableLowBatteryOsd_ && currentLevel_ <= kMinLevel;
}

void QBHIDTaskLegacyKeyboardABattery::notifyConsumers(bool ui) {
  const LegacyContext& context = device_.context();
  if (ui && context.updateBatteryInfo)
    context.updateBatteryInfo(0x1000, device_.productId(), device_.deviceAddress(), batteryState_);
  auto* warning = taskOf<LegacyBatteryWarningTask>(device_, kHidTaskOsdBatteryWarning);
  if (!warning) return;
  if (batteryState_.chargeAsLevel >= -1 && batteryState_.chargeAsPercent >= 0 && activateWarningOsd_) {
    corv::trace(kTag, 3, "[LegacyKeyboardABattery:_notifyConsumers] activate OSD");
    warning->setActivationTimeByDurationPeriodLevel(1, 1, static_cast<int32_t>(batteryState_.chargeAsPercent));
  } else {
    corv::trace(kTag, 3, "[LegacyKeyboardABattery:_notifyConsumers] cancel OSD, current level %d and percent %d",
                static_cast<int>(batteryState_.chargeAsLevel), static_cast<int>(batteryState_.chargeAsPercent));
    warning->onCancelComplete();
  }
}

void QBHIDTaskLegacyKeyboardABattery::onBatteryLevelUpdatePercents(int32_t percent) {
  {
    std::lock_guard lock(lock_);
    corv::trace(kTag, 3, "[QBHIDTaskLegacyKeyboardABattery::onBatteryLevelUpdate] entry with percents %d", percent);
    run(percent);
  }
  notifyConsumers(true);
  corv::trace(kTag, 3, "[QBHIDTaskLegacyKeyboardABattery::onBatteryLevelUpdate] exit");
}

void QBHIDTaskLegacyKeyboardABattery::onUpdate() {
  {
    std::lock_guard lock(lock_);
    corv::trace(kTag, 3, "[QBHIDTaskLegacyKeyboardABattery::onUpdate] entry");
    run(-1);
  }
  if (batteryPercentLevel_ >= 0) notifyConsumers(true);
  corv::trace(kTag, 3, "[QBHIDTaskLegacyKeyboardABattery::onUpdate] exit");
}

void QBHIDTaskLegacyKeyboardABattery::setEnableLowBatteryOsd(bool enable) {
  {
    std::lock_guard lock(lock_);
    corv::trace(kTag, 3, "[QBHIDTaskLegacyKeyboardABattery::setEnableLowBatteryOsd] entry with enable %d", enable);
    enableLowBatteryOsd_ = enable;
    run(-1);
  }
  notifyConsumers(false);
  corv::trace(kTag, 3, "[QBHIDTaskLegacyKeyboardABattery::setEnableLowBatteryOsd] exit");
}
