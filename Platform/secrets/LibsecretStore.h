#pragma once
// Key material in the desktop's Secret Service (GNOME Keyring, KWallet) through libsecret:
// one item per name in the default collection, under a schema ("com.corvane.secrets"
// unless the program names its own) with the name as its one attribute, the value kept as
// bytes. Calls block until the
// service answers (a locked collection may ask the user to unlock it).

#include <memory>
#include <string>

#include "Platform/secrets/SecretStore.h"

namespace secrets {

class LibsecretStore final : public SecretStore {
 public:
  static constexpr const char* kSchemaName = "com.corvane.secrets";

  // Raises std::runtime_error when no Secret Service answers on the session bus.
  explicit LibsecretStore(std::string schemaName = kSchemaName);

  // Get and Remove raise std::runtime_error, too, when the service fails.
  std::optional<std::vector<uint8_t>> Get(const std::string& name) override;
  void Put(const std::string& name, const std::vector<uint8_t>& value) override;
  void Remove(const std::string& name) override;

 private:
  std::string schemaName_;
};

}  // namespace secrets
