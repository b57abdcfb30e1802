#include "Platform/secrets/DefaultSecretStore.h"

#include <stdexcept>

#include "Platform/secrets/BackgroundSecretStore.h"
#include "Platform/secrets/FallbackSecretStore.h"
#include "Platform/secrets/FileSecretStore.h"
#include "Platform/secrets/LibsecretStore.h"

namespace secrets {
namespace {

// The Secret Service, opened on the first call that finds it answering: one that did not
// answer when the store opened, or was not on the bus then, may answer later.
class ServiceOpenedOnUse final : public SecretStore {
 public:
  ServiceOpenedOnUse(std::string schemaName, std::chrono::milliseconds bound)
      : schemaName_(std::move(schemaName)), bound_(bound) {}
  std::optional<std::vector<uint8_t>> Get(const std::string& name) override { return service().Get(name); }
  void Put(const std::string& name, const std::vector<uint8_t>& value) override { service().Put(name, value); }
  void Remove(const std::string& name) override { service().Remove(name); }

 private:
  LibsecretStore& service() {
    if (!service_) service_ = std::make_unique<LibsecretStore>(schemaName_, bound_);
    return *service_;
  }
  std::string schemaName_;
  std::chrono::milliseconds bound_;
  std::unique_ptr<LibsecretStore> service_;
};

std::unique_ptr<SecretStore> openOnThisThread(const std::filesystem::path& fallbackFile, const std::string& schemaName,
                                              std::chrono::milliseconds bound) {
  std::unique_ptr<SecretStore> service;
  bool silent = false;
  try {
    service = std::make_unique<LibsecretStore>(schemaName, bound);
  } catch (const NoAnswer&) {
    service = std::make_unique<ServiceOpenedOnUse>(schemaName, bound);
    silent = true;
  } catch (const NoService&) {
    // Not started yet (or never, on a headless machine): the file keeps them until it comes.
    service = std::make_unique<ServiceOpenedOnUse>(schemaName, bound);
  } catch (const std::runtime_error&) {
    // No session bus to find a Secret Service on: the file keeps them.
    return std::make_unique<FileSecretStore>(fallbackFile);
  }
  auto store = std::make_unique<FallbackSecretStore>(std::move(service), std::make_unique<FileSecretStore>(fallbackFile),
                                                     fallbackFile);
  // A service that did not answer its opening is not asked again for a while, like one
  // that did not answer a call.
  if (silent) store->HeardNoAnswer();
  // What the file kept while the keyring was not there goes to the keyring, if it is now.
  store->MoveFileIntoService();
  return store;
}

}  // namespace

std::unique_ptr<SecretStore> OpenDefaultSecretStore(const std::filesystem::path& fallbackFile, const std::string& schemaName,
                                                    std::chrono::milliseconds bound) {
  // What the keyring had not kept when the program ends stays in the file, read first at
  // the next start.
  auto rescue = [fallbackFile](const std::string& name, const std::optional<std::vector<uint8_t>>& value) {
    FileSecretStore file(fallbackFile);
    KeepInFileAlone(file, name, value);
  };
  return std::make_unique<BackgroundSecretStore>(
      [fallbackFile, schemaName, bound] { return openOnThisThread(fallbackFile, schemaName, bound); },
      BackgroundSecretStore::kEndWithin, std::move(rescue));
}

}  // namespace secrets
