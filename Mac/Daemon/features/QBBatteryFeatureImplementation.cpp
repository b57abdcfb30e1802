#include "Mac/Daemon/features/QBBatteryFeatureImplementation.h"

#include <algorithm>

namespace battery_notice {

namespace {
// Removes every `what` from `text`; true when there was one.
bool removeAll(std::string& text, const std::string& what) {
  bool removed = false;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
    text.erase(at, what.size());
    removed = true;
  }
  return removed;
}
}  // namespace

std::string createFilteredName(const std::string& name) {
  std::string filtered = name;
  bool removed = removeAll(filtered, "Corvane ");
  if (!removed) removed = removeAll(filtered, "Corvanu ");
  if (removed)
    for (auto at = filtered.find("  "); at != std::string::npos; at = filtered.find("  ", at)) filtered.erase(at, 1);
  return filtered;
}

void show(QBDravikDevice& device, const char* tag, bool showNotice, int level, const std::vector<std::uint32_t>& family) {
  if (!showNotice) {
    corv::trace(tag, 3, "-- global settings to show low battery OSD is disabled. Skipping OSD.");
    return;
  }
  if (!device.isConnected()) {
    corv::trace(tag, 3, "-- device: 0x%08x is not currently connected. Skipping OSD.", device.modelId());
    return;
  }
  QBFeatureNotice notice;
  const bool familyModel = std::find(family.begin(), family.end(), device.modelId()) != family.end();
  notice.kind = familyModel ? QBFeatureNotice::Kind::FamilyBatteryWarning : QBFeatureNotice::Kind::BatteryWarning;
  notice.value = level;
  notice.information = createFilteredName(device.deviceName());
  QBFeatureServices::shared().postNotice(notice);
}

}  // namespace battery_notice
