#pragma once
// The agent's small persistent key-value store of per-device values ("com.corvane.manager.
// devinfo.plist" in the user's settings folder): every change is written at once, and one
// lock serialises reads, changes and the write.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

class QBDeviceInfoManager {
 public:
  // The agent's store file: $HOME/.config/corvane/com.corvane.manager.devinfo.plist.
  static std::filesystem::path agentFile();
  // A store over `file` (starts empty when the file cannot be read).
  explicit QBDeviceInfoManager(std::filesystem::path file);

  std::vector<std::string> getAllKeys() const;
  std::optional<plist::Value> getValueByKeyFromDeviceInfo(const std::string& key) const;
  // With a value: sets it; without: removes the key (false when absent, nothing written).
  // Returns whether the store was written.
  bool setValueByKeyFromDeviceInfo(const std::string& key, const std::optional<plist::Value>& value);

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  plist::Dictionary values_;
};
