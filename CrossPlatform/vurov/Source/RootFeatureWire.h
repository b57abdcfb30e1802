#pragma once
// Wire form of the root feature (0x0000): what its functions send and how their replies
// decode. The feature object sends and continues; these functions only build and read.
//
//   function 0 (get feature)  p0 p1 = feature id high, low    r0 index, r1 type bits
//                                                             (7 obsolete, 6 hidden,
//                                                             5 engineering), r2 version
//   function 1 (ping)         Vextor 2.0: 00 00 ping          r0 protocol, r1 target sw,
//                             Pellar++:   ping 00 00          r2 the ping echoed
// Short replies read as if padded with zeros.

#include <cstdint>
#include <span>

#include "CrossPlatform/vurov/Source/VextorReport.h"

namespace vurov::root_wire {

inline constexpr unsigned kGetFeatureFunction = 0;
inline constexpr unsigned kPingFunction = 1;
inline constexpr unsigned kPingEchoPosition = 2;

struct GetFeatureResponse {
  uint32_t index = 0;
  bool obsolete = false;
  bool hidden = false;
  bool engineering = false;
  uint32_t version = 0;
  bool operator==(const GetFeatureResponse&) const = default;
};

struct TargetSwResponse {
  uint32_t protocol = 0;
  uint32_t targetsw = 0;
  bool operator==(const TargetSwResponse&) const = default;
};

// The low 16 bits of the id, high byte first.
Bytes get_feature_params(uint32_t feature_id);
GetFeatureResponse decode_get_feature(std::span<const Byte> payload);

// Ping parameters: 00 00 ping, or ping 00 00 under Pellar++ (the low byte of `value`).
Bytes ping_params(uint32_t value, FeatureProtocol protocol);
TargetSwResponse decode_target_sw(std::span<const Byte> payload);

// The merge rule of TestPingWithMerge: both payloads have 3+ bytes and the low four bits
// of their third bytes agree.
bool test_ping_merge(const Bytes& queued_payload, const Bytes& new_payload);

}  // namespace vurov::root_wire
