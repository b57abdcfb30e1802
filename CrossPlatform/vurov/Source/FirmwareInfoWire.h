#pragma once
// Wire form of firmware information (0x0003): the entity count and the firmware
// information of one entity, their records, and the firmware information text.
//
//   function 0 (entity count)      no parameters  r0 count, r1-4 unit id, r5-6 transport,
//                                                 r7-8 pid1, r9-10 pid2, r11-12 pid3,
//                                                 r13 extended model id (big-endian)
//   function 1 (firmware info)     p0 = entity    r0 bits 0-3 type, r1-3 prefix, r4-5 BCD
//                                                 version, r6-7 BCD build, r8 bit 0 active
//                                                 (whole byte: rdnf), r9-15 extra data
//   function 2 (serial number)     no parameters  r0-11 serial number
//
// The text of an entity: type in decimal, prefix, version and build as four upper-case
// hex digits each, optionally the unit id as eight: "0RQX2107004B", "0RQX2107004B00002AF0".
// Every decoder reads missing bytes as zeros and never reads beyond what it is given.

#include <cstdint>
#include <span>
#include <string>

#include "CrossPlatform/vurov/Source/VextorReport.h"

namespace vurov::fwinfo_wire {

inline constexpr unsigned kEntityCountFunction = 0;
inline constexpr unsigned kFwInfoFunction = 1;
inline constexpr unsigned kSerialNumberFunction = 2;
inline constexpr size_t kAnswerSize = 16;
inline constexpr size_t kSerialNumberSize = 12;
// Product ids whose entity count carries no unit id (the id with bit 5 set is 0xB362).
inline constexpr uint32_t kNoUnitIdPid = 0xB362;
inline constexpr uint32_t kNoUnitIdPidMask = 0x0020;

struct GetEntityCountResponse {
  uint32_t count = 0;
  uint32_t unitId = 0;
  uint32_t transport = 0;
  uint32_t pid1 = 0;
  uint32_t pid2 = 0;
  uint32_t pid3 = 0;
  uint32_t extendedModelId = 0;
  bool operator==(const GetEntityCountResponse&) const = default;
};

struct GetFwInfoResponse {
  int entity = 0;
  int type = 0;
  std::string prefix;
  uint16_t bcdVersion = 0;
  uint16_t bcdBuild = 0;
  std::string version;
  std::string build;
  bool active = false;
  Bytes extra_data;
  bool operator==(const GetFwInfoResponse&) const = default;
};

struct GetFwInfoStringResponse {
  std::string fwInfo;
  uint32_t featureIndex = 0;
  uint32_t featureVersion = 0;
  uint32_t entity = 0;
  bool operator==(const GetFwInfoStringResponse&) const = default;
};

// The entity count answer of a device with product id `pid` (unit id 0 for the two
// products that have none).
GetEntityCountResponse decode_entity_count(std::span<const Byte> payload, uint32_t pid);
bool pid_has_no_unit_id(uint32_t pid);

// The record of entity `entity`'s answer (the entity is the caller's, not the wire's).
GetFwInfoResponse decode_fw_info_record(std::span<const Byte> payload, int entity);

// Each output written only when not null; count = r0, unitId = r1-4. No product rule.
void DecodeFwEntityCountResponse(std::span<const Byte> payload, uint32_t* count, uint32_t* unitId);
// Each output written only when not null; prefix always three characters, extra_data 7 bytes.
void DecodeFwInfo(std::span<const Byte> payload, int* fwType, std::string* prefix, uint16_t* bcdVersion,
                  uint16_t* bcdBuild, uint32_t* rdnf, Bytes* extra_data);

// The text of a raw answer; with `active_only` an inactive entity gives "" and the calling
// thread's error status NotActive; with `append` the number follows as eight hex digits.
std::string StringFromFwInfoResponse(std::span<const Byte> payload, bool active_only, bool append,
                                     uint32_t number);
// The same text from a decoded record.
std::string fw_info_text(const GetFwInfoResponse& record, bool append, uint32_t number);

// Three characters of bytes, a byte outside 0x20-0x7E read as a space.
char printable_or_space(Byte byte);
// Four (or eight) upper-case hex digits, zero-padded.
std::string to_hex(uint32_t value, unsigned width);

}  // namespace vurov::fwinfo_wire
