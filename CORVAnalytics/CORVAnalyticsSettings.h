#pragma once
// What a process tells the analytics framework about itself, and the files and names the
// framework derives from it.
//
// The group id names the suite's analytics settings; it is a build constant, the same for
// the agent and the settings window, so that they share one opt-in. The user's choice is
// kept in the suite defaults file; the setup tools write the machine's choice, as root,
// into the master opt-in file.

#include <filesystem>
#include <optional>
#include <string>

namespace corv {

struct CORVAnalyticsSettings {
  std::string groupId;          // empty: no opt-in files, analytics stay off
  std::string applicationId;    // the object of the sync notifications this process posts
  std::string applicationName;  // the "app" of every event line
  std::string version;          // "major.minor.build"; missing components are "0"
  std::filesystem::path configHome;  // the user's configuration folder ($XDG_CONFIG_HOME)
  std::filesystem::path dataHome;    // the user's data folder ($XDG_DATA_HOME)
  std::filesystem::path masterOptInFolder = "/etc/corvane";
  std::filesystem::path ulsclientPath = "/usr/libexec/corvane/ulsclient";

  // The build's group id, the user's folders from the environment (XDG variables, else
  // the home folder's defaults) and the installed client.
  static CORVAnalyticsSettings forApplication(std::string applicationId, std::string applicationName,
                                              std::string version);
  // The same for a process of the suite (the agent, the settings window): the upload
  // client is the installed one unless CORV_ULSCLIENT names another program.
  static CORVAnalyticsSettings forSuiteProcess(std::string applicationId, std::string applicationName,
                                               std::string version);
};

// The build's group id.
const char* CORVAnalyticsBuildGroupID();

std::optional<std::filesystem::path> CORVAnalyticsSuiteDefaultsPath(const CORVAnalyticsSettings& settings);
std::optional<std::filesystem::path> CORVAnalyticsMasterOptInPath(const CORVAnalyticsSettings& settings);
std::optional<std::filesystem::path> CORVAnalyticsQASettingsPath(const CORVAnalyticsSettings& settings);
// "CORVAnalyticsSyncSuite::" followed by the group id.
std::string CORVAnalyticsSyncSuiteKey(const CORVAnalyticsSettings& settings);
// The upload client's data folder, which holds the user's events files.
std::filesystem::path CORVAnalyticsClientDataFolder(const CORVAnalyticsSettings& settings);

}  // namespace corv
