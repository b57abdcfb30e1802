#pragma once
// Secrets in one file, mode 0600 in a folder of mode 0700, one "name base64-value" line each,
// rewritten atomically on every change. A file that cannot be read is treated as empty
// (and replaced by the next change).

#include <filesystem>

#include "Platform/secrets/SecretStore.h"

namespace secrets {

class FileSecretStore final : public SecretStore {
 public:
  explicit FileSecretStore(std::filesystem::path path);

  std::optional<std::vector<uint8_t>> Get(const std::string& name) override;
  void Put(const std::string& name, const std::vector<uint8_t>& value) override;
  void Remove(const std::string& name) override;
  // The names it holds, in order.
  std::vector<std::string> Names();

 private:
  std::map<std::string, std::vector<uint8_t>> Read() const;
  void Write(const std::map<std::string, std::vector<uint8_t>>& values) const;

  std::filesystem::path path_;
  std::mutex mutex_;
};

}  // namespace secrets
