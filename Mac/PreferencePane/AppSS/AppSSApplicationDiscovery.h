#pragma once
// The applications a device can get a profile for, as this desktop knows them. An
// application is a desktop entry of Type=Application that is neither Hidden nor NoDisplay;
// its path is its program (the Exec key's first word, searched in PATH), links resolved,
// the form the agent's foreground source reports for a process.
//
// - running: this user's processes (by the owner of their /proc folder) whose program is an
//   application's, in process-id order, each application once: every entry that starts the
//   program, since several entries may share one (a terminal and its server);
// - installed: the direct ".desktop" files of "applications/" in the user's data folder
//   (XDG_DATA_HOME) and in each system data folder (XDG_DATA_DIRS), the entries of
//   subfolders not offered.
//
// One entry per desktop file id, as the desktop's menus have it: the first data folder in
// that order that holds the id (subfolders too) gives its entry, so the user's copy of a
// system entry (as menu editors write it) stands in for that entry, and one of them that is
// Hidden takes the id off the lists.
//
// Each entry is an application of its own, with its own name and icon, whatever program it
// shares with others.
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
  std::vector<AppSSApplication> installedApplications();
  // The application whose desktop entry is the ".desktop" file `path`, or the first whose
  // program is `path` (links resolved); nullopt when none is.
  std::optional<AppSSApplication> applicationAtPath(const std::string& path);
  // The application a profile was made for: the entry of its desktop file id `identifier`
  // when that entry starts the profile's program or is its desktop file, else the
  // application at `path`; nullopt when none is.
  std::optional<AppSSApplication> applicationOfProfile(const std::string& path, const std::string& identifier);
  // The file of the icon an entry names (its Icon key without a folder) as the data folders
  // hold it in the fallback theme "hicolor" (the size nearest 32 first, then any scalable
  // one) or among their pixmaps; nullopt when none does. For the icons the desktop's theme
  // does not find: a theme needs its index, which a data folder of its own may lack.
  std::optional<std::filesystem::path> iconFileNamed(const std::string& name) const;
  // Whether the application's desktop entry lies in the local or system applications folder,
  // or stands in for one of an entry there (the user's copy of it).
  bool isLocalOrSystemApplication(const AppSSApplication& application);

  const AppSSDiscoveryEnvironment& environment() const { return environment_; }

 private:
  // The application of one desktop file; nullopt when it is none or starts no program.
  std::optional<AppSSApplication> applicationOfEntry(const std::filesystem::path& file, const std::string& id) const;
  std::optional<std::string> programPath(const std::string& program) const;
  // The user's data folder, then the system's.
  std::vector<std::filesystem::path> dataFolders() const;
  // Every application of every data folder (subfolders too), most important folder first.
  void indexIfNeeded();

  AppSSDiscoveryEnvironment environment_;
  bool indexed_ = false;
  std::vector<AppSSApplication> applications_;
  // The entries of each program, in index order.
  std::multimap<std::string, std::size_t> byProgram_;
  // The entries that lie directly in a data folder's "applications/", in index order.
  std::vector<std::size_t> directEntries_;
  // By desktop file id: the files of less important folders that the indexed entry of the id
  // stands in for.
  std::map<std::string, std::vector<std::string>> standsInFor_;
};

}  // namespace prefpane
