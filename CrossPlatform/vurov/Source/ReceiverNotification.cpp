#include "CrossPlatform/vurov/Source/ReceiverNotification.h"

#include "CrossPlatform/vurov/Source/Vxr10Message.h"

namespace vurov::receiver {
namespace {

constexpr size_t kAddressSize = 6;
constexpr size_t kMaxPassKey = kLongNotification - 4;  // bytes 4 to 19

std::optional<unsigned> slot_of_index(Byte index, unsigned slotCount) {
  if (index < 1 || index == vxr10::kReceiverIndex || index > slotCount) return std::nullopt;
  return static_cast<unsigned>(index - 1);
}

std::string address_at(std::span<const Byte> report, size_t first) {
  return to_formatted_byte_string(report.subspan(first, kAddressSize));
}

}  // namespace

std::string to_formatted_byte_string(std::span<const Byte> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = bytes.size(); i-- > 0;) {
    if (!text.empty()) text.push_back(':');
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return text;
}

Notification parse_notification(std::span<const Byte> report, unsigned slotCount) {
  if (report.size() < kMinimumReport) return NotANotification{"report shorter than 7 bytes"};
  const Byte index = report[vxr10::kDeviceIndex];
  const Byte subId = report[vxr10::kSubId];
  const bool isLong = report.size() >= kLongNotification;

  switch (subId) {
    case NotificationId::DeviceConnection: {
      if (report[3] == kUnpairedMarker) return NotANotification{};
      const auto slot = slot_of_index(index, slotCount);
      if (!slot) return NotANotification{"device index outside the slots"};
      return DeviceConnection{*slot, static_cast<uint16_t>(report[5] | report[6] << 8),
                              static_cast<Byte>(report[4] & kDeviceTypeMask), report[3],
                              (report[4] & kLinkDownBit) == 0};
    }
    case NotificationId::DeviceUnpaired: {
      if (report[3] != kUnpairedMarker) return NotANotification{};
      const auto slot = slot_of_index(index, slotCount);
      if (!slot) return NotANotification{"device index outside the slots"};
      return DeviceUnpaired{*slot};
    }
    case NotificationId::LockingChange:
      return LockingChange{report[3], report[4]};
    case NotificationId::PassKeyDisplay: {
      if (!isLong) return NotANotification{"long notification on a short report"};
      const size_t count = report[3];
      if (count > kMaxPassKey) return NotANotification{"pass-key count beyond the report"};
      return PassKeyDisplay{address_at(report, 10),
                            std::vector<Byte>(report.begin() + 4, report.begin() + 4 + static_cast<ptrdiff_t>(count))};
    }
    case NotificationId::PassKeyEntry:
      if (!isLong) return NotANotification{"long notification on a short report"};
      return PassKeyEntry{address_at(report, 4), report[3]};
    case NotificationId::DiscoveryAdvertise:
    case NotificationId::DiscoveryRecovery:
      if (!isLong) return NotANotification{"long notification on a short report"};
      if (report[5] > 3) return NotANotification{"discovery part above 3"};
      return DiscoveryPart{subId == NotificationId::DiscoveryRecovery,
                           static_cast<uint16_t>(report[3] | report[4] << 8), report[5],
                           std::vector<Byte>(report.begin(), report.begin() + kLongNotification)};
    case NotificationId::DiscoveryStatus:
      return DiscoveryStatus{report[3], report[4]};
    case NotificationId::PairingStatus:
      if (!isLong) return NotANotification{"long notification on a short report"};
      return PairingStatus{address_at(report, 5), report[11], report[3], report[4]};
    case NotificationId::DfuControlTimeout:
      return DfuControlTimeout{};
    case vxr10::SubId::WriteShort:
      if (index == vxr10::kReceiverIndex && report[vxr10::kRegister] == vxr10::Register::Notifications)
        return RegisterZeroWritten{};
      return NotANotification{};
    default:
      return NotANotification{};
  }
}

std::optional<unsigned> routing_slot(std::span<const Byte> report, unsigned slotCount) {
  if (report.size() < kMinimumReport) return std::nullopt;
  const Byte subId = report[vxr10::kSubId];
  if (subId == NotificationId::DeviceUnpaired || subId == NotificationId::DeviceConnection) return std::nullopt;
  return slot_of_index(report[vxr10::kDeviceIndex], slotCount);
}

std::optional<unsigned> forwarding_slot(std::span<const Byte> report, unsigned slotCount) {
  if (report.size() < kMinimumReport) return std::nullopt;
  return slot_of_index(report[vxr10::kDeviceIndex], slotCount);
}

}  // namespace vurov::receiver
