// Input reports of every legacy device through its driver's parser: the five Bluetooth
// devices with the agent connected, the three corded mice with their emulated features
// (and the host's requests to their virtual Vextor devices). The first byte picks the
// device, the second its settings, the rest is a series of reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyKeyboard.h"
#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyMouseB.h"
#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyTouchMouseB.h"
#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyTrackpadA.h"
#include "CorvBrivelDriver/testing/DriverFixture.h"
#include "CorvBrivelDriver/usb/CorvUSBHIDDriver_LegacyMice.h"
#include "RecordChecks.h"

namespace {

using namespace corvdrv;

std::unique_ptr<CorvaneQBBTHIDDriver__Common> bluetoothDriver(int which, BluetoothDriverPorts ports,
                                                              uint16_t& productId) {
  switch (which) {
    case 0: productId = 0xB317; return std::make_unique<CorvaneQBBTHIDDriver_LegacyKeyboardC>(ports);
    case 1: productId = 0xB316; return std::make_unique<CorvaneQBBTHIDDriver_LegacyKeyboardA>(ports);
    case 2: productId = 0xB011; return std::make_unique<CorvaneQBBTHIDDriver_LegacyMouseB>(ports);
    case 3: productId = 0xB00D; return std::make_unique<CorvaneQBBTHIDDriver_LegacyTouchMouseB>(ports);
    default: productId = 0xB00C; return std::make_unique<CorvaneQBBTHIDDriver_LegacyTrackpadA>(ports);
  }
}

void runBluetooth(int which, uint8_t settings, std::span<const uint8_t> input) {
  testing::PortsFixture fx;
  uint16_t productId = 0;
  auto driver = bluetoothDriver(which, fx.ports(), productId);
  driver->Start(productId);
  fuzzing::CheckedRecords records;
  auto client = testing::connectAgent(*driver, records);
  if (!client) std::abort();
  // Settings the agent may have sent: touch modes, disabled buttons and wheel.
  ExternalMethodArguments mode{{static_cast<uint64_t>(settings & 1 ? 1 : 0)}, {}, nullptr, {}};
  client->ExternalMethod(26, mode);
  ExternalMethodArguments click{{static_cast<uint64_t>(30 + ((settings >> 1) & 3))}, {}, nullptr, {}};
  client->ExternalMethod(26, click);
  ExternalMethodArguments buttons{{static_cast<uint64_t>((settings >> 3) & 6), static_cast<uint64_t>((settings >> 4) & 6)},
                                  {},
                                  nullptr,
                                  {}};
  client->ExternalMethod(27, buttons);
  ExternalMethodArguments wheel{{static_cast<uint64_t>(settings >> 7)}, {}, nullptr, {}};
  client->ExternalMethod(28, wheel);
  for (auto report : fuzzing::splitReports(input)) {
    driver->handleReport(uptimeNs(fx.loop), report);
    fx.loop.advance(std::chrono::milliseconds(7));
  }
  for (const auto& passed : fx.passOn.reports)
    if (passed.empty()) std::abort();
}

void runCorded(int which, uint8_t settings, std::span<const uint8_t> input) {
  runloop::ManualRunLoop loop;
  testing::RecordingPassOn passOn;
  testing::RecordingUsbRequests usb;
  testing::RecordingVirtualHid vextor;
  UsbMousePorts ports{loop, passOn, &usb, &vextor, silentLog()};
  std::unique_ptr<CorvUSBVendorInterface> driver;
  if (which == 0) driver = std::make_unique<CorvUSBHIDDriver_LegacyMouseC>(ports);
  else if (which == 1) driver = std::make_unique<CorvUSBHIDDriver_LegacyMouseD>(ports);
  else driver = std::make_unique<CorvUSBHIDDriver_LegacyTrackballA>(ports);
  driver->Start(0xC0A1, 0x2305);
  // Divert and remap some controls, divert the wheel and scale the motion first.
  auto ask = [&](std::initializer_list<uint8_t> head) {
    std::array<uint8_t, 20> r{};
    std::copy(head.begin(), head.end(), r.begin());
    driver->virtualVextor()->setReport(r);
  };
  ask({0x11, 0xFF, 5, 0x3B, 0x00, static_cast<uint8_t>(0x50 + (settings & 7)), 0x03, 0x00, 0x51});
  ask({0x11, 0xFF, 6, 0x1B, static_cast<uint8_t>(settings >> 7)});
  ask({0x11, 0xFF, static_cast<uint8_t>(which == 2 ? 6 : 7), 0x1B, static_cast<uint8_t>(settings >> 3 & 0x0F), 0x40});
  loop.runUntilIdle();
  for (auto report : fuzzing::splitReports(input)) {
    // A report starting with 0x11 goes to the virtual Vextor device as the host's request.
    if (!report.empty() && report[0] == 0x11) {
      std::array<uint8_t, 20> r{};
      std::copy_n(report.begin(), std::min<size_t>(report.size(), r.size()), r.begin());
      r[1] = 0xFF;
      if (driver->virtualVextor()->setReport(r) != kIOReturnSuccess) std::abort();
      continue;
    }
    if (driver->handleReport(0, report) != (report.empty() ? kIOReturnBadArgument : kIOReturnSuccess)) std::abort();
    if (!report.empty() && passOn.reports.back().size() != report.size()) std::abort();
  }
  loop.runUntilIdle();
  for (const auto& answer : vextor.reports)
    if (answer.size() != 20 || answer[0] != 0x11 || answer[1] != 0xFF) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int which = data[0] % 8;
  const std::span<const uint8_t> input(data + 2, size - 2);
  if (which < 5)
    runBluetooth(which, data[1], input);
  else
    runCorded(which - 5, data[1], input);
  return 0;
}
