#include "CrossPlatform/vurov/Source/Vxr10Requests.h"

#include <cmath>
#include <string>
#include <vector>

namespace vurov::vxr10 {
namespace {

Byte low(int value) { return static_cast<Byte>(static_cast<unsigned>(value) & 0xFF); }

// The reply read as if padded with zero bytes.
Byte at(std::span<const Byte> reply, size_t i) { return i < reply.size() ? reply[i] : 0; }

Bytes receiver_short(Byte subId, Byte reg, Byte p0 = 0, Byte p1 = 0, Byte p2 = 0) {
  return short_message(kReceiverIndex, subId, reg, p0, p1, p2);
}

Bytes receiver_long(Byte reg, std::span<const Byte> params) {
  return long_message(kReceiverIndex, SubId::WriteLong, reg, params);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Bytes set_receiver_connection_state_request(bool reportAll) {
  return receiver_short(SubId::WriteShort, Register::ConnectionState, reportAll ? kReportAllDevices : 0x00);
}
Bytes read_receiver_connection_state_request() {
  return receiver_short(SubId::ReadShort, Register::ConnectionState);
}
Bytes read_paired_device_name_request(int slotIndex, bool bleTorvReceiver, int part) {
  if (bleTorvReceiver)
    return receiver_short(SubId::ReadLong, Register::PairingInfo, low(PairingInfoPage::BleTorvName + slotIndex),
                          low(part));
  return receiver_short(SubId::ReadLong, Register::PairingInfo, low(PairingInfoPage::Name + slotIndex));
}
Bytes short_register_read_request(Byte reg) { return receiver_short(SubId::ReadShort, reg); }
Bytes short_register_write_request(Byte reg, Byte p0, Byte p1, Byte p2) {
  return receiver_short(SubId::WriteShort, reg, p0, p1, p2);
}
Bytes open_lock_request() {
  return receiver_short(SubId::WriteShort, Register::PairingControl, PairingAction::OpenLock);
}
Bytes open_lock_Vantrel2_request() {
  return receiver_short(SubId::WriteShort, Register::PairingControl, PairingAction::OpenLockVantrel2);
}
Bytes close_lock_request() {
  return receiver_short(SubId::WriteShort, Register::PairingControl, PairingAction::CloseLock);
}
Bytes unpair_request(unsigned deviceIndex) {
  return receiver_short(SubId::WriteShort, Register::PairingControl, PairingAction::Unpair,
                        static_cast<Byte>(deviceIndex & 0xFF));
}
Bytes get_activity_request() { return receiver_short(SubId::ReadLong, Register::Activity); }
Bytes ble_torv_read_discovery_status_request() {
  return receiver_short(SubId::ReadShort, Register::BleTorvDiscovery);
}
Bytes ble_torv_perform_discovery_request(int first, int second) {
  return receiver_short(SubId::WriteShort, Register::BleTorvDiscovery, low(first), low(second));
}
Bytes ble_torv_pair_request(const std::array<Byte, 6>& addressLsbFirst, int first, int second) {
  Bytes params(kLongParams, 0);
  params[0] = BleTorvAction::Pair;
  for (size_t i = 0; i < addressLsbFirst.size(); ++i) params[2 + i] = addressLsbFirst[i];
  params[8] = low(first);
  params[9] = low(second);
  return receiver_long(Register::BleTorvPairing, params);
}
Bytes ble_torv_cancel_pairing_request() {
  const Byte params[] = {BleTorvAction::CancelPairing};
  return receiver_long(Register::BleTorvPairing, params);
}
Bytes ble_torv_unpair_request(unsigned deviceIndex) {
  const Byte params[] = {BleTorvAction::Unpair, static_cast<Byte>(deviceIndex & 0xFF)};
  return receiver_long(Register::BleTorvPairing, params);
}
Bytes read_pairing_info_request(int slotIndex) {
  return receiver_short(SubId::ReadLong, Register::PairingInfo, low(PairingInfoPage::PairingInfo + slotIndex));
}
Bytes ble_torv_read_pairing_info_request(int slotIndex) {
  return receiver_short(SubId::ReadLong, Register::PairingInfo,
                        low(PairingInfoPage::BleTorvPairingInfo + slotIndex));
}
Bytes enter_dfu_request(int deviceIndex, char c0, char c1, char c2) {
  return short_message(low(deviceIndex), SubId::WriteShort, Register::EnterDfu, static_cast<Byte>(c0),
                       static_cast<Byte>(c1), static_cast<Byte>(c2));
}
Bytes read_dfu_control_request() { return receiver_short(SubId::ReadLong, Register::DfuControl); }
Bytes set_dfu_control_request(bool enable, std::span<const Byte> params) {
  Bytes value(kLongParams, 0);
  value[0] = enable ? 1 : 0;
  for (size_t i = 0; i < 3 && i < params.size(); ++i) value[4 + i] = params[i];
  return receiver_long(Register::DfuControl, value);
}
Bytes start_session_request(std::span<const Byte> params) { return receiver_long(Register::Session, params); }
Bytes set_passwd0_request(std::span<const Byte> params) { return receiver_long(Register::Password0, params); }
Bytes mdf_get_info_request() { return receiver_short(SubId::ReadShort, Register::FeatureMask); }
Bytes mdf_disable_features_request(Byte mask) {
  return receiver_short(SubId::WriteShort, Register::FeatureMask, mask);
}
Bytes mdf_enable_features_request(Byte mask) {
  return receiver_short(SubId::WriteShort, Register::FeatureEnable, mask);
}
Bytes read_unique_identifier_request() { return receiver_short(SubId::ReadLong, Register::UniqueIdentifier); }
Bytes read_receiver_firmware_info_request(int entryIndex) {
  return receiver_short(SubId::ReadLong, Register::FirmwareInfo, low(entryIndex));
}

Bytes config_pending_read_request() { return receiver_short(SubId::ReadShort, Register::ConfigPending); }
Bytes config_pending_write_request(std::span<const Byte> reply, uint32_t bit) {
  const Byte mask = bit < 8 ? static_cast<Byte>(1u << bit) : 0;
  return receiver_short(SubId::WriteShort, Register::ConfigPending, static_cast<Byte>(at(reply, 4) | mask),
                        at(reply, 5), at(reply, 6));
}

bool parse_address_text(const std::string& text, std::array<Byte, 6>& addressLsbFirst) {
  std::vector<std::string> pieces;
  size_t pos = 0;
  while (true) {
    const size_t end = text.find(':', pos);
    if (end == std::string::npos) {
      // The text after the last ":" counts only when it is not empty.
      if (pieces.empty() || pos < text.size()) pieces.push_back(text.substr(pos));
      break;
    }
    pieces.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  if (pieces.size() < addressLsbFirst.size() || text.empty()) return false;
  for (size_t i = 0; i < addressLsbFirst.size(); ++i) {
    // The leading hexadecimal digits of the piece, low eight bits; none gives 0.
    unsigned value = 0;
    for (char c : pieces[i]) {
      const int digit = hex_digit(c);
      if (digit < 0) break;
      value = (value * 16 + static_cast<unsigned>(digit)) & 0xFF;
    }
    addressLsbFirst[addressLsbFirst.size() - 1 - i] = static_cast<Byte>(value);
  }
  return true;
}

ConnectionState decode_connection_state(std::span<const Byte> reply) {
  return ConnectionState{at(reply, 5), at(reply, 6)};
}

PairedDeviceName decode_tavrin_device_name(std::span<const Byte> reply) {
  constexpr size_t kFirst = 6;
  constexpr size_t kMaxLength = kLongSize - kFirst;  // 14
  const size_t length = std::min<size_t>(at(reply, 5), kMaxLength);
  PairedDeviceName result;
  for (size_t i = 0; i < length; ++i) result.name.push_back(static_cast<char>(at(reply, kFirst + i)));
  return result;
}

PairedDeviceName decode_ble_torv_device_name_part(std::span<const Byte> reply, int part) {
  PairedDeviceName result;
  size_t first = 6;
  if (part == 1) {
    result.device_name_length = at(reply, 6);
    first = 7;
  }
  for (size_t i = first; i < kLongSize; ++i) result.name.push_back(static_cast<char>(at(reply, i)));
  return result;
}

int ble_torv_name_further_parts(int totalLength) {
  constexpr int kFirstPart = 13;
  constexpr int kLaterPart = 14;
  if (totalLength <= kFirstPart) return 0;
  return static_cast<int>(std::ceil(static_cast<double>(totalLength - kFirstPart) / kLaterPart));
}

PairingInfo decode_pairing_info(std::span<const Byte> reply) {
  return PairingInfo{at(reply, 11), at(reply, 9), static_cast<uint32_t>(at(reply, 7) << 8 | at(reply, 8))};
}

BleTorvPairingInfo decode_ble_torv_pairing_info(std::span<const Byte> reply) {
  BleTorvPairingInfo info;
  info.value10 = at(reply, 14);
  info.value1 = at(reply, 5) & 0x0F;
  info.value2_3 = static_cast<uint32_t>(at(reply, 6) | at(reply, 7) << 8);
  info.value11 = at(reply, 15);
  info.value12_zero = at(reply, 16) == 0;
  info.value4_7 = static_cast<uint32_t>(at(reply, 8)) << 24 | static_cast<uint32_t>(at(reply, 9)) << 16 |
                  static_cast<uint32_t>(at(reply, 10)) << 8 | at(reply, 11);
  info.value8 = at(reply, 12);
  info.value9 = at(reply, 13);
  return info;
}

DfuControlInfo decode_dfu_control(std::span<const Byte> reply) {
  return DfuControlInfo{(at(reply, 4) & 0x01) != 0, at(reply, 6), at(reply, 7)};
}

Bytes decode_unique_identifier(std::span<const Byte> reply) {
  Bytes identifier;
  for (size_t i = kParams; i < reply.size() && reply[i] != 0; ++i) identifier.push_back(reply[i]);
  return identifier;
}

ReceiverFirmwareInfo decode_receiver_firmware_info(std::span<const Byte> reply) {
  ReceiverFirmwareInfo info;
  info.value0 = at(reply, 4);
  info.value1 = at(reply, 5);
  info.value2 = at(reply, 6);
  info.value3_4 = static_cast<uint32_t>(at(reply, 7) << 8 | at(reply, 8));
  for (size_t i = 9; i <= 13; ++i) info.value5_9.push_back(at(reply, i));
  return info;
}

}  // namespace vurov::vxr10
