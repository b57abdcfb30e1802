// Battery (0x1000, 0x1004) and special keys (0x1B00), and the factory of the feature tasks.
#include <algorithm>

#include "Mac/Common/DeviceInfo/QBBatteryLevelMapping.h"
#include "Mac/Common/DeviceInfo/QBDeviceInfoManager.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/legacy/LegacyFeatureTasks.h"
#include "Mac/Daemon/devices/legacy/LegacyHIDTasks.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"

using driverclient::kVxrBroadcast;
using driverclient::kVxrError;
using driverclient::kVxrResponse;
using driverclient::kVxrTimeout;

// ---- 0x1000, 0x1004 ----

uint32_t Vxr200TaskBattery::mappingPercentToLevel(uint16_t featureId, uint32_t levels, uint32_t percent) {
  using QBBatteryLevelMapping::Feature;
  return QBBatteryLevelMapping::mappingPercentToLevel(featureId == 0x1000 ? Feature::k1000 : Feature::k1004, levels,
                                                      percent);
}

void Vxr200TaskBattery::removeFromPersistantStorage(uint16_t featureId, uint32_t productId, const std::string& address,
                                                    QBDeviceInfoManager& store) {
  for (const char* prefix : {"BATTOSD", "MAXBAT", "PRCBAT", "LTSBAT"})
    store.setValueByKeyFromDeviceInfo(persistentKey(prefix, productId, address), std::nullopt);
  if (featureId == 0x1004)
    store.setValueByKeyFromDeviceInfo(persistentKey("CURBAT", productId, address), std::nullopt);
}

void Vxr200TaskBattery::setEnableLowBatteryOsd(bool enable) {
  std::lock_guard lock(lock_);
  if (!mayRun("setEnableLowBatteryOsd")) return;
  trace(3, "setEnableLowBatteryOsd] enable %d", enable);
  enableLowBatteryOsd_ = enable;
  manageCriticalLevelWarning();
}

void Vxr200TaskBattery::updateStatus() {
  std::lock_guard lock(lock_);
  if (!mayRun("updateStatus")) return;
  if (!capability_.empty() && !value_.empty()) send(0);
}

void Vxr200TaskBattery::mainTask() {
  const int query = queryState();
  const int idle = idleState();
  if (pstate_ == 0 || pstate_ == query) {
    if (!prologue(query)) return;
    send(1);
    send(0);
    idleIn(idle);
    return;
  }
  if (pstate_ != idle) {
    stop();
    return;
  }
  state_ = kWaiting;
  if (!reportOfMine()) return;
  if (event_->kind == kVxrError || event_->kind == kVxrTimeout) {
    trace(0, "mainTask] ERROR -- received Error or Timeout. STOP");
    stop();
    return;
  }
  const auto b = [this](size_t i) { return i < event_->payload.size() ? event_->payload[i] : 0; };
  if (event_->function == 1 && event_->kind == kVxrResponse) {
    capability_ = event_->payload;
    trace(3, "mainTask] GetBatteryCapability %02x %02x %04x %02x\n", b(0), b(1), b(2) << 8 | b(3), b(4));
    return;
  }
  if (event_->function == 0 && (event_->kind == kVxrResponse || event_->kind == kVxrBroadcast)) {
    value_ = event_->payload;
    trace(3, "mainTask] GetBatteryLevelStatus %02x(%d) %02x(%d) %02x\n", b(0), b(0), b(1), b(1), b(2));
    if (updateData()) {
      manageCriticalLevelWarning();
      return;
    }
  }
  trace(1, "mainTask] ERROR -- unknown event or invalid data, SKIP");
}

