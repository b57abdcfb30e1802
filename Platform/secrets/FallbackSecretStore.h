#pragma once
// The desktop's Secret Service with the 0600 file store behind it. A service that answers
// may still refuse to keep an item (GNOME Keyring with no default collection answers
// every store with "Object does not exist", a locked keyring refuses until it is
// unlocked): such a value goes to the file instead, so that what a caller was told is kept
// is still there after a restart.
//
// The newest write wins. The file holds only what the service refused, so reads look in
// the file first: a value the service refused hides an older one the service still holds.
// A value the service keeps is removed from the file; one it refuses goes to the file and
// the service's older copy is removed as far as the service lets it. A removal the service
// refuses is reported and marked in the file, so that the service's stale copy reads as
// absent until the next write.

#include <memory>

#include "Platform/secrets/SecretStore.h"

namespace secrets {

class FallbackSecretStore final : public SecretStore {
 public:
  FallbackSecretStore(std::unique_ptr<SecretStore> service, std::unique_ptr<SecretStore> file);

  std::optional<std::vector<uint8_t>> Get(const std::string& name) override;
  // Raises std::runtime_error when the value is not what reads will give: neither store
  // keeps it, or the service kept it but the file's older copy cannot be removed.
  void Put(const std::string& name, const std::vector<uint8_t>& value) override;
  // Removes the value from both; raises when either still may hold it.
  void Remove(const std::string& name) override;

 private:
  std::unique_ptr<SecretStore> service_;
  std::unique_ptr<SecretStore> file_;
};

}  // namespace secrets
