#include "CorvBrivelDriver/usb/CorvVextorShim.h"

#include <algorithm>
#include <string>

#include "CorvBrivelDriver/layouts/ByteOrder.h"
#include "CorvBrivelDriver/layouts/PavriBytes.h"
#include "CorvBrivelDriver/layouts/VextorBytes.h"
#include "CorvBrivelDriver/layouts/VirtualDescriptors.h"

namespace corvdrv {

namespace {

constexpr size_t kMinMessage = 3;
constexpr size_t kMaxMessage = 47;
constexpr uint8_t kReceiverTransport = 2;
// Bytes 2 and 3 of the host's receiver message that ends every mouse's Pavri mode.
constexpr uint8_t kLeavePavri0 = 0xA0;
constexpr uint8_t kLeavePavri1 = 0xD5;
// The receiver's Pavri reports carry their fields up to byte 9.
constexpr size_t kPavriFields = 10;

bool isMouseIndex(uint8_t index) { return index >= 1 && index <= 6; }

}  // namespace

CorvVextorShim::CorvVextorShim(ReceiverDevice& receiver, DriverQueue& queue, VirtualHidDeviceFactory& mice,
                               const LegacyProductSettings& settings, DriverLog& log)
    : receiver_(receiver), queue_(queue), mice_(mice), settings_(settings), log_(log) {}

CorvVextorShim::~CorvVextorShim() {
  if (timer_) timer_->cancel();
}

IOReturn CorvVextorShim::Start() {
  state_ = Running;
  return kIOReturnSuccess;
}

void CorvVextorShim::Stop() {
  state_ = Stopping;
  if (timer_) timer_->cancel();
  timer_.reset();
  state_ = Stopped;
}

// ---- entries ----

CorvVextorShim::VxrDeviceInfo* CorvVextorShim::existingDevice(uint8_t deviceIndex) {
  VxrDeviceInfo& e = entries_[indexMap_[deviceIndex]];
  return indexMap_[deviceIndex] < entryCount_ && e.inUse && e.deviceIndex == deviceIndex ? &e : nullptr;
}

CorvVextorShim::VxrDeviceInfo* CorvVextorShim::findDevice(uint8_t deviceIndex) {
  if (VxrDeviceInfo* e = existingDevice(deviceIndex)) return e;
  size_t slot = kMaxEntries;
  for (size_t i = 0; i < entryCount_; ++i)
    if (!entries_[i].inUse) {
      slot = i;  // cleared by an unpairing: reused
      break;
    }
  if (slot == kMaxEntries && entryCount_ < kMaxEntries) slot = entryCount_++;
  if (slot == kMaxEntries) {
    if (!loggedFull_)
      log_.write("receiver shim: all " + std::to_string(kMaxEntries) + " device entries in use; messages of device " +
                 std::to_string(deviceIndex) + " pass unchanged");
    loggedFull_ = true;
    return nullptr;
  }
  entries_[slot] = VxrDeviceInfo{};
  entries_[slot].inUse = true;
  entries_[slot].deviceIndex = deviceIndex;
  indexMap_[deviceIndex] = static_cast<uint8_t>(slot);
  return &entries_[slot];
}

// ---- host to receiver ----

int CorvVextorShim::handleMessageFromClient(uint64_t time, std::span<const uint8_t> m) {
  if (m.empty() || !running()) return kConsumed;
  if (m.size() < kMinMessage || m.size() > kMaxMessage) return kConsumed;
  if (!vxr::isVextorReportId(m[0])) return kPassOn;
  const uint8_t index = m[vxr::kDeviceIndex];
  if (index == pavri::kReceiverIndex) {
    if (m.size() > 3 && m[2] == kLeavePavri0 && m[3] == kLeavePavri1) {
      setSwitchedState(0);
      sendMessageToClient(time, m, m[0]);
      return kConsumed;
    }
    return kPassOn;
  }
  if (!isMouseIndex(index)) return kPassOn;
  VxrDeviceInfo* entry = findDevice(index);
  if (!entry) return kPassOn;
  if (entry->productId == 0) {
    enumerateDevices();
    return kConsumed;
  }
  if (!entry->interface) return kPassOn;
  entry->interface->handleVxrCommand(m);
  return kConsumed;
}

// ---- receiver to host ----

int CorvVextorShim::handleMessageFromDevice(uint64_t, std::span<const uint8_t> m) {
  if (!running() || m.size() < kMinMessage) return kConsumed;
  if (vxr::isVextorReportId(m[0])) {
    VxrDeviceInfo* entry = findDevice(m[vxr::kDeviceIndex]);
    if (!entry || !entry->interface) return kPassOn;
    const uint8_t subId = m[vxr10::kSubId];
    if (subId == pavri::kTypeUnpaired || subId == pavri::kTypeConnection) return kPassOn;
    entry->features.process_vxr10_response(m);
    if (inFlight_ && (subId & 0x80)) {
      dequeueMessageToDevice();
      sendNextMessageToDevice();
    }
    return kConsumed;
  }
  if (m[0] == pavri::kShortId || m[0] == pavri::kLongId) {
    handlePavriNotification(m);
    return kConsumed;
  }
  return kPassOn;
}

void CorvVextorShim::handlePavriNotification(std::span<const uint8_t> m) {
  if (!running()) return;
  const uint8_t index = m[pavri::kDeviceIndex];
  const uint8_t type = m[pavri::kType];
  if (type == pavri::kTypeConnection && m.size() >= kPavriFields && !(m[pavri::kConnectionFlags] & pavri::kConnectionIgnoreBit)) {
    if (VxrDeviceInfo* entry = findDevice(index)) {
      const auto productId = getLE<uint16_t>(m.data() + pavri::kConnectionProduct);
      if (productId != entry->productId) {
        entry->productId = productId;
        entry->reportMask = getLE<uint32_t>(m.data() + pavri::kConnectionMask);
        initializeDevice(*entry);
      }
    }
  }
  if (type == pavri::kTypeLinkStatus && m.size() > pavri::kLinkFlags) {
    if (VxrDeviceInfo* entry = existingDevice(index)) {
      const bool lost = m[pavri::kLinkFlags] & pavri::kLinkLostBit;
      if (entry->interface) entry->interface->linkStatusChange(lost);
      if (lost && entry->mouse) {
        // Every button up; the report keeps the virtual mouse's report id.
        std::array<uint8_t, kVirtualMouseReportSize> release{};
        release[0] = pavri::kTypeMouse;
        entry->mouse->sendInputReport(release);
      }
    }
  }
  if (type == pavri::kTypeUnpaired) {
    if (VxrDeviceInfo* entry = existingDevice(index)) {
      releaseEntryObjects(*entry);
      *entry = VxrDeviceInfo{};
      loggedFull_ = false;
    }
  }
  if (type == pavri::kTypeMouse && m.size() >= kPavriFields) {
    VxrDeviceInfo* entry = existingDevice(index);
    if (!entry || !entry->mouse) return;
    std::array<uint8_t, kPavriFields> r{};
    std::copy_n(m.begin(), kPavriFields, r.begin());
    uint16_t buttons = getLE<uint16_t>(r.data() + pavri::kMouseButtons);
    auto wheel = static_cast<int8_t>(r[pavri::kMouseWheel]);
    auto pan = static_cast<int8_t>(r[pavri::kMousePan]);
    const EmulatedFeatures& f = entry->features;
    if (f.controls) {
      buttons = f.controls->process_button_report(buttons);
      pan = f.controls->process_acpan_report(pan);
    }
    if (f.hiResWheel) {
      buttons = f.hiResWheel->process_button_report(buttons);
      wheel = f.hiResWheel->process_wheel_report(wheel);
    }
    if (f.wheelDiversion) wheel = f.wheelDiversion->process_wheel_report(wheel);
    if (f.pointerScaling) f.pointerScaling->process_mouse_12bit_report(r.data() + pavri::kMouseXY);
    putLE<uint16_t>(r.data() + pavri::kMouseButtons, buttons);
    r[pavri::kMouseWheel] = static_cast<uint8_t>(wheel);
    r[pavri::kMousePan] = static_cast<uint8_t>(pan);
    // Bytes 2 to 9 are the virtual mouse's report: type 0x02 is its report id.
    entry->mouse->sendInputReport(std::span<const uint8_t>(r.data() + pavri::kType, kVirtualMouseReportSize));
  }
}

void CorvVextorShim::releaseEntryObjects(VxrDeviceInfo& entry) {
  if (entry.mouse) stopVirtualHIDDevice(entry);
  entry.features = EmulatedFeatures{};
  entry.interface.reset();
  entry.vxr10.reset();
  entry.mouse.reset();
}

void CorvVextorShim::initializeDevice(VxrDeviceInfo& entry) {
  releaseEntryObjects(entry);
  entry.initialisation = Emulated;
  const ReceiverProductRow* row = settings_.receiverRow(entry.productId);
  if (!row) {
    entry.initialisation = NotSupported;
    return;
  }
  entry.interface = CorvVextorInterface::create(&receiver_.hostInput(), queue_, entry.deviceIndex);
  entry.vxr10 = std::make_shared<CorvVextor10Interface>(entry.deviceIndex, *this, queue_);
  startVirtualHIDDevice(entry);
  entry.features = EmulatedFeatures::build(row->features, entry.interface.get());
  EmulatedFeatures& f = entry.features;
  if (f.firmware) {
    f.firmware->setVextor10FwVersionInterface(entry.vxr10);
    f.firmware->setInfo(entry.productId, kReceiverTransport, settings_.receiverFirmwarePrefix, 0, 0, 0);
  }
  if (f.nameAndType) f.nameAndType->setInfo(row->displayName, row->deviceType);
  if (f.battery) f.battery->setVextor10BatteryInterface(entry.vxr10, row->batteryRegister, row->rechargeable);
  if (f.controls) {
    f.controls->setControls(row->controls);
    f.controls->setVextor10SmartScrollInterface(entry.vxr10, entry.register01);
  }
  if (f.hiResWheel) f.hiResWheel->setHiResInterface(entry.vxr10, entry.register01);
  if (f.pointerScaling && row->scaling)
    f.pointerScaling->setDpiInterface(entry.vxr10, row->scaling->factor, row->scaling->normal, row->scaling->high);
}

void CorvVextorShim::startVirtualHIDDevice(VxrDeviceInfo& entry) {
  entry.mouse = CorvVirtualHIDDevice::createWithProvider(mice_, queue_, entry.deviceIndex, entry.reportMask);
  if (entry.mouse) setSwitchedMode(entry.deviceIndex, true);
}

void CorvVextorShim::stopVirtualHIDDevice(VxrDeviceInfo& entry) {
  setSwitchedMode(entry.deviceIndex, false);
  entry.mouse.reset();
}

// ---- the message queue to the receiver ----

IOReturn CorvVextorShim::sendMessageToDevice(uint64_t time, std::span<const uint8_t> bytes, uint8_t reportId) {
  if (!running()) return kIOReturnOffline;
  if (bytes.size() < kMinMessage || bytes.size() > kMaxMessage) return kIOReturnBadArgument;
  findDevice(bytes[vxr::kDeviceIndex]);
  const IOReturn queued = queueMessageToDevice(time, bytes, reportId);
  if (queued != kIOReturnSuccess) return queued;
  if (!inFlight_) sendNextMessageToDevice();
  return kIOReturnSuccess;
}

IOReturn CorvVextorShim::sendMessageToClient(uint64_t time, std::span<const uint8_t> bytes, uint8_t reportId) {
  if (!running()) return kIOReturnOffline;
  if (bytes.size() < kMinMessage || bytes.size() > kMaxMessage) return kIOReturnBadArgument;
  findDevice(bytes[vxr::kDeviceIndex]);
  return receiver_.sendMessageToClient(time, bytes, reportId);
}

IOReturn CorvVextorShim::queueMessageToDevice(uint64_t time, std::span<const uint8_t> bytes, uint8_t reportId) {
  if (bytes.empty() || bytes.size() > kMaxMessage) return kIOReturnBadArgument;
  if (messages_.size() >= kMaxQueued) return kIOReturnOverrun;
  messages_.push_back({time, reportId, std::vector<uint8_t>(bytes.begin(), bytes.end())});
  return kIOReturnSuccess;
}

IOReturn CorvVextorShim::sendNextMessageToDevice() {
  if (messages_.empty() || inFlight_) return kIOReturnNotReady;
  const QueuedMessage& next = messages_.front();
  const IOReturn sent = receiver_.sendMessageToDevice(next.time, next.bytes, static_cast<uint8_t>(next.reportId));
  if (sent != kIOReturnSuccess) return sent;
  inFlight_ = true;
  startMessageTimeout();
  return kIOReturnSuccess;
}

void CorvVextorShim::dequeueMessageToDevice() {
  if (!messages_.empty()) messages_.pop_front();
  inFlight_ = false;
  if (timer_) timer_->cancel();
  timer_.reset();
}

void CorvVextorShim::startMessageTimeout() {
  if (timer_) timer_->cancel();
  timer_ = queue_.addTimer(kMessageTimeout, [this] { MessageTimeout(); });
}

void CorvVextorShim::MessageTimeout() {
  if (!running() || !inFlight_) return;
  dequeueMessageToDevice();
  sendNextMessageToDevice();
}

// ---- receiver commands ----

void CorvVextorShim::sendReceiverCommand(uint8_t command, uint8_t parameter) {
  std::array<uint8_t, pavri::kShortSize> r{};
  r[0] = pavri::kShortId;
  r[pavri::kDeviceIndex] = pavri::kReceiverIndex;
  r[pavri::kType] = command;
  r[3] = parameter;
  receiver_.sendMessageToDevice(uptimeNs(queue_), r, pavri::kShortId);
}

void CorvVextorShim::setSwitchedState(uint8_t bits) {
  switched_ = bits;
  sendReceiverCommand(pavri::kCommandSwitch, bits);
}

void CorvVextorShim::setSwitchedMode(uint8_t deviceIndex, bool on) {
  if (deviceIndex < 1 || deviceIndex > 8) return;
  const auto bit = static_cast<uint8_t>(1u << (deviceIndex - 1));
  setSwitchedState(static_cast<uint8_t>(on ? switched_ | bit : switched_ & ~bit));
}

void CorvVextorShim::enumerateDevices() { sendReceiverCommand(pavri::kCommandAnnounce, 0); }

}  // namespace corvdrv
