#pragma once
// A file or folder copied on this computer, as other computers fetch it: at the copy only
// its kind and name are read; at the first header request it is frozen (the files copied
// into a staging folder of this process, with every entry below a folder listed), and the
// chunks of data requests are read from that copy. A link inside a folder is listed with
// its destination and nothing behind it is copied; a link copied itself counts as a
// folder with nothing in it.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Daemon/clipboard/TPMessage.h"

namespace tp {

class TPStagingFolders;
struct TPFreezeProgress;

struct TPCapturedSubItem {
  bool isFolder = false;  // folders and links
  std::chrono::system_clock::time_point lastModified;
  std::uint32_t posixPermissions = 0;
  std::optional<std::string> symlinkDestination;
  std::string itemName;  // the root: its name; an entry: its path below the root
  std::uint64_t sizeInBytes = 0;
  std::string cachedPath;  // files: the frozen copy
};

class TPCapturedFile {
 public:
  // nullopt (logged) when the path's attributes cannot be read.
  static std::optional<TPCapturedFile> capture(const std::string& path);

  const std::string& filePath() const { return filePath_; }
  const TPCapturedSubItem& root() const { return root_; }
  // Bytes of the frozen regular files.
  std::uint64_t sizeInBytes() const { return sizeInBytes_; }
  // The staging folder of the frozen copy; empty before the freeze.
  const std::string& frozenFolder() const { return frozenFolder_; }

  // Copies the file or the folder's files; false when the root is gone or no copy can be
  // made.
  bool freeze(TPStagingFolders& staging);
  // The same into a fresh staging folder made already; safe off the main loop. With
  // `progress`, each entry frozen is counted there and a cancel stops the copying (false).
  bool freezeInto(const std::string& folder, TPFreezeProgress* progress = nullptr);
  // "is_folder" and "name".
  void addHintFields(Json& entry) const;
  // "is_folder", "name", "last_modified", "posix_permissions" and a folder's "folder_items".
  void addHeaderFields(Json& entry) const;
  // The "pasteboard_data" answer for the request's entry ("name" below a folder) at its
  // offset, or a "problem" for an entry the copy does not hold.
  std::shared_ptr<TPMessage> dataForRequest(const TPMessage& request) const;

 private:
  std::string filePath_;
  TPCapturedSubItem root_;
  std::map<std::string, TPCapturedSubItem> subItems_;
  std::uint64_t sizeInBytes_ = 0;
  std::string frozenFolder_;
  bool frozen_ = false;
};

}  // namespace tp
