#include "Mac/Common/Analytics/QBAnalyticEventCache.h"

#include <system_error>
#include <utility>

#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/plist/File.h"

namespace corv {
namespace {

constexpr const char* kTag = "QBAnalyticEventCache";
constexpr const char* kFileName = "com.corvane.Brivel.eventCache.plist";

}  // namespace

std::filesystem::path QBAnalyticEventCache::agentFile() {
  return Corvane::KDeviceMgr::KUpdater::PathUtils::GetApplicationSupportFolder() / kFileName;
}

QBAnalyticEventCache::QBAnalyticEventCache(std::filesystem::path file) : file_(std::move(file)) {
  std::error_code error;
  if (!std::filesystem::exists(file_, error)) return;
  plist::Result<plist::Value> read = plist::readPropertyListFile(file_);
  if (!read.ok()) {
    trace(kTag, 1, "the usage cache %s cannot be read (%s): it starts empty", file_.c_str(), read.error().c_str());
    return;
  }
  if (const plist::Dictionary* root = read.value().asDict())
    dictionary_ = *root;
  else
    trace(kTag, 1, "the usage cache %s holds no dictionary: it starts empty", file_.c_str());
}

QBAnalyticEventCache::~QBAnalyticEventCache() {
  if (!dictionary_.empty()) saveCache();
}

std::string QBAnalyticEventCache::keyForInteger(std::int64_t value) { return std::to_string(value); }

std::optional<plist::Value> QBAnalyticEventCache::dictionaryForDeviceKey(std::int64_t device,
                                                                         const std::string& key) const {
  const plist::Dictionary* entry = dictionary_.getDict(keyForInteger(device));
  if (!entry) return std::nullopt;
  const plist::Value* section = entry->get(key);
  if (!section) return std::nullopt;
  return *section;
}

void QBAnalyticEventCache::saveDictionaryForDeviceKey(const plist::Value& value, std::int64_t device,
                                                      const std::string& key) {
  const std::string deviceKey = keyForInteger(device);
  plist::Value* entry = dictionary_.get(deviceKey);
  if (!entry || !entry->isDict()) {
    dictionary_.set(deviceKey, plist::Dictionary{});
    entry = dictionary_.get(deviceKey);
  }
  entry->set(key, value);
  saveCache();
}

void QBAnalyticEventCache::removeDictionaryForDeviceKey(std::int64_t device, const std::string& key) {
  plist::Value* entry = dictionary_.get(keyForInteger(device));
  if (!entry || !entry->isDict()) return;
  entry->remove(key);
  cleanCacheForDevice(device);
}

void QBAnalyticEventCache::cleanCacheForDevice(std::int64_t device) {
  const std::string deviceKey = keyForInteger(device);
  const plist::Value* entry = dictionary_.get(deviceKey);
  if (!entry || entry->size() != 0) return;
  dictionary_.remove(deviceKey);
  if (!dictionary_.empty()) {
    saveCache();
    return;
  }
  std::error_code error;
  std::filesystem::remove(file_, error);
  if (error) trace(kTag, 1, "the usage cache %s cannot be removed: %s", file_.c_str(), error.message().c_str());
}

void QBAnalyticEventCache::saveCache() {
  plist::Result<void> written = plist::writePropertyListFile(file_, plist::Value(dictionary_), plist::Format::Xml);
  if (!written.ok())
    trace(kTag, 1, "the usage cache %s cannot be written: %s", file_.c_str(), written.error().c_str());
}

}  // namespace corv
