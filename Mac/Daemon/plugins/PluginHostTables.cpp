#include "Mac/Daemon/plugins/PluginHostTables.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace plugin_host_tables {

namespace {

struct NativePluginRow {
  std::string_view bundleName;
  const char* guid;
};

constexpr std::array<NativePluginRow, 18> kNativePluginGUIDs = {{
    {"Google Chrome.app", "26f0bda7-7562-4c58-8a25-ddb00e9ebabd"},
    {"Spotify.app", "5bca6be6-fed8-4423-b509-82de912402ee"},
    {"Firefox.app", "26f0bda7-f03f-4e6e-a862-fe90c126ed84"},
    {"Microsoft Word.app", "e6cf1ca9-9410-41cb-b6b6-ec1314deaa45"},
    {"Microsoft Excel.app", "a25c7181-e5c1-4733-ad11-06201099f2d2"},
    {"Microsoft PowerPoint.app", "7054e844-537a-4c73-baed-430cc50d0eb1"},
    {"Safari.app", "26f0bda7-a891-4843-aaad-6fbe1d145f0c"},
    {"Adobe Lightroom Classic CC.app", kLightroomPluginGUID},
    {"Adobe Lightroom Classic.app", kLightroomPluginGUID},
    {"Adobe Acrobat.app", "171d75ca-a79f-4788-9cb6-3b38c94ec13b"},
    {"Preview.app", "dbedfed8-b13f-4ec5-b255-ff8c55316a64"},
    {"QuickTime Player.app", "a9a1b6f7-7678-4778-ba30-1f4433c63eb5"},
    {"Adobe Acrobat Reader DC.app", "131719d1-666b-4075-adab-7ab6b5255713"},
    {"Final Cut Pro.app", "383fe03e-0358-eea5-d19d-cb7a6a995efc"},
    {"zoom.us.app", "3a1386c9-926f-4e5a-97b9-7d500db06f51"},
    {"Microsoft Teams.app", "190ff3c4-36ad-41e6-a0b7-47c25f182ece"},
    {"WeChat.app", "c2bc3dda-9b95-4c59-a3e7-3c3c82c4e372"},
    {"Adobe Acrobat Reader.app", "59e03b2b-7628-40a5-ad44-c08afa27b1cc"},
}};

constexpr std::array<std::string_view, 12> kNativeApps = {
    "Microsoft Word.app",  "Microsoft Excel.app",     "Microsoft PowerPoint.app",    "Spotify.app",
    "Preview.app",         "QuickTime Player.app",    "Adobe Acrobat.app",           "Adobe Acrobat Reader DC.app",
    "Final Cut Pro.app",   "zoom.us.app",             "Microsoft Teams.app",         "Adobe Acrobat Reader.app"};

constexpr std::array<std::string_view, 3> kBrowsers = {"Google Chrome.app", "Firefox.app", "Safari.app"};

struct ProfileFamilyRow {
  std::uint32_t modelId;
  std::vector<int> implementations;
};

const std::vector<ProfileFamilyRow>& profileFamily() {
  static const std::vector<ProfileFamilyRow> rows = {
      {0x6B350, {0x651E}},         {0x6B023, {0x6524, 0x6531}}, {0x2B028, {0x6525, 0x6532}},
      {0x6B025, {0x653C}},         {0x2B02D, {0x653D}},         {0x2B365, {0x652F}},
      {0x6B01D, {0x651F}},         {0x2B030, {0x6530}},
  };
  return rows;
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

const std::vector<std::string>& hostedPluginList() {
  static const std::vector<std::string> list = {
      "b230b36c-c624-40e3-a120-5486fdf4df0e",  // Adobe Photoshop
      "74350dfc-af50-4c6d-a794-713241725690",  // Adobe Illustrator
      "847b44c9-a9c5-45f7-927a-a6e1960ad317",  // Adobe InDesign
      "5a41d08c-ea91-4958-8543-8721072c6924",  // Adobe Premiere Pro
  };
  return list;
}

bool isHostedProfile(const GUID& guid) {
  for (const std::string& text : hostedPluginList())
    if (GUID::FromString(text) == guid) return true;
  return false;
}

bool isInjectionPluginForExecutableName(std::string_view bundleName) { return contains(kNativeApps, bundleName); }

bool isBrowserPluginForExecutableName(std::string_view bundleName) { return contains(kBrowsers, bundleName); }

bool isLightroomExecutableName(std::string_view bundleName) {
  return bundleName == "Adobe Lightroom Classic CC.app" || bundleName == "Adobe Lightroom Classic.app";
}

GUID nativePluginGUID(std::string_view bundleName) {
  for (const NativePluginRow& row : kNativePluginGUIDs)
    if (row.bundleName == bundleName) return GUID::FromString(row.guid);
  return GUID(GUID::Bytes{});
}

bool isNativeNoInstallNeededPlugin(const std::string& guid) {
  const std::string text = lowered(guid);
  for (const NativePluginRow& row : kNativePluginGUIDs)
    if (text == row.guid) return true;
  return false;
}

std::optional<std::vector<int>> profileImplementationsForModel(std::uint32_t modelId) {
  for (const ProfileFamilyRow& row : profileFamily())
    if (row.modelId == modelId) return row.implementations;
  return std::nullopt;
}

}  // namespace plugin_host_tables
