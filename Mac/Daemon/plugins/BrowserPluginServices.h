#pragma once
// What the browser and injection plug-ins inside the agent use of the desktop: the main
// loop (for the pauses of the copy shortcut and the clipboard check), the front window's
// title, the Desktop Entry id of a process, the clipboard, the user's idle time and the
// live device objects of the agent's device manager (the host hands its own; a plug-in is
// not made without them). Keys go through the injector a plug-in is made with, the dial's
// tasks through the device objects.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Daemon/plugins/FrontWindowTitleSource.h"
#include "Platform/clipboard/Clipboard.h"
#include "Platform/runloop/RunLoop.h"

class LiveDeviceObjects;

namespace agent {

struct BrowserPluginServices {
  runloop::RunLoop* loop = nullptr;
  std::shared_ptr<FrontWindowTitleSource> titles;
  // The Desktop Entry id (without ".desktop") of the program a process runs.
  std::function<std::optional<std::string>(pid_t pid)> desktopIdOfProcess;
  std::function<std::shared_ptr<clipboard::Clipboard>()> clipboard;
  // The user's idle time (required: a host is not made without it).
  std::function<double()> secondsIdle;
  std::shared_ptr<LiveDeviceObjects> devices;

  // The agent's: the main loop, the X11 title source, the installed Desktop Entries, the
  // clipboard handed (the actions'; none: the selection is not checked) and the idle time
  // handed (the agent's feature services'; an empty one is refused, std::invalid_argument).
  static BrowserPluginServices system(runloop::RunLoop& loop, std::shared_ptr<clipboard::Clipboard> clipboard,
                                      std::function<double()> secondsIdle);
};

}  // namespace agent
