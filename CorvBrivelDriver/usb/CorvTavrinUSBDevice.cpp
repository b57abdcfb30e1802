#include "CorvBrivelDriver/usb/CorvTavrinUSBDevice.h"

#include <array>
#include <vector>

#include "CorvBrivelDriver/layouts/PavriBytes.h"
#include "CorvBrivelDriver/layouts/VextorBytes.h"

namespace corvdrv {

namespace {

constexpr size_t kMaxMessage = 96;

// The receiver reports the shim sees: (length, report id).
constexpr std::array<std::pair<size_t, uint8_t>, 4> kShimInput = {{{vxr::kShortSize, vxr::kShortId},
                                                                   {vxr::kLongSize, vxr::kLongId},
                                                                   {pavri::kShortSize, pavri::kShortId},
                                                                   {pavri::kLongSize, pavri::kLongId}}};

bool isOneOf(std::span<const uint8_t> r, std::span<const std::pair<size_t, uint8_t>> kinds) {
  for (const auto& [length, id] : kinds)
    if (r.size() == length && r[0] == id) return true;
  return false;
}

}  // namespace

CorvTavrinUSBDevice::CorvTavrinUSBDevice(ReceiverPorts ports) : ports_(ports) {}

CorvTavrinUSBDevice::~CorvTavrinUSBDevice() = default;

IOReturn CorvTavrinUSBDevice::Start() {
  shim_ = std::make_unique<CorvVextorShim>(*this, ports_.queue, ports_.virtualMice, ports_.settings, ports_.log);
  const IOReturn result = shim_->Start();
  shim_->enumerateDevices();
  return result;
}

void CorvTavrinUSBDevice::Stop() {
  stopping_ = true;
  if (shim_) shim_->Stop();
}

IOReturn CorvTavrinUSBDevice::handleReport(uint64_t time, std::span<const uint8_t> report) {
  if (stopping_) return kIOReturnOffline;
  if (report.empty()) return kIOReturnSuccess;
  if (shim_ && isOneOf(report, kShimInput)) {
    const std::vector<uint8_t> copy(report.begin(), report.end());
    if (shim_->handleMessageFromDevice(time, copy) == CorvVextorShim::kConsumed) return kIOReturnSuccess;
    if (stopping_) return kIOReturnSuccess;
    ports_.host.handleReport(time, copy);
    return kIOReturnSuccess;
  }
  ports_.host.handleReport(time, report);
  return kIOReturnSuccess;
}

IOReturn CorvTavrinUSBDevice::setReport(std::span<const uint8_t> report) {
  if (stopping_) return kIOReturnOffline;
  if (report.empty()) return kIOReturnBadArgument;
  constexpr std::array<std::pair<size_t, uint8_t>, 2> kShimOutput = {
      {{vxr::kShortSize, vxr::kShortId}, {vxr::kLongSize, vxr::kLongId}}};
  if (shim_ && isOneOf(report, kShimOutput)) {
    const std::vector<uint8_t> copy(report.begin(), report.end());
    if (shim_->handleMessageFromClient(uptimeNs(ports_.queue), copy) == CorvVextorShim::kConsumed)
      return kIOReturnSuccess;
    if (stopping_) return kIOReturnSuccess;
    return ports_.device.setReport(copy);
  }
  return ports_.device.setReport(report);
}

IOReturn CorvTavrinUSBDevice::sendMessageToDevice(uint64_t, std::span<const uint8_t> bytes, uint8_t) {
  if (stopping_) return kIOReturnOffline;
  if (bytes.empty() || bytes.size() > kMaxMessage) return kIOReturnBadArgument;
  return ports_.device.setReport(bytes);
}

IOReturn CorvTavrinUSBDevice::sendMessageToClient(uint64_t time, std::span<const uint8_t> bytes, uint8_t) {
  if (stopping_) return kIOReturnOffline;
  if (bytes.empty() || bytes.size() > kMaxMessage) return kIOReturnBadArgument;
  ports_.host.handleReport(time, bytes);
  return kIOReturnSuccess;
}

}  // namespace corvdrv
