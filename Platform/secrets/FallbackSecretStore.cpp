#include "Platform/secrets/FallbackSecretStore.h"

#include <stdexcept>

namespace secrets {

FallbackSecretStore::FallbackSecretStore(std::unique_ptr<SecretStore> service, std::unique_ptr<SecretStore> file)
    : service_(std::move(service)), file_(std::move(file)) {}

std::optional<std::vector<uint8_t>> FallbackSecretStore::Get(const std::string& name) {
  std::string serviceError;
  try {
    if (auto value = service_->Get(name)) return value;
  } catch (const std::runtime_error& e) {
    serviceError = e.what();
  }
  auto value = file_->Get(name);
  if (!value && !serviceError.empty()) throw std::runtime_error(serviceError);
  return value;
}

void FallbackSecretStore::Put(const std::string& name, const std::vector<uint8_t>& value) {
  try {
    service_->Put(name, value);
  } catch (const std::runtime_error& refused) {
    try {
      file_->Put(name, value);
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(std::string(refused.what()) + "; the file store: " + e.what());
    }
    return;
  }
  // A copy the file kept while the service refused is now stale.
  try {
    file_->Remove(name);
  } catch (const std::runtime_error&) {
    // Reads take the service's value first.
  }
}

void FallbackSecretStore::Remove(const std::string& name) {
  std::string errors;
  try {
    service_->Remove(name);
  } catch (const std::runtime_error& e) {
    errors = e.what();
  }
  try {
    file_->Remove(name);
  } catch (const std::runtime_error& e) {
    errors += (errors.empty() ? "" : "; ") + std::string(e.what());
  }
  if (!errors.empty()) throw std::runtime_error(errors);
}

}  // namespace secrets
