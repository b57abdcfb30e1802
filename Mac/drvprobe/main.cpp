// drvprobe: tells whether a connected device of the maker needs the suite's HID filter
// driver. Prints "Yes" (exit status 1) or "No" (exit status 0); takes no arguments.

#include <chrono>
#include <cstdio>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "Mac/drvprobe/DriverNeed.h"
#include "Mac/drvprobe/SettledDevices.h"

int main() {
  using namespace std::chrono_literals;
  // The device library of this run; shut down before the answer is printed.
  vurov::CVurov library;
  library.config_set(vurov::ConfigItem::Tavrin, true);
  library.config_set(vurov::ConfigItem::Ble, true);
  library.config_set(vurov::ConfigItem::Bluetooth, true);
  const auto pids = drvprobe::settledProductIds(library, 250ms, 1000ms);
  library.shutdown();
  const drvprobe::Answer answer = drvprobe::answerFor(drvprobe::anyNeedsDriver(pids));
  std::puts(answer.line);
  return answer.exitStatus;
}
