#pragma once
// User defaults: one property-list dictionary per domain, kept in memory and persisted to
// "<folder>/<domain>.plist", where the folder is $HOME/.config/corvane unless a test or a
// caller gives another one.
//
// Every change is written at once, atomically (temporary file, fsync, rename; the folder
// made or narrowed to 0700, files 0600), as a binary property list; either format is read.
// Temporary files that killed writers left beside the file are removed when it is loaded.
//
// A file that was read whole but cannot be parsed, or whose root is not a dictionary, is
// reported on stderr and read as empty; it is kept aside as a numbered corrupt copy (see
// plist::keepCorruptCopy) before the first write replaces it, so its content is not lost.
// A file that cannot be read now (an I/O error, too many open files, another user's file, a
// symbolic link, an oversized file) is not corrupt: it is reported, left where it is, and
// nothing is written to its path until it reads again (each change tries it again, and a
// file that reads then is loaded before the change is applied). Meanwhile values live in
// memory. A failed write is reported on stderr and keeps the change in memory.
//
// Readings follow Foundation: boolForKey and integerForKey coerce the stored value (see
// plist::Value::readBool and readInteger); a missing key or one that cannot be read as the
// type gives the fallback.
//
// All members are thread-safe.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/plist/Value.h"

namespace defaults {

class UserDefaults {
 public:
  // Defaults of `domain` in the default folder. `domain` names a file: it must be a
  // single, non-empty path component (std::invalid_argument otherwise).
  explicit UserDefaults(std::string domain);
  UserDefaults(std::string domain, std::filesystem::path folder);

  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // $HOME/.config/corvane; empty when HOME is unset or empty (nothing is then persisted).
  static std::filesystem::path defaultFolder();

  std::string domain() const;
  std::filesystem::path filePath() const;

  std::optional<plist::Value> object(std::string_view key) const;
  bool contains(std::string_view key) const;

  bool boolForKey(std::string_view key, bool fallback = false) const;
  std::int64_t integerForKey(std::string_view key, std::int64_t fallback = 0) const;
  double doubleForKey(std::string_view key, double fallback = 0) const;  // real or integer
  std::optional<std::string> stringForKey(std::string_view key) const;

  // Change a key and write the file; true when the file was written. Setting a Null
  // value removes the key; a value no property list can hold (see plist::write) is
  // refused and changes nothing.
  bool set(std::string_view key, plist::Value value);
  bool remove(std::string_view key);

  // A copy of everything in the domain.
  plist::Dictionary dictionary() const;

  // Reads the file again, dropping what memory held (for changes made by another process).
  void reload();

 private:
  enum class FileState { Sound, Corrupt, Unreadable };

  void loadLocked();
  std::filesystem::path filePathLocked() const;
  bool applyLocked(const std::function<void(plist::Dictionary&)>& change);

  const std::string domain_;
  const std::filesystem::path folder_;
  mutable std::mutex mutex_;
  plist::Dictionary values_;
  FileState fileState_ = FileState::Sound;
};

}  // namespace defaults
