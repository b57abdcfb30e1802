/*
 * Implements the callback forms of a store's calls by running the blocking ones in place, and an
 * in-memory store whose map is guarded by a mutex.
 */
#include "Platform/secrets/SecretStore.h"

namespace secrets {

void SecretStore::PutThen(const std::string& name, const std::vector<uint8_t>& value, Done done) {
  try {
    Put(name, value);
  } catch (const std::runtime_error& e) {
    done(std::string(e.what()));
    return;
  }
  // Kept outside the try: a runtime_error thrown by `done` itself would otherwise be caught above
  // and call it twice.
  done(std::nullopt);
}

void SecretStore::RemoveThen(const std::string& name, Done done) {
  try {
    Remove(name);
  } catch (const std::runtime_error& e) {
    done(std::string(e.what()));
    return;
  }
  done(std::nullopt);
}

void SecretStore::GetThen(const std::string& name, Read done) {
  Reading reading;
  try {
    reading.value = Get(name);
  } catch (const std::runtime_error& e) {
    // The value stays empty here too, so only `failure` tells a failed read from a name not held.
    reading.failure = e.what();
  }
  done(std::move(reading));
}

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
