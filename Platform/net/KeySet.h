#pragma once
// A key set: a shared-secret object and the cipher key (with its IV) and MAC key derived
// from the secret it agrees on. Shared between holders by counted reference.

#include <memory>
#include <optional>

#include "Platform/net/MacKey.h"
#include "Platform/net/SharedSecret.h"
#include "Platform/net/SymmetricKey.h"

namespace net {

class KeySet {
 public:
  explicit KeySet(std::unique_ptr<SharedSecret> sharedSecret);

  // A new shared-secret object; the keys in force stay until the next ComputeKeys.
  void SetSharedSecret(std::unique_ptr<SharedSecret> sharedSecret);
  std::vector<uint8_t> GetPublicKey() const;

  // secret = ComputeSharedSecret(peer); cipher key and IV from it (EVP_BytesToKey), MAC
  // key = the secret itself.
  void ComputeKeys(std::span<const uint8_t> peerPublicKey);

  bool HasKeys() const { return symmetricKey_.has_value(); }
  // Raise the kit's exception before ComputeKeys has run.
  const SymmetricKey& GetSymmetricKey() const;
  const MacKey& GetMacKey() const;

 private:
  std::unique_ptr<SharedSecret> sharedSecret_;
  std::optional<SymmetricKey> symmetricKey_;
  std::optional<MacKey> macKey_;
};

using KeySetRef = std::shared_ptr<KeySet>;

}  // namespace net
