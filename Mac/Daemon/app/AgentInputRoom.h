#pragma once
// The agent's synthetic input and the actions' desktop services: one ordered output queue
// for every action, the desktop's key repeat for controls that repeat their task while
// held, the desktop services of the actions (screen captures through the desktop's
// screenshot portal on the session bus), the one injector of the actions and the desktop
// commands and chords it posts, every other injector of the agent, and the gesture
// devices' preferences. Its members are made in the order they are declared and end in
// the reverse order.
// May call: the agent's core, the actions, the buttons' key repeat, the touch preferences
// and Platform's input and desktop.

#include <memory>

#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/LinuxDesktopCommands.h"
#include "Mac/Daemon/actions/QueuedActionInjector.h"
#include "Mac/Daemon/app/AgentGesturePreferences.h"
#include "Mac/Daemon/buttons/SystemKeyRepeat.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/SystemOutput.h"

namespace agent {

class AgentCore;

class AgentInputRoom {
 public:
  // The core outlives the room.
  explicit AgentInputRoom(AgentCore& core);
  AgentInputRoom(const AgentInputRoom&) = delete;
  AgentInputRoom& operator=(const AgentInputRoom&) = delete;

  const std::unique_ptr<input::OutputQueue> output;
  const std::unique_ptr<SystemKeyRepeat> keyRepeat;
  ActionPlatform actionPlatform;
  // The actions post through one injector on the output queue, as do the injector's
  // desktop commands their chords.
  QueuedActionInjector actionInjector;
  ClipboardPaste clipboardPaste;
  // The chords of the session's desktop with the user's setting over them, read once at start.
  const LinuxChords chords;
  LinuxDesktopCommands desktopCommands;
  // Every injector of the agent (the actions' gestures and scrolls, the gesture handlers and
  // engines, the wheel services, the touch devices, the raw wheel scroller) comes from here:
  // they share one scroll and swipe state, and turn system gesture events into the
  // desktop's own, its commands among them, posted to the agent's output queue.
  const input::QBInjectorFactory injectors;
  // The gesture devices' preferences, this agent's own; made before the legacy HID path that
  // makes the devices and ended after it.
  AgentGesturePreferences gesturePreferences;
};

}  // namespace agent
