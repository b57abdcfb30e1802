// The analytics host's reply to a delivered request: its tunables, applied to the registry.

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
#include "ulsclient/Registry.h"
#include "ulsclient/Seams.h"
#include "ulsclient/ServerReply.h"
#include "ulsclient/SystemData.h"
#include "ulsclient/Tunables.h"

namespace {

// One client over a data folder of the fuzzer's, made once for every input.
struct FuzzedClient {
  FuzzedClient() : seams(uls::machineSeams(library)) {
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    tunables.setDefaults();
  }
  const fuzzing::TempFolder data{"fuzz-ulsclient-reply"};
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
  FuzzedClient& fuzzed = client();
  const std::string body(reinterpret_cast<const char*>(data), size);
  const nlohmann::json reply = uls::applyServerReply(body, fuzzed.parts);
  (void)reply;
  // Whatever the host says, the tunables stay within their bounds.
  const uls::Tunables& tunables = fuzzed.tunables;
  if (tunables.maxLineBuf < uls::kMinLineBuf || tunables.maxLineBuf > uls::kMaxLineBuf) std::abort();
  if (tunables.phoneHomeSeconds < uls::kMinPhoneHomeSeconds) std::abort();
  return 0;
}
