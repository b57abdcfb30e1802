/*
 * Takes the settings from the first listed file that reads as a dictionary and turns three of its
 * keys into switches. The files are not merged: once the first is accepted, the second is not
 * opened.
 */
#include "Mac/PreferencePane/GeneralSettings.h"

#include "Mac/PreferencePane/PaneLog.h"
#include "Platform/plist/File.h"

namespace prefpane {

namespace {
constexpr const char* kFiles[] = {"etc/corvane/com.corvane.manager.generalsettings.plist",
                                  "etc/corvane/managed/com.corvane.manager.generalsettings.plist"};

// A missing key and a value that does not read as a boolean both count as off.
bool switchOf(const plist::Dictionary& settings, const char* key) {
  const plist::Value* value = settings.get(key);
  return value && value->readBool().value_or(false);
}
}  // namespace

GeneralSettings GeneralSettings::read(const std::filesystem::path& root) {
  for (const char* name : kFiles) {
    const auto path = root / name;
    auto file = plist::readPropertyListFile(path);
    if (!file.ok()) continue;
    const plist::Dictionary* settings = file.value().asDict();
    if (!settings) {
      paneLog("GeneralSettings", 0, "%s is not a dictionary: ignored", path.c_str());
      continue;
    }
    // Positional initialisation: the order must match the struct's field order.
    return {switchOf(*settings, "share_analytics_enabled"), switchOf(*settings, "sso_enabled"),
            switchOf(*settings, "silent_mode_enabled"), *settings};
  }
  return {};
}

}  // namespace prefpane
