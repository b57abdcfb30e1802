/*
 * Reads the property list once, at construction, and answers lookups from the dictionary in
 * memory. A change alters that dictionary first and then writes the whole of it back under the
 * same lock, so files are written in the order of the changes.
 */
#include "Mac/Common/DeviceInfo/QBDeviceInfoManager.h"

#include <cstdlib>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/plist/File.h"

namespace {
constexpr const char* kTag = "QBDeviceInfoManager";
}

std::filesystem::path QBDeviceInfoManager::agentFile() {
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".config/corvane" / "com.corvane.manager.devinfo.plist";
}

QBDeviceInfoManager::QBDeviceInfoManager(std::filesystem::path file) : file_(std::move(file)) {
  // A file that fails to load, or whose root is not a dictionary, leaves values_ empty; the next
  // change then writes over it.
  auto loaded = plist::readPropertyListFile(file_);
  if (loaded.ok() && loaded->isDict()) values_ = *loaded->asDict();
}

std::vector<std::string> QBDeviceInfoManager::getAllKeys() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return values_.keys();
}

std::optional<plist::Value> QBDeviceInfoManager::getValueByKeyFromDeviceInfo(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The pointer leads into the shared dictionary, so the value is copied out before the lock is
  // released.
  if (const plist::Value* value = values_.get(key)) return *value;
  return std::nullopt;
}

bool QBDeviceInfoManager::setValueByKeyFromDeviceInfo(const std::string& key, const std::optional<plist::Value>& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (value) {
    values_.set(key, *value);
    corv::trace(kTag, 3, "[setValueByKeyFromDeviceInfo] add object for key %s", key.c_str());
  } else {
    if (!values_.remove(key)) return false;
    corv::trace(kTag, 3, "[setValueByKeyFromDeviceInfo] remove for key %s", key.c_str());
  }
  const auto written = plist::writePropertyListFile(file_, plist::Value(values_));
  if (!written.ok()) corv::trace(kTag, 0, "[setValueByKeyFromDeviceInfo] %s", written.error().c_str());
  return written.ok();
}
