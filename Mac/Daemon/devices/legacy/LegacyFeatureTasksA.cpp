// Name and type (0x0005), keyboard backlight (0x1981), the read-then-set tasks (0x2001,
// 0x40A0, 0x40A2) and the touch surface (0x6110).
#include <algorithm>

#include "Mac/Common/DeviceInfo/QBDeviceInfoManager.h"
#include "Mac/Daemon/notices/YMEvent.h"
#include "Mac/Daemon/devices/legacy/LegacyFeatureTasks.h"
#include "Mac/Daemon/devices/legacy/LegacyGestureDevice.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"

using driverclient::kVxrBroadcast;
using driverclient::kVxrError;
using driverclient::kVxrResponse;

namespace {

constexpr uint32_t kLegacyKeyboardAPids[] = {0xB316, 0xB318};

bool isLegacyKeyboardA(const YMLegacyHIDDevice& device) {
  return std::find(std::begin(kLegacyKeyboardAPids), std::end(kLegacyKeyboardAPids), device.productId()) !=
         std::end(kLegacyKeyboardAPids);
}

size_t payloadSize(const driverclient::FeatureReport* event) { return event ? event->payload.size() : 0; }

}  // namespace

// ---- 0x0005 ----

const char* Vxr200Task0005::deviceTypeString(int type) {
  static constexpr const char* kNames[] = {"Keyboard", "RemoteControl", "Numpad",   "Mouse",
                                           "Touchpad", "Trackball",     "Presenter", "Receiver"};
  return type >= 0 && type < 8 ? kNames[type] : "Unknown";
}

std::string Vxr200Task0005::createFilteredName(const std::string& name) {
  std::string out = name;
  auto removeAll = [&out](const std::string& word) {
    bool removed = false;
    for (size_t at; (at = out.find(word)) != std::string::npos; removed = true) out.erase(at, word.size());
    return removed;
  };
  bool removed = removeAll("Corvane ");
  if (!removed) removed = removeAll("Corvanu ");
  if (removed)
    for (size_t at; (at = out.find("  ")) != std::string::npos;) out.erase(at, 1);
  return out;
}

void Vxr200Task0005::clear() {
  mDeviceName.reset();
  mFilteredName.reset();
  mDeviceType = 8;
  mCount = 0;
  mReadCount = 0;
}

