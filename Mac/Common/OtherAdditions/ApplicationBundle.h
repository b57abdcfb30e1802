#pragma once
// An installed application as a Linux desktop knows it: its bundle identifier is its
// desktop file id, its display name and icon come from its desktop entry.

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/desktop/DesktopEntry.h"

namespace corv {

struct ApplicationBundle {
  std::string identifier;  // the desktop file id without ".desktop"
  DesktopEntry entry;

  // The application of that bundle identifier; nullopt when none is installed.
  static std::optional<ApplicationBundle> withIdentifier(
      const std::string& identifier, const DesktopEntryDirectories& directories = DesktopEntryDirectories::fromEnvironment());
  // The application whose desktop entry is that file; nullopt when it is none.
  static std::optional<ApplicationBundle> atPath(const std::filesystem::path& desktopFile);
};

}  // namespace corv

namespace CorvaneAdditions {

// The application's localized name without an "app" extension; cached per bundle
// identifier for the life of the process. nullopt when it has none.
std::optional<std::string> displayFriendlyName(const corv::ApplicationBundle& bundle);

}  // namespace CorvaneAdditions
