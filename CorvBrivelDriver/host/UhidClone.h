#pragma once
// The stand-in of a driven device towards the system: a /dev/uhid device with the real
// node's report descriptor, bus, ids, name and unique id, whose phys is kClonePhysPrefix
// followed by the real node's hid id (so the host, the HID layer and the agent know it for a
// clone). The driver's unconsumed reports are its input reports; what the system sends it
// (output reports, feature-report requests) goes on to the real node and the answers back.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CorvBrivelDriver/ports/DriverLog.h"
#include "CorvBrivelDriver/ports/PassOn.h"
#include "CorvBrivelDriver/host/HidNode.h"
#include "Platform/hid/UniqueFd.h"
#include "Platform/runloop/RunLoop.h"

namespace driverhost {

// The real node, as the clone reaches it.
struct CloneTarget {
  std::function<void(std::span<const uint8_t> report)> output;
  // Both answer 0 or an errno value.
  std::function<int(uint8_t reportNumber, std::vector<uint8_t>& report)> getFeature;
  std::function<int(std::span<const uint8_t> report)> setFeature;
};

class UhidClone final : public corvdrv::PassOn {
 public:
  // Null, with *error, when the kernel refuses the device. `phys` replaces the clone's
  // (a virtual device of the host that stands in for no node). What is dropped is written
  // to `log`, which outlives the clone.
  static std::unique_ptr<UhidClone> create(runloop::RunLoop& loop, hid::UniqueFd uhid, const HidNode& node,
                                           CloneTarget target, corvdrv::DriverLog& log, std::string* error,
                                           std::optional<std::string> phys = std::nullopt);
  ~UhidClone() override;  // the clone goes (UHID_DESTROY)
  UhidClone(const UhidClone&) = delete;
  UhidClone& operator=(const UhidClone&) = delete;

  void handleReport(uint64_t time, std::span<const uint8_t> report) override;

  static std::string physOf(const HidNode& node) { return std::string(kClonePhysPrefix) + node.hidId; }

 private:
  UhidClone(hid::UniqueFd uhid, std::string hidId, CloneTarget target, corvdrv::DriverLog& log);
  void onKernelEvent();
  bool write(std::span<const uint8_t> event);

  hid::UniqueFd uhid_;
  std::string hidId_;
  CloneTarget target_;
  corvdrv::DriverLog& log_;
  runloop::SourceRef source_;
  bool writeFailureLogged_ = false;
};

}  // namespace driverhost
