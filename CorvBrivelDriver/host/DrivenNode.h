#pragma once
// What every driven device holds of the system: its hidraw node, read on the host's loop
// once the driver is there, the grabs of the kernel's evdev nodes of it, the output to the
// node, and its clone (whose output goes where the device says, its feature-report requests
// to the node). Destroying it stops the reading, the clone goes, then the grabs end.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "CorvBrivelDriver/host/DevicePlatform.h"
#include "CorvBrivelDriver/host/HidNode.h"
#include "CorvBrivelDriver/host/HidrawOutput.h"
#include "CorvBrivelDriver/host/UhidClone.h"
#include "Platform/runloop/RunLoop.h"

namespace driverhost {

class DrivenNode {
 public:
  using Reports = std::function<void(uint64_t time, std::span<const uint8_t> report)>;

  // Null, with *error, when any part cannot be had; what was made is undone then. What
  // fails later is said in `log`, which outlives the node.
  static std::unique_ptr<DrivenNode> open(runloop::RunLoop& loop, DevicePlatform& platform, const HidNode& node,
                                          std::function<void(std::span<const uint8_t>)> cloneOutput,
                                          corvdrv::DriverLog& log, std::string* error);
  ~DrivenNode();
  DrivenNode(const DrivenNode&) = delete;
  DrivenNode& operator=(const DrivenNode&) = delete;

  // Each report read from the node goes to `reports`, with the loop's time.
  void startReading(Reports reports);

  HidrawOutput& output() { return *output_; }
  UhidClone& clone() { return *clone_; }

 private:
  DrivenNode(runloop::RunLoop& loop, const HidNode& node, corvdrv::DriverLog& log)
      : loop_(loop), devnode_(node.devnode), log_(log) {}
  void onReadable();

  runloop::RunLoop& loop_;
  std::string devnode_;
  corvdrv::DriverLog& log_;
  hid::UniqueFd hidraw_;
  std::vector<hid::UniqueFd> grabs_;
  std::unique_ptr<HidrawOutput> output_;
  std::unique_ptr<UhidClone> clone_;
  Reports reports_;
  runloop::SourceRef reading_;
  bool readFailureLogged_ = false;
};

}  // namespace driverhost