void Vxr200Task0005::mainTask() {
  trace(3, "mainTask] entry");
  switch (pstate_) {
    case 0:
    case kQuery: {
      if (!prologue(kQuery)) return;
      mUpdate = false;
      emptyAnswers_ = 0;
      const auto name = stored("DEVNAME");
      const auto type = stored("DEVTYPE");
      if (name && name->isString()) {
        mDeviceName = *name->asString();
        mCount = static_cast<int>(mDeviceName->size());
      } else {
        mUpdate = true;
        if (isLegacyKeyboardA(device_)) {
          mDeviceName = "LegacyKeyboardA Solar Keyboard";
          mCount = static_cast<int>(mDeviceName->size());
        } else {
          trace(1, "mainTask] no Device Name information for PID 0x%08x and LID 0x%08x", device_.productId(),
                device_.locationID());
        }
      }
      if (type && type->readInteger()) {
        mDeviceType = static_cast<int>(*type->readInteger());
        if (isLegacyKeyboardA(device_)) {
          mDeviceType = 0;
          mUpdate = true;
        }
      } else {
        mUpdate = true;
        mDeviceType = 8;
        trace(1, "mainTask] no Device Type information for PID 0x%08x and LID 0x%08x", device_.productId(),
              device_.locationID());
      }
      if (mCount == 0) {
        send(0);
        waitIn(kCount);
        return;
      }
      mReadCount = mDeviceName ? mCount : 0;
      askNextNamePart();
      return;
    }
    case kCount:
      if (!reportOfMine()) return;
      if (!isResponse(0) || payloadSize(event_) < 1) {
        trace(0, "mainTask] ERROR -- received invalid response for F0005FN_GetGetCount");
        stop();
        return;
      }
      mCount = event_->payload[0];
      trace(3, "mainTask] mCount = %d", mCount);
      mReadCount = 0;
      askNextNamePart();
      return;
    case kName: {
      if (!reportOfMine()) return;
      if (!isResponse(1) || payloadSize(event_) < 1) {
        trace(0, "mainTask] ERROR -- for F0005FN_GetDeviceName resultId %d FnId %d count %d", event_->kind,
              event_->function, static_cast<int>(payloadSize(event_)));
        clear();
        stop();
        return;
      }
      const auto end = std::find(event_->payload.begin(), event_->payload.end(), uint8_t{0});
      const std::string part(event_->payload.begin(), end);
      if (part.empty() && ++emptyAnswers_ >= kMaxEmptyNameAnswers) {
        trace(0, "mainTask] ERROR -- for F0005FN_GetDeviceName resultId %d FnId %d count %d", event_->kind,
              event_->function, 0);
        clear();
        stop();
        return;
      }
      mDeviceName = mDeviceName.value_or("") + part;
      mReadCount += static_cast<int>(part.size());
      trace(3, "mainTask] got <%s>", part.c_str());
      trace(3, "mainTask] mReadCount %d mDeviceName '%s'", mReadCount, mDeviceName->c_str());
      askNextNamePart();
      return;
    }
    case kType:
      if (!reportOfMine()) return;
      if (!isResponse(2) || payloadSize(event_) < 1) {
        trace(0, "mainTask] ERROR -- received invalid response for F0005FN_GetDeviceType");
        clear();
        stop();
        return;
      }
      if (event_->payload[0] >= 8) {
        trace(0, "mainTask] ERROR -- received invalid value for F0005FN_GetDeviceType %d", event_->payload[0]);
        clear();
        stop();
        return;
      }
      mDeviceType = event_->payload[0];
      trace(3, "mainTask] mDeviceType = '%s'", deviceTypeString(mDeviceType));
      askNextNamePart();
      return;
    case kIdle:
      state_ = kWaiting;
      return;
    default:
      stop();
  }
}

void Vxr200Task0005::askNextNamePart() {
  if (mReadCount < mCount) {
    trace(3, "mainTask] F0005FN_GetDeviceName mReadCount %d", mReadCount);
    send(1, {static_cast<uint8_t>(mReadCount)});
    waitIn(kName);
    return;
  }
  if (mDeviceType == 8) {
    send(2);
    waitIn(kType);
    return;
  }
  const std::string name = mDeviceName.value_or("");
  if (mUpdate) {
    store("DEVNAME", plist::Value(name));
    store("DEVTYPE", plist::Value(static_cast<int64_t>(mDeviceType)));
    trace(3, "mainTask] persistent storage is updated");
  }
  mFilteredName = createFilteredName(name);
  trace(3, "mainTask] mDeviceType '%s' mDeviceName '%s' mFilteredName '%s'", deviceTypeString(mDeviceType),
        name.c_str(), mFilteredName->c_str());
  if (mDeviceType == 0 && device_.context().configureCapsLock) device_.context().configureCapsLock(device_);
  ready_ = true;
  if (mUpdate && device_.context().updateNameAndType)
    device_.context().updateNameAndType(device_.productId(), device_.deviceAddress(), mDeviceType, *mFilteredName);
  idleIn(kIdle);
}

// ---- 0x1981 ----

void Vxr200Task1981::setPeriod(int64_t seconds) {
  std::lock_guard lock(lock_);
  if (!mayRun("setPeriod")) return;
  trace(3, "setPeriod] new period %d old period %d", static_cast<int>(seconds), mPeriod);
  if (seconds == mPeriod) return;
  static constexpr int64_t kAccepted[] = {0, 2, 5, 10, 20, 60, 180};
  const bool accepted = std::find(std::begin(kAccepted), std::end(kAccepted), seconds) != std::end(kAccepted);
  if (!accepted && !mNeedToUpdate) return;
  if (accepted) {
    mPeriod = static_cast<int>(seconds);
    mNeedToUpdate = true;
  }
  trace(3, "setPeriod]  update period to %d(s)", mPeriod);
  runNow();
}

