#pragma once
// What the actions post their input through, the paste state of the text they type, the
// desktop services they call, the chord table of the session's desktop, the agent's
// microphone muting, the wheel services their wheel handlers scroll through, the
// desktop's commands (overview, launcher, workspace switches), the factory of the
// injectors they make for their gestures and scrolls, and the agent's texts (the formats
// of screen capture file names; empty text for a key without translation) and the live
// device objects of the agent's device manager (whose running actions a lock ends), and the
// loop the actions run on (their timers, the clipboard put back after a paste). The agent's
// composition makes one and hands it to the task runner it makes over the registry, which
// hands it to every action it runs (a stateless class operation with each call, a
// stateful object when it is made); a test makes its own over its doubles. Every member is
// a required reference: a context cannot be made without it.

#include "Mac/Daemon/features/DeviceStrings.h"

class ActionInjector;
class ClipboardPaste;
class LinuxChords;
class LiveDeviceObjects;
class MicrophoneMuting;
struct ActionPlatform;
class WheelServices;

namespace input {
class DesktopCommands;
class QBInjectorFactory;
}
namespace runloop {
class RunLoop;
}

struct ActionContext {
  ActionInjector& injector;
  ClipboardPaste& paste;
  const ActionPlatform& platform;
  const LinuxChords& chords;
  MicrophoneMuting& microphones;
  WheelServices& wheels;
  input::DesktopCommands& desktop;
  const input::QBInjectorFactory& injectors;
  const device_strings::Lookup& texts;
  LiveDeviceObjects& devices;
  runloop::RunLoop& loop;
};
