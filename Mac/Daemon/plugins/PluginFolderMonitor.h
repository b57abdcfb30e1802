#pragma once
// Watches a plug-in folder with inotify: the folder itself (packages created, deleted or
// moved in or out), each package folder (its "Manifest" folder appearing) and each
// package's "Manifest" folder (manifest files created, written, deleted or moved). The
// changes are coalesced: the first change arms a timer of `latency` on the loop, and when
// it fires the monitor reports the paths of the changed entries of the folder (a package
// folder's path for a change inside it), each once, in the order they first changed.
// Changes of ".DS_Store" files are not reported. Runs on the loop's thread.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/runloop/RunLoop.h"

class PluginFolderMonitor {
 public:
  using Changes = std::function<void(const std::vector<std::string>& paths)>;
  using Log = std::function<void(int level, const std::string& line)>;

  PluginFolderMonitor(runloop::RunLoop& loop, std::string folder, runloop::Duration latency, Changes changes,
                      Log log = {});
  ~PluginFolderMonitor();
  PluginFolderMonitor(const PluginFolderMonitor&) = delete;
  PluginFolderMonitor& operator=(const PluginFolderMonitor&) = delete;

  // Creates the folder (0700) when missing and watches it; false (logged) when it cannot.
  // The parents it makes keep the process's modes.
  bool start();
  void stop();
  const std::string& folder() const { return folder_; }

 private:
  enum class Kind { kFolder, kPackage, kManifest };
  struct Watch {
    Kind kind;
    std::string name;  // the package's folder name (empty for the folder itself)
  };
  void watchPackage(const std::string& name);
  void forgetPackage(const std::string& name);
  void addWatch(const std::string& path, Kind kind, const std::string& name);
  void readEvents();
  void changed(const std::string& name);
  void flush();
  void log(int level, const std::string& line) const;

  runloop::RunLoop& loop_;
  std::string folder_;
  runloop::Duration latency_;
  Changes changes_;
  Log log_;
  int fd_ = -1;
  runloop::SourceRef source_;
  runloop::SourceRef timer_;
  std::map<int, Watch> watches_;
  std::vector<std::string> pending_;  // entry names, in the order they first changed
};
