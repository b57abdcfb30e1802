#pragma once
// What the device peers of one computer work with besides the facade: the clock their
// changes are stamped with, what the computer says of itself (its system and displays),
// the peer layer's host context, the user's defaults, the protected credential store and
// the password all computers of the system share. One per container context, registered
// by the program (the agent, or a test's computer) before the first device peer is made.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/travex/src/TravexClock.h"

namespace corvane {
class ISystemInfo;
class LogEngine;
}
namespace corvane::orsolo {
class HostContext;
}
namespace defaults {
class UserDefaults;
}
namespace secrets {
class SecretStore;
}
namespace runloop {
class RunLoop;
}
namespace pointing {
class PointerControl;
class PointerMotion;
class ScreenChanges;
}

namespace corvane::travex {

struct TravexHostEnvironment {
  // The setting of the shared password and its built-in value.
  static constexpr const char* kPasswordSettingKey = "TravexPeerPassword";
  static constexpr const char* kDefaultPassword = "c0rvan3t";

  // `clock` never empty, `systemInfo` never null (std::invalid_argument); `mainLoop`, the
  // program's main run loop, outlives the environment.
  TravexHostEnvironment(MillisecondsClock clock, std::shared_ptr<ISystemInfo> systemInfo, runloop::RunLoop& mainLoop);

  // What the facade made for this computer and its device peers stamp their changes with.
  const MillisecondsClock clock;
  // This computer's system and displays, as its entry in a mouse's configuration gives
  // them: the facade made for it and its device peers read them here.
  const std::shared_ptr<ISystemInfo> systemInfo;
  // Where the facade made for this computer runs its jobs and its device peers' jobs.
  runloop::RunLoop& mainLoop;
  // This computer's host id; empty until the agent knows it.
  std::string hostId;
  orsolo::HostContext* layer = nullptr;
  defaults::UserDefaults* userDefaults = nullptr;
  secrets::SecretStore* secretStore = nullptr;
  // The certificates the peer-address store's must chain to, in place of the system's
  // (a test's own authority); empty: the system's.
  std::string nodeStoreCaFile;
  // Held keys and pointer warps; nullptr without a desktop.
  pointing::PointerControl* pointer = nullptr;
  // The pointer's moves the mouse monitor watches; nullptr: nothing to watch.
  std::shared_ptr<pointing::PointerMotion> pointerMotion;
  // Where the feature's worker threads write the line of a failure; nullptr: nowhere.
  std::shared_ptr<LogEngine> log;
  // Makes the watcher of this computer's displays, which calls its argument (on a thread of
  // its own) after each completed change; empty: no displays to watch.
  std::function<std::unique_ptr<pointing::ScreenChanges>(std::function<void()> changed)> makeScreenWatcher;
  // Starts the watch on this computer's network adapters the layer's host context holds,
  // called once as the peer layer comes up; empty: the adapters are watched from the start
  // (or not at all).
  std::function<void()> startNetworkWatch;
  // The clipboard hint for a host the pointer moves to; empty: none.
  std::function<void(const std::string& hostId)> sendClipboardHint;
  // A clipboard message another computer sent (JSON part, binary part, its host id), on
  // the main thread; empty: no clipboard here.
  std::function<void(const std::string& json, const std::vector<std::uint8_t>& binary, const std::string& hostId)>
      handleClipboardMessage;

  // The setting's text, else the built-in value.
  std::string Password() const;
};

// The environment of the current container context; the container's registration error
// when the program registered none.
std::shared_ptr<TravexHostEnvironment> CurrentHostEnvironment();

}  // namespace corvane::travex