bool Vxr200TaskBattery::updateData() {
  if (capability_.empty() || value_.empty()) {
    trace(0, "_updateData] ERROR -- invalid input data");
    return false;
  }
  const uint32_t levels = capability_[0];
  const uint8_t flags = capability_.size() > 1 ? capability_[1] : 0;
  if (levels < 2) {
    trace(0, "_updateData] ERROR -- can't decode battery capability information");
    return false;
  }
  if (levels >= 10 && (flags & 0x02)) {
    trace(0, "_updateData] ERROR -- mileage is not implemented yet.");
    return false;
  }
  const uint32_t percent = value_[0];
  const uint8_t status = value_.size() > 2 ? value_[2] : 0;
  if (!batteryState_) {
    batteryState_ = QBBatteryState(0, levels);
    const auto storedLevels = stored("MAXBAT");
    if (!storedLevels || storedLevels->readInteger() != static_cast<int64_t>(levels))
      store("MAXBAT", plist::Value(static_cast<int64_t>(levels)));
    criticalLevel_ = 0;
  }
  const bool is1000 = FeatureID() == 0x1000;
  const bool charges = status >= 1 && status <= 3;
  const uint32_t level = is1000 ? mappingPercentToLevel(0x1000, levels, percent) : (charges ? status : 0);
  const bool charging = (flags & 0x04) && (charges || (!is1000 && status == 5));
  const double now = device_.context().now();
  batteryState_->update(now, level == kInvalidLevel ? -1 : static_cast<int64_t>(level), percent, charging);
  if (!is1000 || level != kInvalidLevel) {
    trace(3, "_updateData] critical %d current %d percents %d", static_cast<int>(criticalLevel_), static_cast<int>(level),
          static_cast<int>(percent));
    store("PRCBAT", plist::Value(static_cast<int64_t>(percent)));
    store("LTSBAT", plist::Value(plist::Date{now - 978307200.0}));
    // The current level is kept too, so a reconnecting device's state can be rebuilt.
    if (!is1000) store("CURBAT", plist::Value(static_cast<int64_t>(level)));
  } else {
    trace(3, "_updateData] remove battery level information from persistant storage");
    store("PRCBAT", std::nullopt);
    store("LTSBAT", std::nullopt);
  }
  ready_ = true;
  if (device_.context().updateBatteryInfo)
    device_.context().updateBatteryInfo(FeatureID(), device_.productId(), device_.deviceAddress(), *batteryState_);
  return true;
}

void Vxr200TaskBattery::manageCriticalLevelWarning() {
  if (!batteryState_) {
    trace(3, "_manageCriticalLevelWarning] not ready yet");
    return;
  }
  if (batteryState_->chargeAsLevel < batteryState_->minLevel) return;
  trace(3, "_manageCriticalLevelWarning] entry");
  auto* warning = dynamic_cast<LegacyBatteryWarningTask*>(device_.hidGetTask(kHidTaskOsdBatteryWarning));
  if (!warning) return;
  if (!enableLowBatteryOsd_) {
    trace(3, "_manageCriticalLevelWarning] A. cancel OSD");
    warning->onCancelComplete();
  } else if (batteryState_->chargeAsLevel <= criticalLevel_) {
    trace(3, "_manageCriticalLevelWarning] activate OSD");
    warning->setActivationTimeByDurationPeriodLevel(1, 1, static_cast<int32_t>(batteryState_->chargeAsPercent));
  } else {
    trace(3, "_manageCriticalLevelWarning] B. cancel OSD, critical level %d current level %d",
          static_cast<int>(criticalLevel_), static_cast<int>(batteryState_->chargeAsLevel));
    warning->onCancelComplete();
  }
}

// ---- 0x1B00 ----

void Vxr200Task1B00::enableReportingDaemonKeyEnable(const std::string& daemonKey, bool enable) {
  if (daemonKey != "launchDictation") return;
  std::lock_guard lock(lock_);
  if (!mayRun("enableReporting")) return;
  (enable ? mRequestEnable : mRequestDisable).push_back(kDictationControl);
  runNow();
}

