// The other process of the agent's process tests: sends setDeviceSettings:unitId:settings:
// for the global settings, <key> = false, to the agent on the bus at argv[1] and leaves the
// bus at once: without waiting for the call ("oneway"), or after its answer ("wait"), whose
// error name it prints. With a count, "wait" does so on that many connections, one after
// another, and prints the first error's name. The test may start it as another user.
//   corv_agent_test_settings_caller <bus address> oneway|wait <key> [connections]
// Exit status: 0 sent, or answered without an error; 3 answered with an error; 1 no bus;
// 2 usage.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Mac/Daemon/app/tests/LeavingCaller.h"
#include "Platform/ipc/DaemonAccessClient.h"

int main(int argc, char** argv) {
  const std::string mode = argc == 4 || argc == 5 ? argv[2] : "";
  const long connections = argc == 5 ? std::strtol(argv[4], nullptr, 10) : 1;
  if ((mode != "oneway" && mode != "wait") || connections < 1 || (argc == 5 && mode != "wait")) {
    std::fprintf(stderr, "usage: %s <bus address> oneway|wait <key> [connections]\n", argv[0]);
    return 2;
  }
  const plist::Dictionary settings{{argv[3], false}};
  try {
    if (mode == "oneway") {
      agent::testing::setGlobalSettingsAndLeave(argv[1], settings);
      return 0;
    }
    std::string firstError;
    for (long i = 0; i < connections; ++i) {
      ipc::DaemonAccessClient client(argv[1]);
      try {
        client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, settings);
      } catch (const sdbus::Error& error) {
        if (firstError.empty()) firstError = error.getName();
      }
    }
    if (!firstError.empty()) {
      std::printf("%s\n", firstError.c_str());
      return 3;
    }
  } catch (const sdbus::Error& error) {
    std::fprintf(stderr, "settings caller: %s\n", error.what());
    return 1;
  }
  return 0;
}
