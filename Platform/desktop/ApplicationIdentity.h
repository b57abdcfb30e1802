#pragma once
// Which installed application a window belongs to, as its Desktop Entry id (the desktop
// file id without ".desktop", "org.example.Notes"): what application profiles are stored
// by, so that they match on every kind of session. A source tells what the compositor
// knows of the window, and the first of these that names an entry decides:
//   1. the application id (Wayland's, or an X11 window's _GTK_APPLICATION_ID) when it is a
//      desktop file id (it usually is);
//   2. an entry whose StartupWMClass is the window class (or the application id);
//   3. an entry whose file id, or the last part of a reverse-DNS id, is the window class
//      or the application id, letter case aside ("Gimp" -> gimp.desktop,
//      "Nautilus" -> org.gnome.Nautilus.desktop).
// Entries that are hidden or no application are never chosen. No match: no id (a window
// class is not an application id).

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/desktop/DesktopEntry.h"
#include "Platform/desktop/ForegroundSource.h"

namespace desktop {

class ApplicationIdentity {
 public:
  explicit ApplicationIdentity(corv::DesktopEntryDirectories directories = corv::DesktopEntryDirectories::fromEnvironment())
      : directories_(std::move(directories)) {}

  // The Desktop Entry id of the window's application; empty when no entry matches.
  std::string desktopEntryId(const std::string& applicationId, const std::string& windowClass);

  // The record of a window in front: its process (and executable), what the compositor
  // calls it and the Desktop Entry id found for it.
  ForegroundApplication application(pid_t pid, const std::string& applicationId, const std::string& windowClass);

 private:
  struct Entry {
    std::string id;  // without ".desktop"
    std::string startupWMClass;
  };
  // The installed applications, read again when a folder of them changed.
  const std::vector<Entry>& entries();

  corv::DesktopEntryDirectories directories_;
  std::mutex mutex_;
  std::vector<Entry> entries_;
  std::vector<std::filesystem::file_time_type> stamps_;
  bool read_ = false;
};

}  // namespace desktop
