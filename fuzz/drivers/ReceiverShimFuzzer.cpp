// Reports of a Tavrin receiver and requests of the host through the receiver's driver:
// the shim's two handlers and the emulated devices' request dispatch. Every report the
// host or the receiver gets is non-empty; the virtual mice get 8-byte reports of id 2.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CorvBrivelDriver/testing/RecordingPorts.h"
#include "CorvBrivelDriver/usb/CorvTavrinUSBDevice.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "RecordChecks.h"

namespace {

using namespace corvdrv;

struct CheckedOutput final : ReportOutput {
  IOReturn setReport(std::span<const uint8_t> report) override {
    if (report.empty()) std::abort();
    return kIOReturnSuccess;
  }
};

struct CheckedHost final : PassOn {
  void handleReport(uint64_t, std::span<const uint8_t> report) override {
    if (report.empty()) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runloop::ManualRunLoop loop;
  CheckedHost host;
  CheckedOutput receiver;
  testing::RecordingVirtualHidFactory mice;
  CorvTavrinUSBDevice device({loop, host, receiver, mice, silentLog()});
  device.Start();
  // Two announced mice, one emulated and one not.
  for (auto [index, product] : {std::pair<uint8_t, uint16_t>{1, 0x1017}, {2, 0x1026}}) {
    uint8_t notice[15] = {0x20, index, 0x41, 0x00, static_cast<uint8_t>(product), static_cast<uint8_t>(product >> 8)};
    device.handleReport(0, notice);
  }
  // The first byte of each report says where it goes: odd to the host side, even from
  // the receiver. Lengths that match a Vextor or Pavri report reach the shim.
  for (auto report : fuzzing::splitReports(std::span<const uint8_t>(data, size))) {
    if (report.empty()) {
      loop.advance(std::chrono::milliseconds(2100));
      continue;
    }
    const auto body = report.subspan(1);
    if (report[0] & 1) {
      if (device.setReport(body) == kIOReturnBadArgument && !body.empty()) std::abort();
    } else {
      device.handleReport(uptimeNs(loop), body);
    }
    loop.runUntilIdle();
  }
  for (const auto& [index, mouse] : mice.devices)
    for (const auto& r : mouse->reports)
      if (r.size() != 8 || r[0] != 0x02) std::abort();
  return 0;
}