uint8_t Vxr200Task1B00::indexOf(uint32_t controlId) const {
  const auto found = std::find(mCtrlIdIndices.begin(), mCtrlIdIndices.end(), controlId);
  return found == mCtrlIdIndices.end() ? 255 : static_cast<uint8_t>(found - mCtrlIdIndices.begin());
}

void Vxr200Task1B00::mainTask() {
  trace(3, "mainTask] entry");
  switch (pstate_) {
    case 0:
      mLoaded = false;
      mMaxElements = 0;
      mCount = 0;
      [[fallthrough]];
    case kQuery: {
      if (!prologue(kQuery, true)) return;
      auto entries = device_.loadCtrlIdTable() ? device_.getListOfCtrlIds() : std::vector<QBControlIdEntry>{};
      if (!entries.empty()) {
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
        trace(3, "mainTask] number control ID in the loaded list %d", static_cast<int>(entries.size()));
        for (const auto& e : entries) {
          mCtrlIdIndices.push_back(e.ctrlId);
          if (e.flags & 0x20) mStateHelper.push_back(static_cast<uint8_t>(e.index));
          trace(3, "mainTask] loaded index %d CtrlID 0x%04x TaskID 0x%04x Flags 0x%02x", e.index, e.ctrlId, e.taskId,
                e.flags);
        }
        mLoaded = true;
        mCount = mMaxElements = static_cast<int>(entries.size());
        askInfo();
        return;
      }
      send(0);
      waitIn(kCount);
      return;
    }
    case kCount:
      if (!reportOfMine()) return;
      if (!isResponse(0) || event_->payload.empty()) {
        trace(0, "mainTask] B. ERROR -- received invalid response for 'GetGetCount'. STOPPED.");
        stop();
        return;
      }
      mMaxElements = event_->payload[0];
      trace(3, "mainTask] number control ID in the list %d", mMaxElements);
      mCount = 0;
      askInfo();
      return;
    case kInfo: {
      if (!reportOfMine()) return;
      if (!isResponse(1) || event_->payload.empty()) {
        trace(0, "mainTask] C. ERROR -- received invalid response for 'GetCtrlIDInfo' with index %d. STOPPED.", mCount);
        stop();
        return;
      }
      const auto b = [this](size_t i) -> uint32_t { return i < event_->payload.size() ? event_->payload[i] : 0; };
      const uint32_t ctrlId = b(0) << 8 | b(1);
      const uint32_t taskId = b(2) << 8 | b(3);
      const uint32_t flags = b(4);
      trace(3, "mainTask] index %d CtrlID 0x%04x TaskID 0x%04x Flags 0x%02x", mCount, ctrlId, taskId, flags);
      mCtrlIdIndices.push_back(ctrlId);
      device_.addCtrlId(mCount, ctrlId, taskId, flags);
      if (flags & 0x20) mStateHelper.push_back(static_cast<uint8_t>(mCount));
      ++mCount;
      askInfo();
      return;
    }
    case kReporting:
      if (!reportOfMine()) return;
      if (event_->payload.empty()) {
        trace(0, "mainTask] D. ERROR -- received invalid resultId=%d and parameterCount=0. STOPPED.", event_->kind);
        stop();
        return;
      }
      if (event_->kind == kVxrResponse) {
        processResponseEvent();
        ++stateStep_;
        askReportingState();
      } else if (event_->kind == kVxrBroadcast) {
        processBroadcastedEvent();
        state_ = kWaiting;
      } else {
        trace(0, "mainTask] E. ERROR -- received invalid resultId=%d mCount=%d. STOPPED.", event_->kind, mCount);
        stop();
      }
      return;
    case kMain:
      state_ = kWaiting;
      if (reportOfMine() && !event_->payload.empty()) {
        if (event_->kind == kVxrResponse) {
          processResponseEvent();
        } else if (event_->kind == kVxrBroadcast) {
          processBroadcastedEvent();
        } else {
          trace(0, "mainTask] F. ERROR -- received invalid resultId=%d mCount=%d. STOPPED.", event_->kind, mCount);
          stop();
          return;
        }
      }
      workOffRequests();
      return;
    default:
      stop();
  }
}

