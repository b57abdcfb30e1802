// The values of the plug-in GUID lists belong to the plug-in packages this agent ships
// with; these are the ones of this build.

#include "Mac/Common/OtherAdditions/PluginProfileLists.h"

#include <strings.h>

#include <algorithm>

namespace plugin_profile_lists {

const std::vector<std::string>& pluginWhiteList() {
  // The settings window's requests are matched against this same list. The first four are
  // the Adobe applications' extension, the fifth the Lightroom module; from the fifth on
  // they are the plug-ins inside the agent.
  static const std::vector<std::string> list = {
      "b230b36c-c624-40e3-a120-5486fdf4df0e", "74350dfc-af50-4c6d-a794-713241725690",
      "847b44c9-a9c5-45f7-927a-a6e1960ad317", "5a41d08c-ea91-4958-8543-8721072c6924",
      "e9710460-cf66-49a2-80ed-5ee8a1b267e5", "26f0bda7-f03f-4e6e-a862-fe90c126ed84",
      "26f0bda7-7562-4c58-8a25-ddb00e9ebabd", "e6cf1ca9-9410-41cb-b6b6-ec1314deaa45",
      "a25c7181-e5c1-4733-ad11-06201099f2d2", "7054e844-537a-4c73-baed-430cc50d0eb1",
      "5bca6be6-fed8-4423-b509-82de912402ee", "26f0bda7-a891-4843-aaad-6fbe1d145f0c",
      "171d75ca-a79f-4788-9cb6-3b38c94ec13b", "dbedfed8-b13f-4ec5-b255-ff8c55316a64",
      "a9a1b6f7-7678-4778-ba30-1f4433c63eb5", "131719d1-666b-4075-adab-7ab6b5255713",
      "383fe03e-0358-eea5-d19d-cb7a6a995efc", "3a1386c9-926f-4e5a-97b9-7d500db06f51",
      "190ff3c4-36ad-41e6-a0b7-47c25f182ece", "c2bc3dda-9b95-4c59-a3e7-3c3c82c4e372",
      "59e03b2b-7628-40a5-ad44-c08afa27b1cc",
  };
  return list;
}

bool requestsInstallationAfterUpgrade(const std::string& guid) {
  // Photoshop's and Illustrator's extension.
  static const char* const kGuids[] = {"b230b36c-c624-40e3-a120-5486fdf4df0e",
                                       "74350dfc-af50-4c6d-a794-713241725690"};
  return std::find(std::begin(kGuids), std::end(kGuids), guid) != std::end(kGuids);
}

const std::vector<NativePluginApplication>& nativePluginApplications() {
  // The browsers first, one row for each identifier of the browser table (each names a
  // desktop entry too: a distribution's package, a vendor's, a Flatpak's), then the other
  // applications in this order: the desktop files they install, with the plug-in inside
  // the agent that serves each.
  using Kind = NativePluginKind;
  static const std::vector<NativePluginApplication> list = [] {
    std::vector<NativePluginApplication> rows;
    for (const BrowserIdentifier& browser : browserIdentifiers())
      rows.push_back({std::string(browser.identifier) + ".desktop", true, Kind::kBrowser, browserPluginGUID(browser.browser)});
    const NativePluginApplication others[] = {
        {"Microsoft Word.desktop", true, Kind::kInjection, "e6cf1ca9-9410-41cb-b6b6-ec1314deaa45"},
        {"Microsoft Excel.desktop", true, Kind::kInjection, "a25c7181-e5c1-4733-ad11-06201099f2d2"},
        {"Microsoft PowerPoint.desktop", true, Kind::kInjection, "7054e844-537a-4c73-baed-430cc50d0eb1"},
        {"spotify.desktop", true, Kind::kInjection, "5bca6be6-fed8-4423-b509-82de912402ee"},
        {"Adobe Lightroom Classic CC.desktop", true, Kind::kLightroom, "e9710460-cf66-49a2-80ed-5ee8a1b267e5"},
        {"Adobe Lightroom Classic.desktop", true, Kind::kLightroom, "e9710460-cf66-49a2-80ed-5ee8a1b267e5"},
        {"Adobe Acrobat.desktop", true, Kind::kInjection, "171d75ca-a79f-4788-9cb6-3b38c94ec13b"},
        {"Adobe Acrobat Reader DC.desktop", true, Kind::kInjection, "131719d1-666b-4075-adab-7ab6b5255713"},
        {"com.apple.Preview", false, Kind::kInjection, "dbedfed8-b13f-4ec5-b255-ff8c55316a64"},
        {"com.apple.QuickTimePlayerX", false, Kind::kInjection, "a9a1b6f7-7678-4778-ba30-1f4433c63eb5"},
        {"Final Cut Pro.desktop", true, Kind::kInjection, "383fe03e-0358-eea5-d19d-cb7a6a995efc"},
        {"Zoom.desktop", true, Kind::kInjection, "3a1386c9-926f-4e5a-97b9-7d500db06f51"},
        {"teams.desktop", true, Kind::kInjection, "190ff3c4-36ad-41e6-a0b7-47c25f182ece"},
        {"wechat.desktop", true, Kind::kNone, "c2bc3dda-9b95-4c59-a3e7-3c3c82c4e372"},
        {"Adobe Acrobat Reader.desktop", true, Kind::kInjection, "59e03b2b-7628-40a5-ad44-c08afa27b1cc"},
    };
    rows.insert(rows.end(), std::begin(others), std::end(others));
    return rows;
  }();
  return list;
}

bool modelHasPluginSupport(std::uint32_t modelId) {
  static constexpr std::uint32_t kModels[] = {0x6B350, 0x6B023, 0x2B028, 0x6B025,
                                              0x6B01D, 0x2B02D, 0x2B365, 0x2B030};
  return std::find(std::begin(kModels), std::end(kModels), modelId) != std::end(kModels);
}

const std::vector<BrowserIdentifier>& browserIdentifiers() {
  // Each is the browser's window class and the id of a desktop entry it installs: Debian's
  // packages (firefox-esr, chromium), the vendors' (google-chrome, firefox), the Flatpaks'
  // (com.google.Chrome, org.mozilla.firefox, org.chromium.Chromium); com.apple.Safari and
  // Safari are the bundle identifier and entry of the other system's build.
  static const std::vector<BrowserIdentifier> list = {
      {"google-chrome", Browser::kChrome},       {"firefox", Browser::kFirefox},
      {"firefox-esr", Browser::kFirefox},        {"chromium", Browser::kChrome},
      {"com.google.Chrome", Browser::kChrome},   {"org.mozilla.firefox", Browser::kFirefox},
      {"org.chromium.Chromium", Browser::kChrome}, {"com.apple.Safari", Browser::kSafari},
      {"Safari", Browser::kSafari},
  };
  return list;
}

const char* browserPluginGUID(Browser browser) {
  switch (browser) {
    case Browser::kChrome:
      return "26f0bda7-7562-4c58-8a25-ddb00e9ebabd";
    case Browser::kSafari:
      return "26f0bda7-a891-4843-aaad-6fbe1d145f0c";
    case Browser::kFirefox:
      return "26f0bda7-f03f-4e6e-a862-fe90c126ed84";
  }
  return "";
}

bool isBrowserIdentifier(const std::string& identifier) {
  return std::any_of(browserIdentifiers().begin(), browserIdentifiers().end(), [&](const BrowserIdentifier& row) {
    return strcasecmp(row.identifier, identifier.c_str()) == 0;
  });
}

bool systemRelocatedApplications() { return false; }

}  // namespace plugin_profile_lists
