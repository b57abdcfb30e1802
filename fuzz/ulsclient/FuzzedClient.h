#pragma once
// One upload client for a fuzzer: every part its main makes, over a data folder of the
// fuzzer's and a device library with no devices, made once for every input.

#include <cstdlib>
#include <string>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "Platform/hid/SimulatedBackend.h"
#include "fuzz/TempFolder.h"
#include "ulsclient/ClientParts.h"
#include "ulsclient/ClientSettings.h"
#include "ulsclient/ClientState.h"
#include "ulsclient/Debug.h"
#include "ulsclient/EventQueue.h"
#include "ulsclient/Registry.h"
#include "ulsclient/Seams.h"
#include "ulsclient/SystemData.h"
#include "ulsclient/Tunables.h"

namespace fuzzing {

struct FuzzedClient {
  explicit FuzzedClient(const std::string& folder) : data(folder), seams(uls::machineSeams(library)) {
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    tunables.setDefaults();
  }
  const TempFolder data;
  const uls::ClientSettings settings;
  hid::SimulatedBackend noDevices;
  vurov::CVurov library{noDevices};
  uls::DebugStream debug;
  uls::Seams seams;
  uls::Tunables tunables;
  uls::ClientState state;
  uls::EventQueue queue{tunables, seams, debug};
  uls::Registry registry{seams, tunables, state, queue, debug};
  uls::SystemData systemData{seams, registry, debug};
  const uls::ClientParts parts{settings, debug, seams, tunables, state, queue, registry, systemData};
};

}  // namespace fuzzing
