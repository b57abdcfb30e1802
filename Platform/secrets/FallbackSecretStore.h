#pragma once
// The desktop's Secret Service with the 0600 file store behind it. A service that answers
// may still refuse to keep an item (GNOME Keyring with no default collection answers
// every store with "Object does not exist"): such a value goes to the file instead, so
// that what a caller was told is kept is still there after a restart. A value the
// service does keep is removed from the file; reads look in the service first.

#include <memory>

#include "Platform/secrets/SecretStore.h"

namespace secrets {

class FallbackSecretStore final : public SecretStore {
 public:
  FallbackSecretStore(std::unique_ptr<SecretStore> service, std::unique_ptr<SecretStore> file);

  std::optional<std::vector<uint8_t>> Get(const std::string& name) override;
  // Raises std::runtime_error only when neither store keeps the value.
  void Put(const std::string& name, const std::vector<uint8_t>& value) override;
  // Removes the value from both; raises when either still may hold it.
  void Remove(const std::string& name) override;

 private:
  std::unique_ptr<SecretStore> service_;
  std::unique_ptr<SecretStore> file_;
};

}  // namespace secrets
