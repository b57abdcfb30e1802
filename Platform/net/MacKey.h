#pragma once
// A key set's MAC key: HMAC-SHA-256 whose key bytes are the shared secret.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "Platform/net/SecureBytes.h"

namespace net {

class MacKey {
 public:
  static constexpr size_t kMacSize = 32;
  using Mac = std::array<uint8_t, kMacSize>;

  explicit MacKey(SecureBytes key) : key_(std::move(key)) {}

  // The MAC of the parts, one after another.
  Mac Sign(std::initializer_list<std::span<const uint8_t>> parts) const;
  // Compares in constant time.
  static bool Equal(std::span<const uint8_t> a, std::span<const uint8_t> b);

 private:
  SecureBytes key_;
};

}  // namespace net
