#pragma once
// A simulated receiver served as a kernel HID device through /dev/uhid: the kernel makes a
// real hidraw node of it (and udev announces it), so the suite's real back end opens,
// reads and writes it as it would the maker's receiver. The receiver's protocol side is
// the same SimulatedReceiverLink the device folder uses: the kernel's output reports go to
// it through a socket pair, and what it answers goes back as input reports.
//
// Lives on one run loop (the caller runs it). Needs write access to /dev/uhid.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/hid/DeviceInfo.h"
#include "Platform/hid/UniqueFd.h"
#include "Platform/runloop/RunLoop.h"
#include "Simulator/SimulatedReceiver.h"
#include "Simulator/SimulatedReceiverLink.h"

namespace sim {

// The report descriptor of a receiver's vendor interface: the short (0x10, 7 bytes) and the
// long (0x11, 20 bytes) reports, in and out, each in a collection of usage page 0xFF00.
std::vector<uint8_t> receiverReportDescriptor();

class UhidReceiver {
 public:
  // Creates the kernel device for `info` (its vendor and product ids, its product name and
  // serial number, USB) and serves `receiver` on it. Null, with *error, when /dev/uhid cannot
  // be opened or refuses the device.
  static std::unique_ptr<UhidReceiver> create(runloop::RunLoop& loop, const hid::DeviceInfo& info,
                                              std::shared_ptr<SimulatedReceiver> receiver,
                                              std::string* error = nullptr);
  // Destroys the kernel device (its hidraw node goes).
  ~UhidReceiver();
  UhidReceiver(const UhidReceiver&) = delete;
  UhidReceiver& operator=(const UhidReceiver&) = delete;

  SimulatedReceiverLink& link() { return *link_; }
  // Output reports the kernel handed over so far.
  size_t outputReports() const { return outputReports_; }

 private:
  UhidReceiver(runloop::RunLoop& loop, hid::UniqueFd uhid, hid::UniqueFd hostEnd);
  void onKernelEvent();
  void onReceiverReport();
  bool writeEvent(const void* event, size_t size);
  void refuseReportRequest(uint32_t replyType, uint32_t id);

  runloop::RunLoop& loop_;
  hid::UniqueFd uhid_;
  hid::UniqueFd hostEnd_;  // our end of the pair whose other end the link serves
  std::unique_ptr<SimulatedReceiverLink> link_;
  runloop::SourceRef kernelSource_;
  runloop::SourceRef receiverSource_;
  size_t outputReports_ = 0;
};

}  // namespace sim
