#include "Platform/secrets/FallbackSecretStore.h"

#include <stdexcept>

namespace secrets {
namespace {

// The file's mark of a removal the service refused, named after the item; no caller's
// name starts with the unit separator.
std::string removalMark(const std::string& name) { return "\x1fremoved\x1f" + name; }

}  // namespace

FallbackSecretStore::FallbackSecretStore(std::unique_ptr<SecretStore> service, std::unique_ptr<SecretStore> file)
    : service_(std::move(service)), file_(std::move(file)) {}

std::optional<std::vector<uint8_t>> FallbackSecretStore::Get(const std::string& name) {
  std::string fileError;
  try {
    if (auto value = file_->Get(name)) return value;
    if (file_->Get(removalMark(name))) return std::nullopt;
  } catch (const std::runtime_error& e) {
    fileError = e.what();
  }
  try {
    if (auto value = service_->Get(name)) return value;
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(fileError.empty() ? std::string(e.what()) : fileError + "; the Secret Service: " + e.what());
  }
  if (!fileError.empty()) throw std::runtime_error(fileError);
  return std::nullopt;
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
    try {
      file_->Remove(removalMark(name));
    } catch (const std::runtime_error&) {
      // The value itself is read before the mark.
    }
    // The file's copy is read first, so an older one the service keeps is hidden; it goes
    // where the service lets it.
    try {
      service_->Remove(name);
    } catch (const std::runtime_error&) {
    }
    return;
  }
  // A copy or mark the file kept while the service refused is now stale, and would hide
  // the value just kept.
  try {
    file_->Remove(name);
    file_->Remove(removalMark(name));
  } catch (const std::runtime_error& e) {
    throw std::runtime_error("the Secret Service keeps the value, but the file's older copy cannot be removed: " +
                             std::string(e.what()));
  }
}

void FallbackSecretStore::Remove(const std::string& name) {
  std::string errors;
  try {
    service_->Remove(name);
  } catch (const std::runtime_error& e) {
    errors = std::string("the Secret Service: ") + e.what();
  }
  try {
    file_->Remove(name);
    // The service's copy, if it still holds one, is stale: reads find the mark first.
    if (!errors.empty()) file_->Put(removalMark(name), {1});
  } catch (const std::runtime_error& e) {
    errors += (errors.empty() ? "the file store: " : "; the file store: ") + std::string(e.what());
  }
  if (!errors.empty()) throw std::runtime_error(errors);
}

}  // namespace secrets
