/*
 * Turns a low-battery event into a notice, giving up with a trace at the first condition that
 * fails: setting, connection, then name.
 */
#include "Mac/Daemon/features/QBBatteryFeatureImplementation.h"

#include <algorithm>

#include "Mac/Daemon/features/QB0005FeatureImplementation.h"

namespace battery_notice {

void show(FeatureDeviceServices& device, const char* tag, bool showNotice, int level, const std::vector<std::uint32_t>& family) {
  if (!showNotice) {
    corv::trace(tag, 3, "-- global settings to show low battery OSD is disabled. Skipping OSD.");
    return;
  }
  if (!device.isConnected()) {
    corv::trace(tag, 3, "-- device: 0x%08x is not currently connected. Skipping OSD.", device.modelId());
    return;
  }
  const auto name = QB0005FeatureImplementation::filteredNameOf(device);
  if (!name) {
    corv::trace(tag, 3, "-- device: 0x%08x has no name to show. Skipping OSD.", device.modelId());
    return;
  }
  QBFeatureNotice notice;
  // The family list changes only the kind of notice; level and name are filled alike. With an
  // empty list every model gets the plain battery warning.
  const bool familyModel = std::find(family.begin(), family.end(), device.modelId()) != family.end();
  notice.kind = familyModel ? QBFeatureNotice::Kind::FamilyBatteryWarning : QBFeatureNotice::Kind::BatteryWarning;
  notice.value = level;
  notice.information = *name;
  device.featureServices().postNotice(notice);
}

}  // namespace battery_notice
