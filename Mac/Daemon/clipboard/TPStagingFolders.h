#pragma once
// Where received clipboard data and frozen copies wait: a folder of this agent process
// only, $XDG_RUNTIME_DIR/corvane/clipboard/<pid>/ (else $HOME/.cache/corvane/clipboard/
// <pid>/), made 0700 and checked to be this user's own folder and no link at every step.
// Inside it, one folder per received pasteboard id and fresh folders for frozen copies.
//
// Folders of agent processes that no longer run are removed when the staging starts; the
// process folder goes with the object.

#include <optional>
#include <string>
#include <sys/types.h>

namespace tp {

class TPStagingFolders {
 public:
  // `base` empty: the folder above, from the environment.
  explicit TPStagingFolders(std::string base = {}, pid_t pid = 0);
  ~TPStagingFolders();
  TPStagingFolders(const TPStagingFolders&) = delete;
  TPStagingFolders& operator=(const TPStagingFolders&) = delete;

  // The folder of all processes ($XDG_RUNTIME_DIR/corvane/clipboard) and of this one.
  const std::string& base() const { return base_; }
  const std::string& processFolder() const { return process_; }

  // The staging folder of a pasteboard id, made when missing; nullopt (logged) for an id
  // that is not a UUID text or a folder that cannot be made safely.
  std::optional<std::string> folderForPasteboardId(const std::string& pasteboardId);
  // A new folder of its own for a frozen copy.
  std::optional<std::string> freshFolder();
  // Removes a folder made here (a pasteboard's or a fresh one), with everything in it.
  void remove(const std::string& folder);

 private:
  bool ready();
  void removeFoldersOfEndedProcesses();

  std::string base_;
  std::string process_;
  pid_t pid_;
  bool ready_ = false;
};

// Makes `path` a folder of this user's only (0700) unless it is one already; false when
// something else is there (a link, a file, another user's folder).
bool makePrivateFolder(const std::string& path);

}  // namespace tp
