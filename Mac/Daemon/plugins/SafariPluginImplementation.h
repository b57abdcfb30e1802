#pragma once
// The browser plug-in for Safari: no Safari runs on this desktop, so its front application is never Safari; it has no custom clipboard type.

#include "Mac/Daemon/plugins/BrowserPluginImplementation.h"

namespace agent {

class SafariPluginImplementation : public BrowserPluginImplementation {
 public:
  static constexpr const char* kPluginGUIDString = "26f0bda7-a891-4843-aaad-6fbe1d145f0c";

  using BrowserPluginImplementation::BrowserPluginImplementation;
  std::string pluginGUIDString() const override { return kPluginGUIDString; }
  bool considerActiveAppWithBundleAndProcess(const FrontWindow& front) override;
  bool considerSelection(const FrontWindow& front) override;

};

}  // namespace agent
