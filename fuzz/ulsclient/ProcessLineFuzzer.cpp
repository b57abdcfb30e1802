// The upload client's line handler on any input line: control lines, pieces, JSON.

#include <cstdint>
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
#include "ulsclient/EventRecords.h"
#include "ulsclient/Registry.h"
#include "ulsclient/Seams.h"
#include "ulsclient/SystemData.h"
#include "ulsclient/Tunables.h"

namespace {

// One client over a data folder of the fuzzer's, made once for every input.
struct FuzzedClient {
  FuzzedClient() : seams(uls::machineSeams(library)) {
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    state.eventsFilePath = uls::GetHomeDir() + "ulsevents.json";
    state.hashedUser = "fuzz";
    tunables.setDefaults();
    seams.campaign = [](const uls::ClientParts&, const std::string&) { return nlohmann::json(); };
    seams.collectSystemData = [](const uls::ClientParts&) { return nlohmann::json::object(); };
  }
  const fuzzing::TempFolder data{"fuzz-ulsclient"};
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

FuzzedClient& client() {
  static FuzzedClient made;
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  client();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  if (line.find('\n') != std::string::npos) return 0;  // the reader hands over single lines
  FuzzedClient& fuzzed = client();
  int answer = uls::ProcessLine(line, fuzzed.parts);
  if (answer < 0 || answer > 2) std::abort();
  for (const auto& record : fuzzed.queue.queuedRecords()) {
    auto parsed = nlohmann::json::parse(record, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("timestamp")) std::abort();
  }
  fuzzed.queue.drain([](const std::string&) {});
  fuzzed.queue.takePendingLevel();
  fuzzed.registry.Unpause();
  return 0;
}
