#pragma once
// The preferences one agent's gesture devices follow and bend, owned by that agent: the
// system pointer preferences, the page-swipe preference bent for a gesture, the dock
// gestures' bending, and the desktop's spread and pinch preferences. The composition makes
// it before the devices' makers and ends it after them; members end in reverse order, so
// the page-swipe bending goes before the preferences it reads.

#include "Mac/Daemon/devices/legacy/QBSpreadPinchGestureSync109.h"
#include "Mac/Daemon/touch/QBGestureSync.h"
#include "Mac/Daemon/touch/QBGestureSync2.h"
#include "Mac/Daemon/touch/SystemPreferenceSource.h"

struct AgentGesturePreferences {
  // `userDefaults` holds the page-swipe preference and `notifications` carries its change
  // notice (the agent's own, announced on the bus); `desktopCommands` performs the dock
  // gestures; the desktop's preferences are read on `loop`. All four outlive this.
  AgentGesturePreferences(defaults::UserDefaults& userDefaults, ipc::NotificationCenter& notifications,
                          input::DesktopCommands& desktopCommands, runloop::RunLoop& loop)
      : systemPreferences(userDefaults, &notifications, loop),
        pageSwipe(systemPreferences),
        dockSync(desktopCommands) {}
  AgentGesturePreferences(const AgentGesturePreferences&) = delete;
  AgentGesturePreferences& operator=(const AgentGesturePreferences&) = delete;

  touch::DesktopPreferenceSource systemPreferences;
  touch::QBGestureSync2 pageSwipe;
  touch::QBGestureSync dockSync;
  // Kept by the agent for its run.
  RecordedGesturePreferences dockPreferences;
};
