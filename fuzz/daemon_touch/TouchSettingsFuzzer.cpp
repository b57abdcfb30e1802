// Configures the touchpad and the touch mouse from any device and global settings (any keys
// present or missing, any value kinds and numbers), then feeds each a few touch reports.
#include "Mac/Daemon/touch/QBGestureDeviceMouse.h"
#include "Mac/Daemon/touch/QBGestureDeviceTrackpad.h"
#include "fuzz/daemon_touch/TouchDeviceRig.h"
#include "fuzz/daemon_touch/TouchSettingsInput.h"
#include "fuzz/gesture/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gesture::fuzz::ReportReader reader(data, size);
  const plist::Dictionary device = touchfuzz::dictionaryFrom(reader, touchfuzz::kDeviceKeys);
  const plist::Dictionary global = touchfuzz::dictionaryFrom(reader, touchfuzz::kGlobalKeys);
  runloop::ManualRunLoop loop;
  touch::QBGestureDeviceTrackpad pad(touchfuzz::environment(loop));
  touch::QBGestureDeviceMouse mouse(touchfuzz::environment(loop));
  pad.setDeviceMaxXMaxYResXResYOrgQuadrant(2835, 2356, 600, 600, 1);
  mouse.setDeviceMaxXMaxYResXResYOrgQuadrant(1258, 1428, 600, 600, 1);
  pad.setupDeviceGblSettings(device, global);
  mouse.setupDeviceGblSettings(device, global);
  const uint8_t* report = nullptr;
  uint32_t length = 0;
  uint64_t time = 1000000000;
  while (reader.Next(report, length)) {
    time += 11000000;
    pad.processReport({report, length}, 1, time, 0, 0, 0);
    mouse.processReport({report, length}, 0, time, 0, 0, 0);
    loop.advance(std::chrono::milliseconds(11));
  }
  loop.advance(std::chrono::seconds(10));
  return 0;
}
