#pragma once
// The machine's general settings switches for the window: the administrator's file under
// etc/corvane/, else its managed copy under etc/corvane/managed/. A missing or unreadable
// file leaves every switch off and no value set.

#include <filesystem>

#include "Platform/plist/Value.h"

namespace prefpane {

struct GeneralSettings {
  bool shareAnalyticsEnabled = false;  // "share_analytics_enabled"
  bool ssoEnabled = false;             // "sso_enabled"
  bool silentModeEnabled = false;      // "silent_mode_enabled"
  plist::Dictionary values;            // the whole file: the web addresses the window opens, ...

  // `root` is the file system's root ("/" on a machine, a folder in tests).
  static GeneralSettings read(const std::filesystem::path& root);

  // In silent mode the account feature shows only when its own switch is on.
  bool accountFeatureHidden() const { return silentModeEnabled && !ssoEnabled; }
};

}  // namespace prefpane
