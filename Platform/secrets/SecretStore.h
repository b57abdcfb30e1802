#pragma once
// Where key material is kept: values by name, never written where the user's other files
// are. Back ends: an in-memory store (tests), a 0600 file in a 0700 folder and the
// desktop's Secret Service (LibsecretStore).

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace secrets {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual std::optional<std::vector<uint8_t>> Get(const std::string& name) = 0;
  // Raise std::runtime_error when the value cannot be kept.
  virtual void Put(const std::string& name, const std::vector<uint8_t>& value) = 0;
  virtual void Remove(const std::string& name) = 0;
};

class MemorySecretStore final : public SecretStore {
 public:
  std::optional<std::vector<uint8_t>> Get(const std::string& name) override;
  void Put(const std::string& name, const std::vector<uint8_t>& value) override;
  void Remove(const std::string& name) override;

 private:
  std::mutex mutex_;
  std::map<std::string, std::vector<uint8_t>> values_;
};

}  // namespace secrets
