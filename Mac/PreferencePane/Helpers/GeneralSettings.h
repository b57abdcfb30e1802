#pragma once
// The machine's general settings switches for the window: the administrator's file under
// etc/corvane/, else its managed copy under etc/corvane/managed/. A missing or unreadable
// file leaves every switch off and no value set.

#include <filesystem>

#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Platform/plist/Value.h"

namespace prefpane {

struct GeneralSettings {
  bool shareAnalyticsEnabled = false;  // "share_analytics_enabled"
  bool ssoEnabled = false;             // "sso_enabled"
  bool silentModeEnabled = false;      // "silent_mode_enabled"
  plist::Dictionary values;            // the whole file: the web addresses the window opens, ...

  // `root` is the file system's root ("/" on a machine, a folder in tests).
  static GeneralSettings read(const std::filesystem::path& root);

  // The maker's web domains the window's texts and links name ("makerWebDomain",
  // "makerJapaneseWebDomain"; the web servers are their "www." hosts), the maker's own
  // (kMakerDomain, kMakerJapaneseDomain) where the file sets none or a value that is not a
  // host name.
  static constexpr const char* kMakerDomain = "corvane.com";
  static constexpr const char* kMakerJapaneseDomain = "corvanu.co.jp";
  corv::BrandDomains brandDomains() const;

  // In silent mode the account feature shows only when its own switch is on.
  bool accountFeatureHidden() const { return silentModeEnabled && !ssoEnabled; }
};

}  // namespace prefpane
