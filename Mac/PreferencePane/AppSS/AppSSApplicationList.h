#pragma once
// The popup's two lists, worked out from the agent and the desktop:
// - the profile list: 101, 102, the device's profiles by name (case ignored), 103, 110;
// - the application list: 101; on models with plug-in profiles and candidates 104, the
//   candidates in the agent's plug-in order, 105, 106; the running applications; 107 when
//   both groups are there; the installed applications that are not running; 108, 109, 110.
//   Running and installed applications are sorted by name (case ignored) and leave out
//   those with a profile and those the validity rule refuses.
//
// A profile is kept under its application's program, so that it follows the program's
// windows. Where the program already holds the profile of another application of it (two
// desktop entries starting one program), the new profile is kept under the application's
// own desktop file, and the agent applies it to that application's windows alone. A
// profile kept under the program counts for every application of it, except where it was
// made for another desktop entry of the program (and no plug-in serves the program, whose
// profiles go by the program).
//
// One computation at a time in the process: each holds the list lock from start to end and
// never waits for the main thread. Any thread.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Mac/PreferencePane/AppSS/AppSSAgent.h"
#include "Mac/PreferencePane/AppSS/AppSSApplicationDiscovery.h"
#include "Mac/PreferencePane/AppSS/AppSSListEntry.h"

namespace prefpane {

// The process-wide lock of the application list computation.
std::mutex& appsRunningAppsListMutex();

// Browsers: offered on models with plug-in profiles only from the local or system folders.
bool isAppSSBrowserIdentifier(const std::string& identifier);

// The profile list of the device; nullopt without an agent or an answer.
std::optional<AppSSList> profileListFromAgent(AppSSAgent* agent, std::uint32_t modelId, std::uint32_t unitId);

struct AppSSComputedLists {
  std::optional<AppSSList> applications;  // nullopt: nothing can be offered
  std::optional<AppSSList> profiles;      // the profile list the computation used
  std::size_t candidateCount = 0;
  // The plug-in information of each candidate, by its program's file URL.
  std::map<std::string, plist::Dictionary> pluginInfoByURL;
};

class AppSSApplicationList {
 public:
  AppSSApplicationList(AppSSApplicationDiscovery& discovery, bool pluginsSupported, std::uint32_t modelId,
                       std::uint32_t unitId)
      : discovery_(discovery), pluginsSupported_(pluginsSupported), modelId_(modelId), unitId_(unitId) {}

  // `agent` null: the agent cannot be reached.
  AppSSComputedLists compute(AppSSAgent* agent);

  // The validity rule of an application offered or added.
  bool isValidRunningAppWithBundleIdentifier(const std::string& identifier, const std::string& path,
                                             const AppSSApplication* application) const;
  static bool profileAlreadyExistsForPath(const std::optional<AppSSList>& profiles, const std::string& path);
  // Whether the application has its profile (`agent` null: plug-ins unknown).
  bool profileAlreadyExistsForApplication(const std::optional<AppSSList>& profiles,
                                          const AppSSApplication& application, AppSSAgent* agent) const;
  // The path a new profile of the application is kept under.
  static std::string profilePathForApplication(const std::optional<AppSSList>& profiles,
                                               const AppSSApplication& application);

 private:
  AppSSApplicationDiscovery& discovery_;
  bool pluginsSupported_;
  std::uint32_t modelId_;
  std::uint32_t unitId_;
};

// Whether two file paths name the same file URL: standardized, one trailing "/" ignored.
bool pathsEffectivelyEqual(const std::string& a, const std::string& b);
// The file URL text of a path, the key of the candidates' plug-in information.
std::string fileURLString(const std::string& path);

}  // namespace prefpane
