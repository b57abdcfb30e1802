#include "Mac/Daemon/plugins/PluginHostTables.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace plugin_host_tables {

namespace {

constexpr std::string_view kDesktopSuffix = ".desktop";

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

const plugin_profile_lists::NativePluginApplication* nativePluginApplicationForDesktopId(std::string_view desktopId) {
  const std::string wanted = lowered(std::string(desktopId));
  if (wanted.empty()) return nullptr;
  for (const auto& application : plugin_profile_lists::nativePluginApplications()) {
    std::string id = application.name;
    if (id.size() > kDesktopSuffix.size() && id.ends_with(kDesktopSuffix)) id.resize(id.size() - kDesktopSuffix.size());
    if (lowered(id) == wanted) return &application;
  }
  return nullptr;
}

bool isNativeNoInstallNeededPlugin(const std::string& guid) {
  const std::string text = lowered(guid);
  for (const auto& application : plugin_profile_lists::nativePluginApplications())
    if (text == application.guid) return true;
  return false;
}

std::optional<std::vector<int>> profileImplementationsForModel(std::uint32_t modelId) {
  for (const ProfileFamilyRow& row : profileFamily())
    if (row.modelId == modelId) return row.implementations;
  return std::nullopt;
}

}  // namespace plugin_host_tables
