#include "Platform/secrets/SecretStore.h"

namespace secrets {

std::optional<std::vector<uint8_t>> MemorySecretStore::Get(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void MemorySecretStore::Put(const std::string& name, const std::vector<uint8_t>& value) {
  std::lock_guard lock(mutex_);
  values_[name] = value;
}

void MemorySecretStore::Remove(const std::string& name) {
  std::lock_guard lock(mutex_);
  values_.erase(name);
}

}  // namespace secrets