void Vxr200Task1B00::askInfo() {
  if (mCount < mMaxElements) {
    send(1, {static_cast<uint8_t>(mCount)});
    waitIn(kInfo);
    return;
  }
  if (!mLoaded) device_.storeCtrlIdTable();
  trace(3, "mainTask] initialization done.");
  stateStep_ = 0;
  askReportingState();
}

void Vxr200Task1B00::askReportingState() {
  if (stateStep_ < mStateHelper.size()) {
    send(2, {mStateHelper[stateStep_]});
    waitIn(kReporting);
    return;
  }
  mStateHelper.clear();
  trace(3, "mainTask] entry in main loop");
  idleIn(kMain);
  ready_ = true;
  workOffRequests();
}

void Vxr200Task1B00::processResponseEvent() {
  if (event_->function != 2 && event_->function != 3) return;
  const uint8_t index = event_->payload[0];
  const uint8_t flags = event_->payload.size() > 1 ? event_->payload[1] : 0;
  trace(3, "_processResponseEvent] FnId=%d CtrlIdx=%d flags=0x%02x", event_->function, index, flags);
  if (index < mCtrlIdIndices.size()) device_.controlTable().setEnable(mCtrlIdIndices[index], flags & 0x01);
}

void Vxr200Task1B00::processBroadcastedEvent() {
  std::vector<uint32_t> held;
  for (size_t i = 0; i + 1 < event_->payload.size(); i += 2) {
    const uint32_t id = static_cast<uint32_t>(event_->payload[i]) << 8 | event_->payload[i + 1];
    if (id == 0) break;
    held.push_back(id);
  }
  const uint64_t time = event_->time;
  for (uint32_t id : held) {
    if (std::find(mHistory.begin(), mHistory.end(), id) != mHistory.end()) continue;
    trace(3, "_processBroadcastedEvent] DOWN : 0x%04d", id);
    mHistory.push_back(id);
    device_.dispatchCtrlId(id, 1, time);
  }
  for (auto it = mHistory.begin(); it != mHistory.end();) {
    if (std::find(held.begin(), held.end(), *it) != held.end()) {
      ++it;
      continue;
    }
    const uint32_t id = *it;
    trace(3, "_processBroadcastedEvent] UP : 0x%04d", id);
    it = mHistory.erase(it);
    device_.dispatchCtrlId(id, 0, time);
  }
}

void Vxr200Task1B00::workOffRequests() {
  if (pstate_ != kMain) return;
  for (uint32_t id : mRequestDisable) {
    const auto entry = device_.getCtrlIdInfo(id);
    if (entry && entry->enable) send(3, {indexOf(id), 0});
  }
  for (uint32_t id : mRequestEnable) {
    const auto entry = device_.getCtrlIdInfo(id);
    if (!entry || !entry->enable) send(3, {indexOf(id), 1});
  }
  mRequestDisable.clear();
  mRequestEnable.clear();
}

// ---- factory ----

std::unique_ptr<LegacyFeatureTask> createLegacyFeatureTask(uint16_t featureId, YMLegacyHIDDevice& device) {
  switch (featureId) {
    case 0x0005:
      return std::make_unique<Vxr200Task0005>(device);
    case 0x1000:
    case 0x1004:
      return std::make_unique<Vxr200TaskBattery>(featureId, device);
    case 0x1981:
      return std::make_unique<Vxr200Task1981>(device);
    case 0x1B00:
      return std::make_unique<Vxr200Task1B00>(device);
    case 0x2001:
      return std::make_unique<Vxr200Task2001>(featureId, device);
    case 0x40A0:
    case 0x40A2:
      return std::make_unique<Vxr200TaskFnInversion>(featureId, device);
    case 0x6110:
      return std::make_unique<Vxr200Task6110>(device);
    default:
      return nullptr;
  }
}
