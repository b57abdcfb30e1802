#pragma once
// The part of a key set that agrees on a secret with the peer: it makes this side's
// public value and computes the secret from the peer's.

#include <cstdint>
#include <span>
#include <vector>

#include "Platform/net/SecureBytes.h"

namespace net {

class SharedSecret {
 public:
  virtual ~SharedSecret() = default;
  virtual void Reset() = 0;
  virtual std::vector<uint8_t> GetPublicKey() const = 0;
  virtual SecureBytes ComputeSharedSecret(std::span<const uint8_t> peerPublicKey) const = 0;
};

}  // namespace net
