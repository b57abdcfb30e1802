/*
 * Collects a process's identity and folders, and derives from them the file paths and the
 * notification name used by analytics. Folders come from the environment once, when the settings
 * are made; the path functions then only join texts and touch no file. An empty group id or folder
 * makes the opt-in lookups answer with no path, which callers treat as no stored choice.
 */
#include "CORVAnalytics/CORVAnalyticsSettings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace corv {
namespace {

std::filesystem::path homeFolder() {
  // A relative or empty HOME is ignored and the user database is asked instead; an empty path
  // means that neither gave a folder.
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

// With the variable unset and HOME as /home/u, ".config" gives /home/u/.config. A relative value
// counts as unset, so files never depend on the current directory.
std::filesystem::path xdgFolder(const char* variable, const char* fallback) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  std::filesystem::path home = homeFolder();
  return home.empty() ? std::filesystem::path() : home / fallback;
}

}  // namespace

const char* CORVAnalyticsBuildGroupID() { return CORV_ANALYTICS_GROUP_ID; }

CORVAnalyticsSettings CORVAnalyticsSettings::forApplication(std::string applicationId, std::string applicationName,
                                                            std::string version) {
  CORVAnalyticsSettings s;
  s.groupId = CORVAnalyticsBuildGroupID();
  s.applicationId = std::move(applicationId);
  s.applicationName = std::move(applicationName);
  s.version = std::move(version);
  s.configHome = xdgFolder("XDG_CONFIG_HOME", ".config");
  s.dataHome = xdgFolder("XDG_DATA_HOME", ".local/share");
  return s;
}

CORVAnalyticsSettings CORVAnalyticsSettings::forSuiteProcess(std::string applicationId, std::string applicationName,
                                                             std::string version) {
  CORVAnalyticsSettings s = forApplication(std::move(applicationId), std::move(applicationName), std::move(version));
  // An empty variable keeps the installed path.
  if (const char* client = std::getenv("CORV_ULSCLIENT"); client && *client) s.ulsclientPath = client;
  return s;
}

std::optional<std::filesystem::path> CORVAnalyticsSuiteDefaultsPath(const CORVAnalyticsSettings& settings) {
  if (settings.groupId.empty() || settings.configHome.empty()) return std::nullopt;
  return settings.configHome / "corvane" / (settings.groupId + ".plist");
}

// Needs no user folder, so the machine's choice can be found even when configHome is empty.
std::optional<std::filesystem::path> CORVAnalyticsMasterOptInPath(const CORVAnalyticsSettings& settings) {
  if (settings.groupId.empty()) return std::nullopt;
  return settings.masterOptInFolder / (settings.groupId + ".analytics.plist");
}

std::optional<std::filesystem::path> CORVAnalyticsQASettingsPath(const CORVAnalyticsSettings& settings) {
  if (settings.groupId.empty() || settings.configHome.empty()) return std::nullopt;
  return settings.configHome / "corvane" / (settings.groupId + ".setting.qa.plist");
}

std::string CORVAnalyticsSyncSuiteKey(const CORVAnalyticsSettings& settings) {
  return "CORVAnalyticsSyncSuite::" + settings.groupId;
}

// An empty dataHome gives a relative path here, so callers must check it first.
std::filesystem::path CORVAnalyticsClientDataFolder(const CORVAnalyticsSettings& settings) {
  return settings.dataHome / "corvane" / "ulsclient";
}

}  // namespace corv
