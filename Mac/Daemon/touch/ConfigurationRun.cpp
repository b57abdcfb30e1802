#include "Mac/Daemon/touch/ConfigurationRun.h"

#include "Mac/Common/OtherAdditions/Trace.h"

namespace touch {

void ConfigurationRun::error(const char* errorName) const {
  corv::trace(tag_, 3, "%s%s%s", prefix_.c_str(), errorName, suffix_.c_str());
}

std::optional<bool> ConfigurationRun::optionalBool(const plist::Dictionary& settings, const char* key) {
  const plist::Value* value = settings.get(key);
  return value ? value->readBool() : std::nullopt;
}

std::optional<bool> ConfigurationRun::requiredBool(const plist::Dictionary& settings, const char* key,
                                                   const char* errorName) const {
  if (auto value = optionalBool(settings, key)) return value;
  error(errorName);
  return std::nullopt;
}

std::optional<int64_t> ConfigurationRun::requiredInteger(const plist::Dictionary& settings, const char* key,
                                                         const char* errorName) const {
  const plist::Value* value = settings.get(key);
  if (auto n = value ? value->readInteger() : std::nullopt) return n;
  error(errorName);
  return std::nullopt;
}

}  // namespace touch
