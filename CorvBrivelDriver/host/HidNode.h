#pragma once
// One hidraw node as the driver host sees it: its "hid" parent (the sysfs folder whose
// name is the hid id, "0005:2B89:B00D.0003"), what that parent's uevent says (HID_ID,
// HID_NAME, HID_UNIQ, HID_PHYS), its report descriptor and the evdev nodes the kernel's
// own HID driver made of it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/hid/CloneRule.h"
#include "Platform/hid/Uevent.h"

namespace driverhost {

using hid::kBusBluetooth;
using hid::kBusUsb;
// The clones the host publishes carry this before the real node's hid id in their phys.
using hid::kClonePhysPrefix;
// The virtual devices its USB drivers publish (a receiver mouse's virtual mouse, a corded
// mouse's virtual Vextor device) carry this: they have the driven device's bus and ids.
inline constexpr std::string_view kVirtualPhysPrefix = "corv-virtual:";

struct HidNode {
  std::string hidId;    // the parent's sysfs name
  std::string syspath;  // the parent's sysfs folder
  std::string devnode;  // /dev/hidrawN
  hid::HidUevent identity;
  std::vector<uint8_t> descriptor;
  std::vector<std::string> evdevNodes;  // /dev/input/eventN under the same parent
  uint32_t version = 0;
  uint32_t country = 0;
  // A USB device's bus number and address (busnum, devnum of the USB device above it); 0
  // for other buses.
  uint8_t usbBus = 0;
  uint8_t usbAddress = 0;

  // A clone this host (or another one) published: never driven.
  bool isClone() const { return hid::clonedHidId(identity.phys).has_value(); }
  // A virtual device of this host's USB drivers: never driven either.
  bool isVirtual() const { return std::string_view(identity.phys).starts_with(kVirtualPhysPrefix); }
};

}  // namespace driverhost
