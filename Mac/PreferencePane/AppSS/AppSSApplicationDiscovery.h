#pragma once
// The applications a device can get a profile for, as this desktop knows them. An
// application is a desktop entry of Type=Application that is neither Hidden nor NoDisplay;
// its path is its program (the Exec key's first word, searched in PATH), links resolved,
// the form the agent's foreground source reports for a process.
//
// - running: this user's processes (by the owner of their /proc folder) whose program is an
//   application's, in process-id order, each application once;
// - installed: the direct ".desktop" files of "applications/" in each system data folder
//   (XDG_DATA_DIRS), subfolders not entered.
//
// The settings window's own entry ("com.corvane.Corv-Brivel") is never offered. Reads files
// only: any thread, one caller at a time per object.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Common/FoundationAdditions/NSFileManager+CorvaneAdditions.h"
#include "Mac/PreferencePane/AppSS/AppSSListEntry.h"

namespace prefpane {

inline constexpr const char* kAppSSOwnBundleIdentifier = "com.corvane.Corv-Brivel";

struct AppSSDiscoveryEnvironment {
  std::filesystem::path dataHome;                     // XDG_DATA_HOME (else ~/.local/share)
  std::vector<std::filesystem::path> dataDirectories;  // XDG_DATA_DIRS (else /usr/local/share, /usr/share)
  std::filesystem::path procRoot = "/proc";
  uid_t user = 0;
  std::string searchPath;  // PATH
  std::string locale;      // the user's message locale
  corv::StandardFolders folders;  // where the local and system applications folders are

  static AppSSDiscoveryEnvironment fromEnvironment();
};

class AppSSApplicationDiscovery {
 public:
  explicit AppSSApplicationDiscovery(AppSSDiscoveryEnvironment environment);

  std::vector<AppSSApplication> runningApplications();
  std::vector<AppSSApplication> installedApplications() const;
  // The application whose program is `path` (links resolved), or whose desktop entry is the
  // ".desktop" file `path`; nullopt when none is.
  std::optional<AppSSApplication> applicationAtPath(const std::string& path);
  // Whether the application's desktop entry lies in the local or system applications folder.
  bool isLocalOrSystemApplication(const AppSSApplication& application) const;

  const AppSSDiscoveryEnvironment& environment() const { return environment_; }

 private:
  // The application of one desktop file; nullopt when it is none or starts no program.
  std::optional<AppSSApplication> applicationOfEntry(const std::filesystem::path& file, const std::string& id) const;
  std::optional<std::string> programPath(const std::string& program) const;
  // Every application of every data folder, most important folder first.
  void indexIfNeeded();

  AppSSDiscoveryEnvironment environment_;
  bool indexed_ = false;
  std::map<std::string, AppSSApplication> byProgram_;
};

}  // namespace prefpane
