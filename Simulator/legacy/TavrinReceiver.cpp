#include "Simulator/legacy/TavrinReceiver.h"

#include <algorithm>

#include "CorvBrivelDriver/layouts/ByteOrder.h"
#include "CorvBrivelDriver/layouts/PavriBytes.h"
#include "CorvBrivelDriver/layouts/VextorBytes.h"

namespace sim::legacy {

namespace pavri = corvdrv::pavri;
namespace vxr10 = corvdrv::vxr10;

namespace {
Bytes pavriReport(uint8_t index, uint8_t type) {
  Bytes r(pavri::kShortSize, 0);
  r[0] = pavri::kShortId;
  r[pavri::kDeviceIndex] = index;
  r[pavri::kType] = type;
  return r;
}

Bytes vxr10Error(uint8_t index, uint8_t subId, uint8_t reg, uint8_t code) {
  return {corvdrv::vxr::kShortId, index, vxr10::kError, subId, reg, code, 0};
}
}  // namespace

hid::DeviceInfo tavrinReceiverInfo(const std::string& path) {
  hid::DeviceInfo info;
  info.path = path;
  info.vendorId = CORV_VENDOR_ID;
  info.productId = 0xC0B7;
  info.transport = "USB";
  info.product = "Corvane Tavrin Receiver";
  info.serialNumber = "TV-0042-7A";
  info.usagePairs = {{0x0001, 0x0002}, {0xFF00, 0x0001}, {0xFF00, 0x0002}};
  info.maxInputReportSize = 32;
  info.maxOutputReportSize = 20;
  return info;
}

TavrinReceiver::Mouse* TavrinReceiver::mouse(uint8_t index) {
  auto it = mice_.find(index);
  return it == mice_.end() ? nullptr : &it->second;
}

std::vector<Bytes> TavrinReceiver::handle(std::span<const uint8_t> r) {
  std::vector<Bytes> out;
  if (r.size() < 3) return out;
  if (r[0] == pavri::kShortId && r[1] == pavri::kReceiverIndex) {
    if (r[2] == pavri::kCommandSwitch && r.size() > 3) switched_ = r[3];
    if (r[2] == pavri::kCommandAnnounce)
      for (const auto& [index, m] : mice_)
        if (auto notice = connectionNotice(index)) out.push_back(*notice);
    return out;
  }
  if (!corvdrv::vxr::isVextorReportId(r[0]) || r.size() < 4) return out;
  Mouse* m = mouse(r[1]);
  if (!m) {
    out.push_back(vxr10Error(r[1], r[2], r[3], 0x09));
    return out;
  }
  if (r[2] == vxr10::kWriteShort || r[2] == vxr10::kReadShort) {
    if (auto answer = registerCommand(r[1], *m, r)) out.push_back(*answer);
    return out;
  }
  // A Vextor 2.0 request: the old mouse does not know it.
  if (m->answers) out.push_back(vxr10Error(r[1], r[2], r[3], 0x01));
  return out;
}

std::optional<Bytes> TavrinReceiver::registerCommand(uint8_t index, Mouse& m, std::span<const uint8_t> r) {
  if (!m.answers) return std::nullopt;
  const bool write = r[2] == vxr10::kWriteShort;
  const uint8_t reg = r[3];
  auto p = [&](size_t i) -> uint8_t { return 4 + i < r.size() ? r[4 + i] : 0; };
  Bytes answer = {corvdrv::vxr::kShortId, index, r[2], reg, 0, 0, 0};
  switch (reg) {
    case vxr10::kRegNotifications:
      if (write) m.notifications = p(0);
      answer[4] = m.notifications;
      break;
    case vxr10::kRegFeatureFlags:
      if (write) m.featureFlags = p(0);
      answer[4] = m.featureFlags;
      break;
    case vxr10::kRegSensorResolution:
      if (write) m.sensorResolution = p(0);
      answer[4] = m.sensorResolution;
      break;
    case vxr10::kRegFirmware:
      if (write) return vxr10Error(index, r[2], reg, 0x03);
      answer[4] = p(0);
      if (p(0) == vxr10::kFirmwareVersion) {
        answer[5] = m.firmwareMajor;
        answer[6] = m.firmwareMinor;
      } else if (p(0) == vxr10::kFirmwareBuild) {
        answer[5] = static_cast<uint8_t>(m.firmwareBuild >> 8);
        answer[6] = static_cast<uint8_t>(m.firmwareBuild);
      } else {
        return vxr10Error(index, r[2], reg, 0x02);
      }
      break;
    case vxr10::kRegBatteryMileage:
      if (write) return vxr10Error(index, r[2], reg, 0x03);
      std::copy(m.mileage.begin(), m.mileage.end(), answer.begin() + 4);
      break;
    case vxr10::kRegBatteryLevelSteps:
      if (write) return vxr10Error(index, r[2], reg, 0x03);
      answer[4] = m.levelSteps[0];
      answer[5] = m.levelSteps[1];
      break;
    default:
      return vxr10Error(index, r[2], reg, 0x02);
  }
  if (write) std::fill(answer.begin() + 4, answer.end(), 0);
  return answer;
}

std::optional<Bytes> TavrinReceiver::connectionNotice(uint8_t index) const {
  auto it = mice_.find(index);
  if (it == mice_.end()) return std::nullopt;
  Bytes r = pavriReport(index, pavri::kTypeConnection);
  corvdrv::putLE<uint16_t>(r.data() + pavri::kConnectionProduct, it->second.productId);
  corvdrv::putLE<uint32_t>(r.data() + pavri::kConnectionMask, it->second.reportMask);
  return r;
}

Bytes TavrinReceiver::linkStatus(uint8_t index, bool lost) const {
  Bytes r = pavriReport(index, pavri::kTypeLinkStatus);
  r[pavri::kLinkFlags] = lost ? pavri::kLinkLostBit : 0;
  return r;
}

Bytes TavrinReceiver::unpaired(uint8_t index) {
  mice_.erase(index);
  switched_ &= static_cast<uint8_t>(~(index >= 1 && index <= 8 ? 1u << (index - 1) : 0u));
  return pavriReport(index, pavri::kTypeUnpaired);
}

Bytes TavrinReceiver::mouseInput(uint8_t index, uint16_t buttons, int dx, int dy, int8_t wheel, int8_t pan) const {
  const bool isSwitched = index >= 1 && index <= 8 && (switched_ >> (index - 1)) & 1;
  if (!isSwitched) {
    Bytes plain = {0x02, static_cast<uint8_t>(buttons), 0, 0, 0, static_cast<uint8_t>(wheel)};
    corvdrv::pack12(plain.data() + 2, std::clamp(dx, -2047, 2047), std::clamp(dy, -2047, 2047));
    return plain;
  }
  Bytes r = pavriReport(index, pavri::kTypeMouse);
  corvdrv::putLE<uint16_t>(r.data() + pavri::kMouseButtons, buttons);
  corvdrv::pack12(r.data() + pavri::kMouseXY, std::clamp(dx, -2047, 2047), std::clamp(dy, -2047, 2047));
  r[pavri::kMouseWheel] = static_cast<uint8_t>(wheel);
  r[pavri::kMousePan] = static_cast<uint8_t>(pan);
  return r;
}

Bytes TavrinReceiver::batteryNotice(uint8_t index) const {
  Bytes r = {corvdrv::vxr::kShortId, index, vxr10::kRegBatteryMileage, 0, 0, 0, 0};
  auto it = mice_.find(index);
  if (it != mice_.end()) std::copy(it->second.mileage.begin(), it->second.mileage.end(), r.begin() + 3);
  return r;
}

}  // namespace sim::legacy
