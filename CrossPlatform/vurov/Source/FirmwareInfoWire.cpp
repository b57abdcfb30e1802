/*
 * Turns the parameter bytes of firmware answers into numbers, records and text. The big-endian
 * readers go through byte_at, the record decoders build whole structs, and the Decode functions
 * fill just the outputs asked for. StringFromFwInfoResponse uses both ways: it reads the flag byte
 * first, then builds a record and formats it. Nothing is kept between calls except the error
 * status set for an inactive entity.
 */
#include "CrossPlatform/vurov/Source/FirmwareInfoWire.h"

#include <cstdio>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"

namespace vurov::fwinfo_wire {
namespace {

using vextor::byte_at;

// Shifts bind tighter than the "or": bytes 0x21 0x07 give 0x2107.
uint32_t be16(std::span<const Byte> p, size_t at) { return byte_at(p, at) << 8 | byte_at(p, at + 1); }
uint32_t be32(std::span<const Byte> p, size_t at) { return be16(p, at) << 16 | be16(p, at + 2); }

std::string prefix_of(std::span<const Byte> p) {
  return {printable_or_space(byte_at(p, 1)), printable_or_space(byte_at(p, 2)), printable_or_space(byte_at(p, 3))};
}

Bytes extra_of(std::span<const Byte> p) {
  Bytes extra;
  for (size_t at = 9; at < kAnswerSize; ++at) extra.push_back(byte_at(p, at));
  return extra;
}

}  // namespace

char printable_or_space(Byte byte) { return byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : ' '; }

std::string to_hex(uint32_t value, unsigned width) {
  char text[16];
  // `width` is a minimum, so a larger value is not cut. With the widths 4 and 8 used here, at most
  // eight digits and the terminator are written.
  std::snprintf(text, sizeof text, "%0*X", static_cast<int>(width), value);
  return text;
}

// Setting bit 5 before comparing lets two ids match: 0xB342 becomes 0xB362, and 0xB362 stays as it
// is.
bool pid_has_no_unit_id(uint32_t pid) { return (pid | kNoUnitIdPidMask) == kNoUnitIdPid; }

GetEntityCountResponse decode_entity_count(std::span<const Byte> p, uint32_t pid) {
  return {byte_at(p, 0), pid_has_no_unit_id(pid) ? 0 : be32(p, 1), be16(p, 5), be16(p, 7), be16(p, 9),
          be16(p, 11), byte_at(p, 13)};
}

GetFwInfoResponse decode_fw_info_record(std::span<const Byte> p, int entity) {
  GetFwInfoResponse record;
  record.entity = entity;
  record.type = byte_at(p, 0) & 0x0F;
  record.prefix = prefix_of(p);
  record.bcdVersion = static_cast<uint16_t>(be16(p, 4));
  record.bcdBuild = static_cast<uint16_t>(be16(p, 6));
  record.version = to_hex(record.bcdVersion, 4);
  record.build = to_hex(record.bcdBuild, 4);
  record.active = (byte_at(p, 8) & 0x01) != 0;
  record.extra_data = extra_of(p);
  return record;
}

void DecodeFwEntityCountResponse(std::span<const Byte> p, uint32_t* count, uint32_t* unitId) {
  if (count) *count = byte_at(p, 0);
  if (unitId) *unitId = be32(p, 1);
}

void DecodeFwInfo(std::span<const Byte> p, int* fwType, std::string* prefix, uint16_t* bcdVersion,
                  uint16_t* bcdBuild, uint32_t* rdnf, Bytes* extra_data) {
  if (fwType) *fwType = byte_at(p, 0) & 0x0F;
  if (prefix) *prefix = prefix_of(p);
  if (bcdVersion) *bcdVersion = static_cast<uint16_t>(be16(p, 4));
  if (bcdBuild) *bcdBuild = static_cast<uint16_t>(be16(p, 6));
  if (rdnf) *rdnf = byte_at(p, 8);
  if (extra_data) *extra_data = extra_of(p);
}

std::string fw_info_text(const GetFwInfoResponse& record, bool append, uint32_t number) {
  // The type ranges from 0 to 15, so the text has no fixed length: type 10 makes it one character
  // longer than type 0.
  std::string text = std::to_string(record.type) + record.prefix + record.version + record.build;
  if (append) text += to_hex(number, 8);
  return text;
}

std::string StringFromFwInfoResponse(std::span<const Byte> p, bool active_only, bool append, uint32_t number) {
  uint32_t rdnf = 0;
  DecodeFwInfo(p, nullptr, nullptr, nullptr, nullptr, &rdnf, nullptr);
  // Bit 0 alone decides: 0x03 counts as active, 0x02 does not.
  if (active_only && (rdnf & 0x01) == 0) {
    errcode = ErrorCode::NotActive;
    errcode_str = nullptr;
    errcode_sys = 0;
    return {};
  }
  return fw_info_text(decode_fw_info_record(p, 0), append, number);
}

}  // namespace vurov::fwinfo_wire
