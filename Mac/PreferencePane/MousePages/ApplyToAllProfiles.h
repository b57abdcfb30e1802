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
  // "apply_settings_to_all_profiles" with "ok" or "cancel", the popup's control and task
  // (left out when the popup settings hold no control) and the profiles' names.
  static void recordAnalytics(const std::shared_ptr<QBDaemonProxy>& agent, const ApplyToAllTarget& target,
                              const plist::Dictionary& popupSettings, bool confirmed);
  // The analytics line for those values.
  static std::string analyticsEvent(const plist::Dictionary& popupSettings, const plist::Array& profiles,
                                    bool confirmed);
};

}  // namespace prefpane::mousepages