bool Vxr200Task1981::handleNotification(const char* step) {
  if (!reportOfMine() || event_->kind != kVxrBroadcast) return false;
  if (event_->payload.empty()) {
    trace(1, "mainTask] %s. WARNING -- notification but _event->parameterCount==0", step);
  } else {
    const auto byte = [this](size_t i) { return i < event_->payload.size() ? event_->payload[i] : 0; };
    trace(3, "mainTask] %s. notification %d 0x%02x 0x%02x", step, byte(0), byte(1), byte(2));
    if (mEnableOsd) {
      uint32_t level = byte(0);
      if (byte(2) == 1) level = 101;
      if (byte(2) == 2) level = 102;
      sendOsdEvent(level);
    }
  }
  event_ = nullptr;
  return true;
}

void Vxr200Task1981::sendOsdEvent(uint32_t level) {
  agent::YMEvent event;
  event.kind = agent::YMEvent::kBacklight;
  event.value = level;
  if (device_.context().postEvent) device_.context().postEvent(event);
  if (!event.handled) trace(0, "_sendOsdEvent] ERROR -- Backlight OSD not handled!\n");
}

void Vxr200Task1981::mainTask() {
  trace(3, "mainTask] entry");
  switch (pstate_) {
    case 0:
    case kQuery:
      if (!prologue(kQuery)) return;
      break;
    case kIdle:
      handleNotification("A");
      break;
    case kWrite:
      if (handleNotification("B") || !reportOfMine()) {
        state_ = kWaiting;
        return;
      }
      if (event_->kind != kVxrResponse) {
        trace(0, "mainTask] ERROR -- received Error or Timeout. STOP");
        stop();
        return;
      }
      trace(3, "mainTask] set state is completed.");
      break;
    default:
      stop();
      return;
  }
  idleIn(kIdle);
  if (mNeedToUpdate && mPeriod <= 180) {
    trace(3, "mainTask] set feature period to %d", mPeriod);
    send(0, {static_cast<uint8_t>(mPeriod)});
    mNeedToUpdate = false;
    ready_ = true;
    waitIn(kWrite);
    return;
  }
  ready_ = true;
}

// ---- 0x2001, 0x40A0, 0x40A2 ----

namespace {

ReadThenSetStates statesOf(uint16_t featureId) {
  switch (featureId) {
    case 0x40A0:
      return {1288, 1301, 1342, 1355};
    case 0x40A2:
      return {1491, 1504, 1590, 1603};
    default:
      return {3257, 3270, 3311, 3324};
  }
}

}  // namespace

template <class Interface>
Vxr200ReadThenSetTask<Interface>::Vxr200ReadThenSetTask(uint16_t featureId, YMLegacyHIDDevice& device)
    : LegacyFeatureTask(featureId, device), states_(statesOf(featureId)) {}

template <class Interface>
void Vxr200ReadThenSetTask<Interface>::setFnKeyInversion(bool useFKeysAsStandard) {
  const bool requested = FeatureID() == 0x40A0 && isLegacyKeyboardA(device_) ? useFKeysAsStandard : !useFKeysAsStandard;
  request(requested, "setFnKeyInversion");
}

template <class Interface>
void Vxr200ReadThenSetTask<Interface>::request(bool value, const char* operation) {
  std::lock_guard lock(lock_);
  if (!mayRun(operation)) return;
  mValue = value;
  mNeedToUpdate = true;
  trace(3, "%s] device requested state %d", operation, value ? 1 : 0);
  runNow();
}

