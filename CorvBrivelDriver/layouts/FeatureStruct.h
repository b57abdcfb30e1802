#pragma once
// One Vextor 2.0 request or answer between the agent and the in-driver engine:
// 32 bytes, little-endian.
//
//   0  u64 time of the event that completed an answer (uptime ns)
//   8  u8  status (FeatureStatus)          9  zero
//  10  u16 feature id                     12  u8 function (0..15)
//  13  u8  payload count (0..16)          14  16 bytes payload
//  30  2 bytes zero

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace corvdrv {

enum FeatureStatus : uint8_t {
  kStatusNotSupported = 0,
  kStatusRequest = 1,
  kStatusAnswer = 2,
  kStatusError = 3,
  kStatusTimedOut = 4,
  kStatusUnknownFeature = 5,
  kStatusNotification = 6,
  kStatusOtherSoftware = 7,
};

struct LLVextor20FeatureStruct {
  uint64_t time = 0;
  uint8_t status = 0;
  uint8_t zero = 0;
  uint16_t featureId = 0;
  uint8_t function = 0;
  uint8_t count = 0;
  uint8_t payload[16] = {};
  uint8_t pad[2] = {};
};

inline constexpr size_t kFeatureStructSize = 32;
static_assert(sizeof(LLVextor20FeatureStruct) == kFeatureStructSize);
static_assert(offsetof(LLVextor20FeatureStruct, status) == 8);
static_assert(offsetof(LLVextor20FeatureStruct, featureId) == 10);
static_assert(offsetof(LLVextor20FeatureStruct, function) == 12);
static_assert(offsetof(LLVextor20FeatureStruct, count) == 13);
static_assert(offsetof(LLVextor20FeatureStruct, payload) == 14);

// The structure from its wire bytes (at least 32) and back; the hosts are little-endian.
inline LLVextor20FeatureStruct featureStructFrom(std::span<const uint8_t> bytes) {
  LLVextor20FeatureStruct s;
  std::memcpy(&s, bytes.data(), kFeatureStructSize);
  return s;
}

inline std::array<uint8_t, kFeatureStructSize> featureStructBytes(const LLVextor20FeatureStruct& s) {
  std::array<uint8_t, kFeatureStructSize> out{};
  std::memcpy(out.data(), &s, kFeatureStructSize);
  return out;
}

}  // namespace corvdrv
