#pragma once
// Copying the assignment popup's settings (its control's entry) into every application
// profile of a device: each profile's stored settings are read and the popup's entries
// merged over them, so they win at every level and every other setting stays; one write
// per profile, in the agent's list order. And the analytics event of the confirmation.
// Main thread; synchronous agent calls.

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/plist/Value.h"

namespace corv {
class QBAnalytics;
}

namespace prefpane {
class QBDaemonProxy;
}

namespace prefpane::mousepages {

struct ApplyToAllTarget {
  const char* logTag = "";
  std::uint32_t modelId = 0;
  std::uint32_t unitId = 0;
  std::string settingsGroup;
  // The popup's settings go to the log line by line.
  bool traceSettings = true;
};

class ApplyToAllProfiles {
 public:
  // Whether every profile's settings were read (all were then written); false without an
  // agent (nothing written) or when the agent returned no settings for one of them (that
  // one skipped, the others written).
  static bool copy(const std::shared_ptr<QBDaemonProxy>& agent, const ApplyToAllTarget& target,
                   const plist::Dictionary& popupSettings);
  // The analytics event "apply_settings_to_all_profiles" of the device, with "ok" or
  // "cancel" and the extra values below, recorded with `analytics` (none: logged only).
  static void recordAnalytics(corv::QBAnalytics* analytics, const std::shared_ptr<QBDaemonProxy>& agent,
                              const ApplyToAllTarget& target, const plist::Dictionary& popupSettings, bool confirmed);
  // The event's extra values: the popup's first control as "control_id" and its assignment
  // as "task_id" (both left out when the popup settings hold no control), the profiles'
  // names as "profiles_installed".
  static plist::Dictionary analyticsExtra(const plist::Dictionary& popupSettings, const plist::Array& profiles);
};

}  // namespace prefpane::mousepages