template <class Interface>
void Vxr200ReadThenSetTask<Interface>::takeDefault(bool current, uint8_t deviceDefault) {
  mUiDefaultState = deviceDefault == 0 ? 1 : 0;
  store("FNIDEF", plist::Value(static_cast<int64_t>(mUiDefaultState)));
  mValue = deviceDefault != 0;
  mNeedToUpdate = current != mValue;
  if (device_.context().updateDeviceSettings) {
    plist::Dictionary preferences;
    preferences.set("useFKeysAsStandard", plist::Value(mUiDefaultState != 0));
    device_.context().updateDeviceSettings(device_.productId(), preferences);
  }
  trace(3, "mainTask] out of box UI default state %d", mUiDefaultState);
}

template <class Interface>
void Vxr200ReadThenSetTask<Interface>::mainTask() {
  trace(3, "mainTask] entry");
  const int p = pstate_;
  if (p == 0 || p == states_.query) {
    if (!prologue(states_.query)) return;
    trace(3, "mainTask] reading device current state begin ...");
    send(0);
    waitIn(states_.read);
    return;
  }
  if (p == states_.read) {
    if (!reportOfMine()) return;
    if (event_->kind != kVxrResponse) {
      trace(0, "mainTask] A1. ERROR -- received Error or Timeout. STOP");
      stop();
      return;
    }
    if (!event_->payload.empty()) {
      const bool current = event_->payload[0] != 0;
      bool outOfBox = false;
      if (FeatureID() == 0x40A2) {
        const uint8_t deviceDefault = event_->payload.size() > 1 ? event_->payload[1] : 0;
        trace(3, "mainTask] device current state %d device default_state %d", current, deviceDefault);
        if (mUiDefaultState == -1) {
          const auto storedDefault = stored("FNIDEF");
          if (storedDefault && storedDefault->readInteger()) {
            mUiDefaultState = static_cast<int>(*storedDefault->readInteger());
          } else {
            takeDefault(current, deviceDefault);
            outOfBox = true;
          }
        }
      }
      if (outOfBox) {
      } else if (mNeedToUpdate && current == mValue) {
        mNeedToUpdate = false;
        trace(3, FeatureID() == 0x40A2 ? "mainTask] A3. device current state %d in sync with UI ..."
                                       : "mainTask] A3. device current state %d in sync ...",
              current);
      } else if (mNeedToUpdate) {
        trace(3, "mainTask] A4. device current state %d device requested state %d", current, mValue);
      } else {
        mValue = current;
        trace(3, "mainTask] A2. device current state %d", current);
      }
    }
    ready_ = true;
    trace(3, "mainTask] reading device state is completed.");
    idleIn(states_.idle);
  } else if (p == states_.write) {
    if (!reportOfMine()) return;
    if (event_->kind != kVxrResponse) {
      trace(0, "mainTask] B1. ERROR -- received Error or Timeout. STOP");
      stop();
      return;
    }
    trace(3, "mainTask] setting device state is completed.");
    idleIn(states_.idle);
  } else if (p != states_.idle) {
    stop();
    return;
  }
  if (mNeedToUpdate) {
    trace(3, "mainTask] setting device state to %d begin ...", mValue);
    send(1, {static_cast<uint8_t>(mValue ? 1 : 0)});
    mNeedToUpdate = false;
    waitIn(states_.write);
    return;
  }
  state_ = kWaiting;
}

template class Vxr200ReadThenSetTask<QBVxr200Feature2001>;
template class Vxr200ReadThenSetTask<QBVxr200FeatureFnInversion>;

// ---- 0x6110 ----

std::optional<std::vector<uint8_t>> Vxr200Task6110::capability() const {
  if (!mayRun("capability")) return std::nullopt;
  return mCapability;
}

void Vxr200Task6110::setMode(int mode) {
  std::lock_guard lock(lock_);
  if (!mayRun("setMode")) return;
  mMode = mode >= 0 && mode <= 3 ? mode : 0;
  mNeedToUpdate = true;
  runNow();
}

