// The other process of the agent's process tests: sends setDeviceSettings:unitId:settings:
// for the global settings, <key> = false, to the agent on the bus at argv[1] and leaves the
// bus at once: without waiting for the call ("oneway"), or after its answer ("wait"), whose
// error name it prints. The test may start it as another user.
//   corv_agent_test_settings_caller <bus address> oneway|wait <key>
// Exit status: 0 sent, or answered without an error; 3 answered with an error; 1 no bus;
// 2 usage.

#include <cstdio>
#include <string>

#include "Mac/Daemon/app/tests/LeavingCaller.h"
#include "Platform/ipc/DaemonAccessClient.h"

int main(int argc, char** argv) {
  const std::string mode = argc == 4 ? argv[2] : "";
  if (mode != "oneway" && mode != "wait") {
    std::fprintf(stderr, "usage: %s <bus address> oneway|wait <key>\n", argv[0]);
    return 2;
  }
  const plist::Dictionary settings{{argv[3], false}};
  try {
    if (mode == "oneway") {
      agent::testing::setGlobalSettingsAndLeave(argv[1], settings);
      return 0;
    }
    ipc::DaemonAccessClient client(argv[1]);
    try {
      client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, settings);
    } catch (const sdbus::Error& error) {
      std::printf("%s\n", error.getName().c_str());
      return 3;
    }
  } catch (const sdbus::Error& error) {
    std::fprintf(stderr, "settings caller: %s\n", error.what());
    return 1;
  }
  return 0;
}
