#pragma once
// The agent's one way of producing synthetic input: keys with modifier flags, mouse
// buttons, relative pointer motion, scrolling with phases and momentum, application
// swipes, gesture events and desktop commands.
//
// Key codes are macOS virtual key codes (US layout) and Quartz flag masks, as the
// agent's settings name them; they leave as evdev events of the virtual keyboard and
// pointer through the process's output queue (OutputQueue::shared()), in the order of
// the calls. Waits between events are queue delays (PostDelay): no call ever sleeps.
//
// The class-level calls return true when their events were queued, false when there is
// no output (no queue, or the injector is unavailable).

#include <cstdint>

#include "Platform/runloop/RunLoop.h"

namespace input {

class QBInjector {
 public:
  // One key down or up. The key follows the current layout (correctedScanCode). On a
  // key down the modifier keys of `flags` (Shift, Control, Option, Command) are held
  // around the key: they go down before it and up after its release.
  static bool PostKeyboardEventVirtualKeyFlagsKeyDown(uint16_t virtualKey, uint64_t flags, bool keyDown);

  // Quartz button numbers: 0 left, 1 right, 2 middle, 3 side, 4 extra. The modifier
  // keys of `flags` are held around the button as around a key.
  static bool PostMouseButton(int button, bool down, uint64_t flags = 0);

  // Holds back every event queued after it for `duration`.
  static bool PostDelay(runloop::Duration duration);

  // Releases every key and button the injector holds.
  static bool ReleaseAll();

  // Desktop commands: handed to the desktop layer (DesktopCommands).
  static void InjectMissionControl();
  static void InjectAppExpose();
  static void InjectShowDesktop();
  static void InjectLaunchpad();
  static void InjectDashboard();

  // Control+Left Arrow / Control+Right Arrow, then Control up.
  static bool InjectMoveToLeftSpace();
  static bool InjectMoveToRightSpace();
};

}  // namespace input