void Vxr200Task6110::setCapability() {
  auto* gesture = dynamic_cast<LegacyGestureDevice*>(device_.gestureDevice());
  if (mCapability.size() < 7 || !gesture) return;
  const int maxX = mCapability[0] << 8 | mCapability[1];
  const int maxY = mCapability[2] << 8 | mCapability[3];
  const int resolution = mCapability[4] << 8 | mCapability[5];
  int quadrant = mCapability[6];
  if (quadrant == 3) {
    quadrant = 4;
  } else if (quadrant == 4) {
    quadrant = 3;
  }
  trace(3, "_set_capability] %d %d %d %d", maxX, maxY, resolution, quadrant);
  gesture->setDeviceMaxXMaxYResXResYOrgQuadrant(maxX, maxY, resolution, resolution, quadrant);
}

void Vxr200Task6110::sendMode() {
  trace(3, "_set_mode] set raw mode to %d", mMode);
  send(2, {static_cast<uint8_t>(mMode)});
  mNeedToUpdate = false;
}

void Vxr200Task6110::mainTask() {
  trace(3, "mainTask] entry");
  switch (pstate_) {
    case 0:
    case kQuery:
      if (!prologue(kQuery, true)) return;
      send(0);
      waitIn(kInfo);
      return;
    case kInfo:
      if (!reportOfMine()) return;
      if (!isResponse(0) || event_->payload.empty()) {
        trace(0, "mainTask] ERROR -- received invalid response for 'GetTouchpadInfo'. STOPPED.");
        stop();
        return;
      }
      mCapability = event_->payload;
      trace(3, "mainTask] GetTouchpadInfo %02x %02x %04x %02x ...\n", mCapability[0],
            mCapability.size() > 1 ? mCapability[1] : 0, 0, mCapability.size() > 6 ? mCapability[6] : 0);
      setCapability();
      send(1);
      waitIn(kRawMode);
      return;
    case kRawMode:
      if (!reportOfMine()) return;
      if (!isResponse(1) || event_->payload.empty()) {
        trace(0, "mainTask] ERROR -- received invalid response for 'GetRawMode'. STOPPED.");
        stop();
        return;
      }
      trace(3, "mainTask] GetRawMode %02x\n", event_->payload[0]);
      if (!mNeedToUpdate && event_->payload[0] != mMode) {
        if (event_->payload[0] > 3) {
          mMode = 0;
          mNeedToUpdate = true;
        } else {
          mMode = event_->payload[0];
        }
      }
      ready_ = true;
      idleIn(kIdle);
      break;
    case kIdle:
      state_ = kWaiting;
      if (reportOfMine()) {
        const auto& e = *event_;
        if (e.kind == kVxrError) {
          trace(0, "mainTask] ERROR -- received invalid response for %d, error code %d", e.function,
                e.payload.empty() ? 0 : e.payload[0]);
        } else if (e.kind == kVxrBroadcast && e.payload.empty()) {
          trace(0, "mainTask] ERROR -- received event %d but payload length is 0!", e.function);
        } else if (e.kind == kVxrBroadcast && e.function == 0) {
          trace(0, "mainTask] ERROR -- received event 'RawTouchPoints'");
        } else if (e.kind == kVxrBroadcast && e.function == 1) {
          trace(0, "mainTask] ERROR -- received event 'StatusChanged' %02x", e.payload[0]);
        } else {
          const auto b = [&e](size_t i) { return i < e.payload.size() ? e.payload[i] : 0; };
          trace(3, "mainTask] received resultId %d functionId %d data: %02x %02x %02x %02x %02x", e.kind, e.function,
                b(0), b(1), b(2), b(3), b(4));
        }
      }
      break;
    default:
      stop();
      return;
  }
  if (mNeedToUpdate && ready_) sendMode();
}
