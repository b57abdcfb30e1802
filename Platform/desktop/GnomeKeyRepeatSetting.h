#pragma once
// GNOME's key-repeat preference: org.gnome.desktop.peripherals.keyboard "delay" (before the
// first repeat) and "repeat-interval" (between repeats), in milliseconds. Read through
// GSettings in this process and followed through its changed signal on the run loop it is
// made with.

#include <chrono>
#include <functional>
#include <memory>

#include "Platform/desktop/FollowedGSettings.h"

class GnomeKeyRepeatSetting {
 public:
  // Null where GNOME's keyboard schema with both keys is not installed. `changed` runs on
  // `loop` (which outlives the setting) after each change of either key.
  static std::unique_ptr<GnomeKeyRepeatSetting> create(runloop::RunLoop& loop, std::function<void()> changed);

  GnomeKeyRepeatSetting(runloop::RunLoop& loop, std::function<void()> changed);
  std::chrono::milliseconds delay() const;
  std::chrono::milliseconds interval() const;

 private:
  FollowedGSettings settings_;
};
