#pragma once
// What a screen capture reads around its picture: the time its file names carry, the
// screens (in desktop coordinates) a picture of the whole desktop is cut into, the folder
// its files go to, and the setting of the program it runs where no screenshot service
// answers. The system's: the system clock, Qt's screens, the user's Desktop folder and the
// agent's user defaults.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

namespace defaults {
class UserDefaults;
}  // namespace defaults

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct ScreenCaptureSources {
  std::function<std::chrono::system_clock::time_point()> clock;
  std::function<std::vector<ScreenRect>()> screens;
  std::function<std::string()> desktopFolder;
  // The value of the setting that names the capture program and its arguments; none
  // when it is not set.
  std::function<std::optional<plist::Value>(const char* key)> setting;

  // Whether every source is there (a capture needs them all).
  bool complete() const { return clock && screens && desktopFolder && setting; }

  // The system's, the setting read from `userDefaults` (which outlives the sources).
  static ScreenCaptureSources system(const defaults::UserDefaults& userDefaults);
};
