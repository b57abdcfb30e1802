#pragma once
// What a screen capture reads around its picture: the time its file names carry, the
// screens (in desktop coordinates) a picture of the whole desktop is cut into, and the
// folder its files go to. The system's: the system clock, Qt's screens and the user's
// Desktop folder.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct ScreenCaptureSources {
  std::function<std::chrono::system_clock::time_point()> clock;
  std::function<std::vector<ScreenRect>()> screens;
  std::function<std::string()> desktopFolder;

  // Whether every source is there (a capture needs them all).
  bool complete() const { return clock && screens && desktopFolder; }

  // The system's.
  static ScreenCaptureSources system();
};
