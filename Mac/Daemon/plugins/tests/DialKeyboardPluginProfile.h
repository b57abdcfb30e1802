#pragma once
// What a running agent reads of plug-ins for the dial keyboard (model 0x6B350), stored in
// its home before it starts: the folder it takes for the installed plug-ins, and the
// keyboard's settings with a profile of one plug-in for one application, the dial's turn on
// that plug-in's tool value.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Platform/plist/File.h"

namespace agent::testing {

inline constexpr std::uint32_t kDialKeyboard = 0x6B350;

// `more`: further settings of the keyboard. False when a file could not be written.
inline bool storeDialKeyboardPluginProfile(const std::filesystem::path& home, const std::string& installedPlugins,
                                           const std::string& guid, const std::string& profileName,
                                           const std::string& application, plist::Dictionary more = {}) {
  if (!plist::writePropertyListFile(home / ".config/corvane/com.corvane.tarsel.plist",
                                    plist::Dictionary{{"InstalledPluginsFolder", installedPlugins}})
           .ok())
    return false;
  const plist::Dictionary dial{
      {"events", plist::Dictionary{{"rotate", plist::Dictionary{{"currentAssignment", 2}}}}},
      {"taskMappings", plist::Dictionary{{"0x02", guid + ":changetoolvalue"}}}};
  const plist::Dictionary profile{{"name", profileName}, {"pluginGUID", guid}, {"whitelisted", true}};
  more.set("0x4600", dial);
  more.set("profilesEnabled", true);
  more.set("profiles", plist::Dictionary{{"profileData", plist::Dictionary{{application, profile}}}});
  char settings[64];
  std::snprintf(settings, sizeof settings, ".config/corvane/com.corvane.manager.setting.%08x.plist", kDialKeyboard);
  return plist::writePropertyListFile(home / settings, more).ok();
}

}  // namespace agent::testing
