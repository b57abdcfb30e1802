#pragma once
// The system's registry of HID devices as the legacy path sees it: the maker's devices on
// the Bluetooth bus, each with the properties its "hid" node shows, and their arrivals,
// property changes and removals. The Linux back end is udev (UdevHidRegistry); tests use
// FakeHidRegistry. Callbacks arrive on the loop the registry was made for.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/hid/DeviceInfo.h"

namespace driverclient {

struct HidEntry {
  std::string path;   // stable sysfs path of the "hid" node; the entry's identity
  std::string hidId;  // its last component, "0005:2B89:B010.0001"
  uint32_t vendorId = 0;
  uint32_t productId = 0;
  // No location on Linux: the low 32 bits of the Bluetooth address stand for it.
  uint32_t locationId = 0;
  std::string transport;      // "Bluetooth" for bus 0005
  std::string deviceName;     // HID_NAME
  std::string deviceAddress;  // HID_UNIQ as "AA-BB-CC-DD-EE-FF"
  std::optional<uint32_t> batteryPercent;
  uint32_t subclass = 0;
  uint64_t serialNumber = 0;
  std::vector<hid::UsagePair> usagePairs;
  uint32_t maxInputReportSize = 0;
  bool operator==(const HidEntry&) const = default;
};

// An entry from what the HID layer read of a device; the address is written with "-".
HidEntry hidEntryFromDeviceInfo(const hid::DeviceInfo& info);

class HidRegistry {
 public:
  struct Listener {
    std::function<void(const HidEntry&)> arrived;
    std::function<void(const std::string& path)> changed;
    std::function<void(const std::string& path)> removed;
  };

  virtual ~HidRegistry() = default;
  // Starts watching and answers the entries present now; false when already watching.
  virtual bool start(Listener listener, std::vector<HidEntry>* present) = 0;
  virtual void stop() = 0;
  // The entry as it stands now; nullopt once it has left the registry.
  virtual std::optional<HidEntry> lookup(const std::string& path) const = 0;
};

class FakeHidRegistry final : public HidRegistry {
 public:
  bool start(Listener listener, std::vector<HidEntry>* present) override;
  void stop() override;
  std::optional<HidEntry> lookup(const std::string& path) const override;

  // Changes of the registry, reported to a started listener.
  void add(HidEntry entry);
  void change(const HidEntry& entry);
  void remove(const std::string& path);
  // An entry that leaves without a removal report (for the disconnected sweep).
  void removeSilently(const std::string& path);
  bool watching() const { return watching_; }
  int starts() const { return starts_; }

 private:
  std::vector<HidEntry> entries_;
  Listener listener_;
  bool watching_ = false;
  int starts_ = 0;
};

}  // namespace driverclient
