/*
 * Reads the input as uevent text and traps when parsing fails without an error text, then gives
 * the same bytes to the sysfs device, syspath and Bluetooth address functions.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Platform/hid/SysfsDevice.h"
#include "Platform/hid/Uevent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto ev = hid::parseHidUevent(text, &error);
  if (!ev && error.empty()) __builtin_trap();
  // The same text as a whole sysfs device with a fixed, valid descriptor.
  static const uint8_t kDescriptor[] = {0x06, 0x00, 0xFF, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x11,
                                        0x75, 0x08, 0x95, 0x13, 0x81, 0x00, 0xC0};
  // The results are dropped from here on, so only a crash or an escaping exception fails these
  // calls.
  hid::deviceInfoFromSysfs("/sys/devices/virtual/misc/uhid/x", "/dev/hidraw0", text, kDescriptor);
  hid::hidParentOfHidrawSyspath(text);
  hid::normalizeBluetoothAddress(text);
  return 0;
}
