// drvprobe: tells whether a connected device of the maker needs the suite's HID filter
// driver. Prints "Yes" (exit status 1) or "No" (exit status 0); takes no arguments.

#include <chrono>
#include <cstdio>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/MacOS/HidBackendOfEnvironment.h"
#include "Mac/drvprobe/DriverNeed.h"
#include "Mac/drvprobe/SettledDevices.h"

int main() {
  using namespace std::chrono_literals;
  // The HID back end of this run (hidraw, or the simulated devices of CORV_SIM_HID_DIR's
  // folder) and the device library on it, shut down before the answer is printed.
  const vurov::EnvironmentHidBackend hidBackend = vurov::HidBackendOfEnvironment();
  vurov::CVurov library(hidBackend.backend());
  library.config_set(vurov::ConfigItem::Tavrin, true);
  library.config_set(vurov::ConfigItem::Ble, true);
  library.config_set(vurov::ConfigItem::Bluetooth, true);
  const auto pids = drvprobe::settledProductIds(library, 250ms, 1000ms);
  library.shutdown();
  const drvprobe::Answer answer = drvprobe::answerFor(drvprobe::anyNeedsDriver(pids));
  std::puts(answer.line);
  return answer.exitStatus;
}
