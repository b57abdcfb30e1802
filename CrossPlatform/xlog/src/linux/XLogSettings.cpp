// Settings of the log library: the program's user defaults (their file as ProgramDefaults.h
// names it) and the settings file shared by every module's build,
// $HOME/.config/corvane/com.corvane.xlog.plist.
//
// Keys are "com.corvane.<module>.<word>". A value that is missing, or that cannot be read as
// the setting's type, leaves the setting as it is.

#include <syslog.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "CrossPlatform/xlog/src/ProgramDefaults.h"
#include "CrossPlatform/xlog/src/XLogPlatform.h"
#include "Platform/plist/OwnFile.h"

namespace XLOG_NAMESPACE {

namespace {

#define XLOG_SETTING_KEY(word) "com.corvane." XLOG_MODULE_NAME "." word

constexpr const char* kLoggingKey = XLOG_SETTING_KEY("logging");
constexpr const char* kEnableLoggingKey = XLOG_SETTING_KEY("enableLogging");
constexpr const char* kLoggingLevelKey = XLOG_SETTING_KEY("loggingLevel");
constexpr const char* kLoggingOutputKey = XLOG_SETTING_KEY("loggingOutput");
constexpr const char* kTracingOutputKey = XLOG_SETTING_KEY("tracingOutput");
constexpr const char* kLogTagsKey = XLOG_SETTING_KEY("logTags");
constexpr const char* kLogTagLevelKey = XLOG_SETTING_KEY("logTagLevel");

constexpr const char* kSettingsFileName = "com.corvane.xlog.plist";

// A property list file of the user's, read afresh; empty when it is missing or cannot be
// read, and when it is not the user's own (another user's file, or one reached through a
// link).
plist::Dictionary readOwnDictionary(const std::filesystem::path& path) {
  if (path.empty()) {
    return {};
  }
  auto file = plist::readOwnPropertyListFile(path);
  if (file.status != plist::OwnFileStatus::Read || !file.value.isDict()) {
    return {};
  }
  return *file.value.asDict();
}

// The shared settings file.
plist::Dictionary readSettingsFile() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    return {};
  }
  return readOwnDictionary(std::filesystem::path(home) / ".config" / "corvane" / kSettingsFileName);
}

// A value of the program's user defaults, announced in the system log.
std::optional<plist::Value> userDefault(const char* key) {
  const plist::Dictionary userDefaults = readOwnDictionary(xlog_program::logKeysFile());
  const plist::Value* value = userDefaults.get(key);
  if (value == nullptr) {
    return std::nullopt;
  }
  ::syslog(LOG_NOTICE, "xLog: reading %s, value = %s", key, value->describe().c_str());
  return *value;
}

std::optional<plist::Value> settingsFileValue(const plist::Dictionary& file, const char* key, const char* secondKey) {
  if (const plist::Value* value = file.get(key)) {
    return *value;
  }
  if (secondKey != nullptr) {
    if (const plist::Value* value = file.get(secondKey)) {
      return *value;
    }
  }
  return std::nullopt;
}

// The value of a setting: the user defaults first, then the settings file under its name
// or, when the file lacks that, under its second name.
std::optional<plist::Value> lookUp(const char* key, const char* secondKey) {
  if (auto value = userDefault(key)) {
    return value;
  }
  return settingsFileValue(readSettingsFile(), key, secondKey);
}

unsigned integerSetting(const std::optional<plist::Value>& value, unsigned defaultValue) {
  std::optional<int64_t> number = value ? value->readInteger() : std::nullopt;
  return number ? static_cast<unsigned>(*number) : defaultValue;
}

}  // namespace

bool IsLogEnabled(bool defaultValue) {
  std::optional<plist::Value> value = lookUp(kLoggingKey, kEnableLoggingKey);
  std::optional<bool> enabled = value ? value->readBool() : std::nullopt;
  return enabled.value_or(defaultValue);
}

unsigned GetTracingLevel(unsigned defaultValue) { return integerSetting(lookUp(kLoggingLevelKey, nullptr), defaultValue); }

unsigned GetTracingOutput(unsigned defaultValue) {
  return integerSetting(lookUp(kLoggingOutputKey, kTracingOutputKey), defaultValue);
}

unsigned GetLogTagLevel(unsigned defaultValue) {
  return integerSetting(settingsFileValue(readSettingsFile(), kLogTagLevelKey, nullptr), defaultValue);
}

bool XLogPlatformSpecific::initTags(std::string& tags, unsigned& tagLevel) {
  const plist::Dictionary file = readSettingsFile();
  tagLevel = integerSetting(settingsFileValue(file, kLogTagLevelKey, nullptr), tagLevel);
  const plist::Value* tagSpec = file.get(kLogTagsKey);
  if (tagSpec == nullptr || !tagSpec->isString()) {
    return false;
  }
  tags = *tagSpec->asString();
  return true;
}

}  // namespace XLOG_NAMESPACE
