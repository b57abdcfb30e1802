/*
 * Answers, from a JSON map in the successor's settings folder, whether an entry of the successor's
 * device list stays with this product. setupCrossSupportedDevicesManager has to run first, since
 * it sets the file name; until then load finds no name and both questions answer no. Each question
 * loads the map again, so a change on disk counts from the next call on.
 */
#include "Mac/Daemon/campaigns/QBVelmoraCrossSupportedDevicesManager.h"

#include <algorithm>
#include <cctype>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"

namespace {

constexpr const char* kTag = "QBVelmoraCrossSupportedDevicesManager";

std::string upperCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}

}  // namespace

void QBVelmoraCrossSupportedDevicesManager::load() {
  // Dropped before the read, so a file that has vanished or broken since leaves no old map behind.
  crossSupportedDevices_.reset();
  if (crossSupportedDevicesFileName_.empty()) return;
  // A file that is no JSON object counts as missing.
  if (auto value = JSON::loadDictionaryFromJSONFile(crossSupportedDevicesFileName_); value && value->isDict())
    crossSupportedDevices_ = *value->asDict();
}

void QBVelmoraCrossSupportedDevicesManager::setupCrossSupportedDevicesManager() {
  crossSupportedDevicesFileName_ = (settingsFolder_ / "CrossSupportedDevices.json").string();
  load();
  corv::trace(kTag, 2, "CrossSupportedDivices data are present: %s", crossSupportedDevices_ ? "YES" : "NO");
  corv::trace(kTag, 2, "Devices count: %d", crossSupportedDevices_ ? int(crossSupportedDevices_->size()) : 0);
}

bool QBVelmoraCrossSupportedDevicesManager::isDeviceInBrivel(const std::string& entry) {
  load();
  if (!crossSupportedDevices_ || crossSupportedDevices_->empty()) return false;
  for (const auto& [key, value] : *crossSupportedDevices_) {
    // Only the key is raised: key "b02a" matches entry "B02A", while entry "b02a" matches no key.
    if (entry != upperCased(key)) continue;
    std::string judged;
    if (value.isBool()) {
      judged = *value.asBool() ? "true" : "false";
    } else if (value.isInteger() || value.isReal()) {
      const double number = value.asReal().value_or(-1);
      if (number == 0) judged = "false";
      else if (number == 1) judged = "true";
      else {
        corv::trace(kTag, 3, "Not a correct value !");
        continue;
      }
    } else if (const std::string* text = value.asString()) {
      judged = *text;
    } else {
      corv::trace(kTag, 3, "Not a corret value !");
      continue;
    }
    // Another value does not end the search: of two keys that differ only in case, one "false" is
    // enough. Text is compared exactly, so "False" does not count.
    if (judged == "false") return true;
  }
  return false;
}

bool QBVelmoraCrossSupportedDevicesManager::isCrossSupportedDevicesPresent() {
  load();
  return crossSupportedDevices_ && !crossSupportedDevices_->empty();
}
