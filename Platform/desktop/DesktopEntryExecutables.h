#pragma once
// Which installed application a program is: the desktop file id of the Desktop Entry
// whose program (TryExec, else the first word of Exec, searched in $PATH when it has no
// "/") is that executable, both with their links resolved. Entries of the more important
// folder win (the order of DesktopEntryDirectories); within one folder, the first id in
// name order. Hidden entries and entries that are no application do not count.
//
// The index is read on first use and read again when one of the applications folders
// changes. Not thread-safe: one owner asks.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/desktop/DesktopEntry.h"

namespace corv {

class DesktopEntryExecutables {
 public:
  explicit DesktopEntryExecutables(DesktopEntryDirectories directories = DesktopEntryDirectories::fromEnvironment());

  // The desktop file id without ".desktop" ("org.example.Editor"); nullopt when no entry
  // starts that executable.
  std::optional<std::string> applicationId(const std::filesystem::path& executable);

 private:
  void refreshIfChanged();
  void index(const std::filesystem::path& applications);

  DesktopEntryDirectories directories_;
  std::vector<std::filesystem::file_time_type> stamps_;
  bool indexed_ = false;
  std::map<std::string, std::string> idByExecutable_;
};

}  // namespace corv
