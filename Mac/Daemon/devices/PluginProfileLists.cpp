// The values of the plug-in GUID lists belong to the plug-in packages this agent ships
// with; these are the ones of this build.

#include "Mac/Daemon/devices/PluginProfileLists.h"

#include <strings.h>

#include <algorithm>

namespace plugin_profile_lists {

const std::vector<std::string>& pluginWhiteList() {
  static const std::vector<std::string> list = {
      "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a001", "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a002",
      "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a003", "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a004",
      "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a005", "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a006",
      "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a007", "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a008",
      "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a009", "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a010",
      "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a011", "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a012",
      "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a013", "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a014",
      "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a015", "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a016",
      "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a017", "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a018",
      "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a019", "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a020",
      "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a021",
  };
  return list;
}

bool requestsInstallationAfterUpgrade(const std::string& guid) {
  static const char* const kGuids[] = {"6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a001",
                                       "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a002"};
  return std::find(std::begin(kGuids), std::end(kGuids), guid) != std::end(kGuids);
}

const std::vector<NativePluginApplication>& nativePluginApplications() {
  // In this order; the desktop files these applications install.
  static const std::vector<NativePluginApplication> list = {
      {"google-chrome.desktop", true},
      {"firefox.desktop", true},
      {"Microsoft Word.desktop", true},
      {"Microsoft Excel.desktop", true},
      {"Microsoft PowerPoint.desktop", true},
      {"spotify.desktop", true},
      {"Safari.desktop", true},
      {"Adobe Lightroom Classic CC.desktop", true},
      {"Adobe Acrobat.desktop", true},
      {"Adobe Acrobat Reader DC.desktop", true},
      {"com.apple.Preview", false},
      {"com.apple.QuickTimePlayerX", false},
      {"Final Cut Pro.desktop", true},
      {"Zoom.desktop", true},
      {"teams.desktop", true},
      {"wechat.desktop", true},
      {"Adobe Acrobat Reader.desktop", true},
  };
  return list;
}

bool modelHasPluginSupport(std::uint32_t modelId) {
  static constexpr std::uint32_t kModels[] = {0x6B350, 0x6B023, 0x2B028, 0x6B025,
                                              0x6B01D, 0x2B02D, 0x2B365, 0x2B030};
  return std::find(std::begin(kModels), std::end(kModels), modelId) != std::end(kModels);
}

const std::vector<BrowserIdentifier>& browserIdentifiers() {
  static const std::vector<BrowserIdentifier> list = {
      {"com.google.Chrome", Browser::kChrome},       {"com.apple.Safari", Browser::kSafari},
      {"org.mozilla.firefox", Browser::kFirefox},    {"google-chrome", Browser::kChrome},
      {"firefox", Browser::kFirefox},                {"firefox-esr", Browser::kFirefox},
      {"chromium", Browser::kChrome},                {"org.chromium.Chromium", Browser::kChrome},
  };
  return list;
}

bool isBrowserIdentifier(const std::string& identifier) {
  return std::any_of(browserIdentifiers().begin(), browserIdentifiers().end(), [&](const BrowserIdentifier& row) {
    return strcasecmp(row.identifier, identifier.c_str()) == 0;
  });
}

bool systemRelocatedApplications() { return false; }

}  // namespace plugin_profile_lists
