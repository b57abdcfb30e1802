#pragma once
// Little-endian and big-endian field access on byte buffers, and the signed 12-bit
// pair that the mouse reports pack into three bytes.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace corvdrv {

template <class T>
inline void putLE(uint8_t* at, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) at[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

template <class T>
inline T getLE(const uint8_t* at) {
  uint64_t v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(at[i]) << (8 * i);
  return static_cast<T>(v);
}

inline void putBE16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}

inline uint16_t getBE16(const uint8_t* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }

// Two signed 12-bit numbers in three bytes: X is byte 0 plus the low nibble of byte 1
// shifted up by 8; Y is the high nibble of byte 1 plus byte 2 shifted up by 4.
inline int32_t signExtend12(uint32_t v) { return (v & 0x800) ? static_cast<int32_t>(v | 0xFFFFF000u) : static_cast<int32_t>(v); }

inline std::pair<int32_t, int32_t> unpack12(const uint8_t* at) {
  const uint32_t x = at[0] | (static_cast<uint32_t>(at[1] & 0x0F) << 8);
  const uint32_t y = (at[1] >> 4) | (static_cast<uint32_t>(at[2]) << 4);
  return {signExtend12(x), signExtend12(y)};
}

inline void pack12(uint8_t* at, int32_t x, int32_t y) {
  const uint32_t ux = static_cast<uint32_t>(x) & 0xFFF;
  const uint32_t uy = static_cast<uint32_t>(y) & 0xFFF;
  at[0] = static_cast<uint8_t>(ux);
  at[1] = static_cast<uint8_t>((ux >> 8) | ((uy & 0x0F) << 4));
  at[2] = static_cast<uint8_t>(uy >> 4);
}

}  // namespace corvdrv
