#pragma once
// Finding an installed application's desktop entry the way a user names it in the open
// application task: a ".desktop" file path, a desktop file id ("org.example.Tool" or
// "org.example.Tool.desktop"), or a bare name, matched first against the entries' file
// names and then against their Name= (both without regard to case), in the XDG data
// folders in order of importance. A name written the Mac way ("Tool.app") loses its
// extension first. Hidden entries and entries that are no application are never found.

#include <optional>
#include <string>
#include <string_view>

#include "Platform/desktop/DesktopEntry.h"

class ApplicationLookup {
 public:
  explicit ApplicationLookup(corv::DesktopEntryDirectories directories = corv::DesktopEntryDirectories::fromEnvironment())
      : directories_(std::move(directories)) {}

  std::optional<corv::DesktopEntry> find(const std::string& nameOrPath) const;
  // The first application (folders in order, file names in order) whose Categories list
  // `category`.
  std::optional<corv::DesktopEntry> firstOfCategory(std::string_view category) const;

 private:
  template <class Match>
  std::optional<corv::DesktopEntry> firstMatching(Match match) const;

  corv::DesktopEntryDirectories directories_;
};
