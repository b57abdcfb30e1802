#pragma once
// An application the popup can offer a profile for.

#include <string>

namespace prefpane {

// An application that can be offered: its program (the bundle path profiles are keyed by)
// and the desktop entry that names it.
struct AppSSApplication {
  std::string path;         // the program, links resolved
  std::string desktopFile;  // the entry's file
  std::string identifier;   // the desktop file id without ".desktop"
  std::string name;         // the localized name
  bool operator==(const AppSSApplication& other) const { return path == other.path; }
};

}  // namespace prefpane
