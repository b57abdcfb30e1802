// Feeds any reports (any bytes, lengths, modes, positions and buttons, at any times) to a
// configured touchpad, touch mouse or plain gesture device, with its timers running between
// them.
#include <chrono>

#include "Mac/Daemon/touch/GestureDeviceFactory.h"
#include "Mac/Daemon/touch/QBGestureDevice.h"
#include "fuzz/daemon_touch/TouchDeviceRig.h"
#include "fuzz/daemon_touch/TouchSettingsInput.h"
#include "fuzz/gesture/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gesture::fuzz::ReportReader reader(data, size);
  static constexpr uint16_t kFeatures[] = {0x6150, 0x6120, 0x6100, 0x6110};
  const uint8_t selector = reader.Byte();
  runloop::ManualRunLoop loop;
  auto device = touch::makeGestureDevice(kFeatures[selector % 4], touchfuzz::environment(loop));
  auto& gestures = dynamic_cast<touch::QBGestureDevice&>(*device);
  gestures.setDeviceMaxXMaxYResXResYOrgQuadrant(2835, 2356, 600, 600, 1 + (selector >> 4) % 4);
  gestures.setupDeviceGblSettings(touchfuzz::completeDeviceSettings(), touchfuzz::completeGlobalSettings());
  gestures.setEngineConfigured(true);
  uint64_t time = 1000000000;
  const uint8_t* report = nullptr;
  uint32_t length = 0;
  while (reader.Next(report, length)) {
    const uint16_t mode = static_cast<uint16_t>(reader.Byte() | (reader.Byte() << 8));
    const uint8_t buttons = reader.Byte();
    const auto x = static_cast<uint16_t>(static_cast<int8_t>(reader.Byte()));
    const auto y = static_cast<uint16_t>(static_cast<int8_t>(reader.Byte()));
    const uint8_t step = reader.Byte();
    time += uint64_t{step} * 1000000;
    gestures.processReport({report, length}, mode, time, x, y, buttons);
    loop.advance(std::chrono::milliseconds(step));
  }
  loop.advance(std::chrono::seconds(10));
  gestures.stop();
  return 0;
}
