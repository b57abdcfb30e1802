/*
 * Turns a peer's public value into the cipher and MAC keys, and raises an exception if they are
 * asked for before that.
 */
#include "Platform/net/KeySet.h"

#include "Platform/net/Exception.h"

namespace net {

KeySet::KeySet(std::unique_ptr<SharedSecret> sharedSecret) : sharedSecret_(std::move(sharedSecret)) {
  // Checks the member, since the parameter has already been moved from.
  if (!sharedSecret_) NET_THROW("A key set needs a shared-secret object.");
}

void KeySet::SetSharedSecret(std::unique_ptr<SharedSecret> sharedSecret) {
  if (!sharedSecret) NET_THROW("A key set needs a shared-secret object.");
  sharedSecret_ = std::move(sharedSecret);
}

std::vector<uint8_t> KeySet::GetPublicKey() const { return sharedSecret_->GetPublicKey(); }

void KeySet::ComputeKeys(std::span<const uint8_t> peerPublicKey) {
  SecureBytes secret = sharedSecret_->ComputeSharedSecret(peerPublicKey);
  // The cipher key is derived first because the next line moves the secret away. If the agreement
  // or derivation raises, earlier keys stay in place.
  symmetricKey_.emplace(SymmetricKey::FromSecret(secret));
  macKey_.emplace(std::move(secret));
}

const SymmetricKey& KeySet::GetSymmetricKey() const {
  if (!symmetricKey_) NET_THROW("The key set's keys are not computed yet.");
  return *symmetricKey_;
}

const MacKey& KeySet::GetMacKey() const {
  if (!macKey_) NET_THROW("The key set's keys are not computed yet.");
  return *macKey_;
}

}  // namespace net
