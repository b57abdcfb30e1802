// Loads any bytes as a gesture log to replay (plain or gzip-compressed XML, any elements,
// attributes and report texts) into the touchpad's tester, then sends the reports it made
// through the touchpad's report path as a replay does.
#include <chrono>

#include "Mac/Daemon/touch/GestureDeviceFactory.h"
#include "Mac/Daemon/touch/GestureLogReader.h"
#include "Mac/Daemon/touch/QBGestureDevice.h"
#include "Mac/Daemon/touch/QBGestureTester.h"
#include "fuzz/daemon_touch/TouchDeviceRig.h"
#include "fuzz/daemon_touch/TouchSettingsInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runloop::ManualRunLoop loop;
  auto made = touch::makeGestureDevice(0x6150, touchfuzz::environment(loop));
  auto& device = dynamic_cast<touch::QBGestureDevice&>(*made);
  device.setDeviceMaxXMaxYResXResYOrgQuadrant(2835, 2356, 600, 600, 1);
  device.setupDeviceGblSettings(touchfuzz::completeDeviceSettings(), touchfuzz::completeGlobalSettings());
  device.setEngineConfigured(true);
  touch::GestureTesterEnvironment environment;
  environment.loop = &loop;
  environment.home = "/nonexistent-corvane-home";
  environment.postMouseButton = [](uint32_t, uint8_t) {};
  environment.postPointer = [](int32_t, int32_t) {};
  touch::QBGestureTester tester(device, environment);
  const auto log = touch::parseGestureLog({reinterpret_cast<const char*>(data), size});
  tester.loadDocument(*log);
  const uint64_t offset = 1000000000;
  for (const auto& report : tester.reports()) {
    const uint64_t time = report.getTimeStamp() + offset;
    device.processReportWithLengthModeTimeXYButtons(report.getData(), static_cast<uint8_t>(report.getLength()),
                                                    report.getMode(), time, report.getX(), report.getY(),
                                                    report.getButtons());
    loop.advance(std::chrono::milliseconds(11));
  }
  loop.advance(std::chrono::seconds(10));
  device.stop();
  return 0;
}
