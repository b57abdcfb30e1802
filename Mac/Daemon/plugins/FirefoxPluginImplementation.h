#pragma once
// The browser plug-in for Firefox: the front window's name; its custom data is the clipboard type "application/x-moz-custom-clipdata".

#include "Mac/Daemon/plugins/BrowserPluginImplementation.h"

namespace agent {

class FirefoxPluginImplementation : public BrowserPluginImplementation {
 public:
  static constexpr const char* kPluginGUIDString = "26f0bda7-f03f-4e6e-a862-fe90c126ed84";

  using BrowserPluginImplementation::BrowserPluginImplementation;
  std::string pluginGUIDString() const override { return kPluginGUIDString; }
  bool considerActiveAppWithBundleAndProcess(const FrontWindow& front) override;
  bool considerSelection(const FrontWindow& front) override;
  std::string customClipboardTypeForBrowser() const override { return "application/x-moz-custom-clipdata"; }
};

}  // namespace agent
