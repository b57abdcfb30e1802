/*
 * Loads the window's switches from the first settings file that reads as a dictionary, and derives
 * the brand's web domains from the same values. read() keeps the whole dictionary so that
 * brandDomains() can look up its keys later. Each domain is checked as a host name before use, and
 * the maker's own stands in when the check fails.
 */
#include "Mac/PreferencePane/Helpers/GeneralSettings.h"

#include "Mac/PaneLog/PaneLog.h"
#include "Platform/plist/File.h"

namespace prefpane {

namespace {
constexpr const char* kFiles[] = {"etc/corvane/com.corvane.manager.generalsettings.plist",
                                  "etc/corvane/managed/com.corvane.manager.generalsettings.plist"};

// A host name: labels of letters, digits and "-", joined by dots.
bool isHostName(const std::string& name) {
  // Refusing a trailing dot here means the last label cannot be empty, so nothing is left to check
  // after the loop.
  if (name.empty() || name.size() > 253 || name.front() == '.' || name.back() == '.') return false;
  std::size_t label = 0;
  for (char c : name) {
    if (c == '.') {
      // Catches two dots in a row: in "a..b" the second dot finds the count still at 0.
      if (label == 0) return false;
      label = 0;
      continue;
    }
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    // Counts the character as it checks it, so the 64th in one label fails.
    if (!allowed || ++label > 63) return false;
  }
  return true;
}

std::string domainOf(const plist::Dictionary& settings, const char* key, const char* maker) {
  const std::string set = settings.getString(key);
  // An unset key falls back silently; only a value that is set but malformed is logged.
  if (set.empty()) return maker;
  if (isHostName(set)) return set;
  paneLog("GeneralSettings", 0, "%s is not a host name: %s it is", key, maker);
  return maker;
}

bool switchOf(const plist::Dictionary& settings, const char* key) {
  const plist::Value* value = settings.get(key);
  return value && value->readBool().value_or(false);
}
}  // namespace

GeneralSettings GeneralSettings::read(const std::filesystem::path& root) {
  for (const char* name : kFiles) {
    const auto path = root / name;
    auto file = plist::readPropertyListFile(path);
    // A file that cannot be read is passed over without a log line, unlike one that reads but is
    // no dictionary.
    if (!file.ok()) continue;
    const plist::Dictionary* settings = file.value().asDict();
    if (!settings) {
      paneLog("GeneralSettings", 0, "%s is not a dictionary: ignored", path.c_str());
      continue;
    }
    return {switchOf(*settings, "share_analytics_enabled"), switchOf(*settings, "sso_enabled"),
            switchOf(*settings, "silent_mode_enabled"), *settings};
  }
  return {};
}

corv::BrandDomains GeneralSettings::brandDomains() const {
  corv::BrandDomains domains;
  domains.plainDomain = domainOf(values, "makerWebDomain", kMakerDomain);
  domains.hostName = "www." + domains.plainDomain;
  domains.japanPlainDomain = domainOf(values, "makerJapaneseWebDomain", kMakerJapaneseDomain);
  domains.japanHostName = "www." + domains.japanPlainDomain;
  return domains;
}

}  // namespace prefpane
