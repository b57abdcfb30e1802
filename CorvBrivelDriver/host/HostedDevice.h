#pragma once
// One driven device: its hidraw node read on the host's loop into its Bluetooth driver,
// the kernel's own evdev nodes of it grabbed (so its input reaches the system only as the
// driver lets it), its clone taking the reports the driver does not consume, the virtual
// keyboard and pointer its posted input goes to, and its event-service socket. Destroying
// it ends all of that in reverse: the connections close (the device goes back to neutral),
// the driver stops, held keys and buttons are released, the clone and the virtual devices
// go, the grabs end. A keyboard's driver learns the caps-lock light from the system's LED
// changes of its virtual keyboard.

#include <memory>
#include <string>
#include <vector>

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver__Common.h"
#include "CorvBrivelDriver/host/DevicePlatform.h"
#include "CorvBrivelDriver/host/DriverChoice.h"
#include "CorvBrivelDriver/host/DriverSocket.h"
#include "CorvBrivelDriver/host/DrivenNode.h"
#include "CorvBrivelDriver/host/HidNode.h"
#include "CorvBrivelDriver/host/PeerPolicy.h"
#include "CorvBrivelDriver/host/UhidClone.h"
#include "CorvBrivelDriver/host/UinputEventSink.h"
#include "CorvBrivelDriver/ports/DriverLog.h"
#include "Platform/runloop/RunLoop.h"

namespace driverhost {

struct HostContext {
  runloop::RunLoop& loop;
  DevicePlatform& platform;
  const PeerPolicy& peers;
  std::string socketFolder;
  corvdrv::DriverLog& driverLog;  // where the host and its drivers write their lines
};

// A device the host drives, of either side.
class DrivenDevice {
 public:
  virtual ~DrivenDevice() = default;
  // The seat passed to another user: connections of users no longer admitted close.
  virtual void seatChanged() {}
};

class HostedDevice final : public DrivenDevice {
 public:
  // Null, with *error, when any part cannot be had; what was made is undone then.
  static std::unique_ptr<HostedDevice> start(const HostContext& context, const HidNode& node,
                                             const BluetoothDriverRow& row, std::string* error);
  ~HostedDevice() override;
  void seatChanged() override { socket_->closeConnectionsNotAdmitted(); }
  HostedDevice(const HostedDevice&) = delete;
  HostedDevice& operator=(const HostedDevice&) = delete;

  const HidNode& node() const { return hidNode_; }
  DriverSocket& socket() { return *socket_; }
  corvdrv::CorvaneQBBTHIDDriver__Common& driver() { return *driver_; }

 private:
  explicit HostedDevice(HidNode node);
  void onLedEvents();

  HidNode hidNode_;
  std::unique_ptr<DrivenNode> node_;
  std::unique_ptr<input::EventSink> eventSink_;
  std::unique_ptr<UinputEventSink> events_;
  std::unique_ptr<corvdrv::CorvaneQBBTHIDDriver__Common> driver_;
  std::unique_ptr<DriverSocket> socket_;
  int ledFd_ = -1;  // the virtual keyboard's, owned by its sink
  runloop::SourceRef leds_;
};

}  // namespace driverhost
