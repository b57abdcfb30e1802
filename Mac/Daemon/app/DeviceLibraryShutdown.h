#pragma once
// The device library's shutdown, run once whichever way the agent's composition ends: the
// termination steps run it at the normal end (run()), and when the composition is left
// before them (a start that failed, or an error that unwound it) it runs as the object
// goes. Declared right after the library's facade, it goes after every part made later,
// so no device manager is let go with its threads still running into what has gone.

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "Mac/Daemon/Utils/AgentLog.h"

namespace agent {

class DeviceLibraryShutdown {
 public:
  // `library` outlives this object.
  explicit DeviceLibraryShutdown(vurov::CVurov& library) : library_(library) {}
  ~DeviceLibraryShutdown() {
    if (done_) return;
    APP_LOG(1, "the agent ends before its termination steps ran");
    run();
  }
  DeviceLibraryShutdown(const DeviceLibraryShutdown&) = delete;
  DeviceLibraryShutdown& operator=(const DeviceLibraryShutdown&) = delete;

  // Shuts the library down, the first time only. Call it on the main loop.
  void run() {
    if (done_) return;
    done_ = true;
    APP_LOG(2, "the device library shuts down");
    library_.shutdown();
    APP_LOG(2, "the device library has shut down");
  }

 private:
  vurov::CVurov& library_;
  bool done_ = false;
};

}  // namespace agent
