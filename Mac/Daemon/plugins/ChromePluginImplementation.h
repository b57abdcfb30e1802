#pragma once
// The browser plug-in for Google Chrome (and Chromium): the front window's title is its active tab's; its custom data is the clipboard type "chromium/x-web-custom-data".

#include "Mac/Daemon/plugins/BrowserPluginImplementation.h"

namespace agent {

class ChromePluginImplementation : public BrowserPluginImplementation {
 public:
  static constexpr const char* kPluginGUIDString = "26f0bda7-7562-4c58-8a25-ddb00e9ebabd";

  using BrowserPluginImplementation::BrowserPluginImplementation;
  std::string pluginGUIDString() const override { return kPluginGUIDString; }
  bool considerActiveAppWithBundleAndProcess(const FrontWindow& front) override;
  bool considerSelection(const FrontWindow& front) override;
  std::string customClipboardTypeForBrowser() const override { return "chromium/x-web-custom-data"; }
};

}  // namespace agent
