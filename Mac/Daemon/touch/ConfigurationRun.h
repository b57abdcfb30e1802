#pragma once
// One run of a touch surface's configuration over the device and global settings: reads
// the keys the run needs, and for a required key that is missing traces the configuration
// error (prefix + the key's error name + suffix) and answers nothing, so the run stops.
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace touch {

class ConfigurationRun {
 public:
  ConfigurationRun(const char* tag, std::string errorPrefix, std::string errorSuffix)
      : tag_(tag), prefix_(std::move(errorPrefix)), suffix_(std::move(errorSuffix)) {}

  // A required boolean or integer; nullopt (after the error trace) when missing.
  std::optional<bool> requiredBool(const plist::Dictionary& settings, const char* key, const char* errorName) const;
  std::optional<int64_t> requiredInteger(const plist::Dictionary& settings, const char* key,
                                         const char* errorName) const;
  // An optional one.
  static std::optional<bool> optionalBool(const plist::Dictionary& settings, const char* key);
  void error(const char* errorName) const;

 private:
  const char* tag_;
  std::string prefix_, suffix_;
};

}  // namespace touch
