#pragma once
// The hidraw nodes as udev shows them: enumerated at start, then each "add" and "remove"
// of the "hidraw" subsystem from a udev monitor whose socket is a source of the host's loop.
// A node is described from its "hid" parent's sysfs folder (uevent, report_descriptor) and
// the evdev nodes below that parent.

#include <optional>
#include <string>

#include "CorvBrivelDriver/host/HidNodeSource.h"
#include "CorvBrivelDriver/ports/DriverLog.h"
#include "Platform/runloop/RunLoop.h"

struct udev;
struct udev_device;
struct udev_monitor;

namespace driverhost {

// The node of a hidraw device whose "hid" parent is the sysfs folder `parentSyspath`, from
// that folder's files; nullopt (with *error) when they are missing or malformed.
std::optional<HidNode> hidNodeFromSysfsFolder(const std::string& parentSyspath, const std::string& devnode,
                                              std::vector<std::string> evdevNodes, std::string* error = nullptr);

class UdevHidNodeSource final : public HidNodeSource {
 public:
  // Nodes it ignores, and a missing monitor, are said in `log`, which outlives the source.
  UdevHidNodeSource(runloop::RunLoop& loop, corvdrv::DriverLog& log);
  ~UdevHidNodeSource() override;
  UdevHidNodeSource(const UdevHidNodeSource&) = delete;
  UdevHidNodeSource& operator=(const UdevHidNodeSource&) = delete;

  bool start(Listener listener, std::vector<HidNode>* present) override;
  void stop() override;

 private:
  std::optional<HidNode> describe(udev_device* hidraw);
  void dispatch();

  runloop::RunLoop& loop_;
  corvdrv::DriverLog& log_;
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  runloop::SourceRef source_;
  Listener listener_;
};

}  // namespace driverhost
