// Arbitrary sequences of plugs, unplugs, radio arrivals and removals, pairings made and
// removed, unpairings and listings fed to a pairing bus over fake channels and a fake
// Bluetooth back end: nothing crashes, every device is kept under its own path, and every
// listed device is visible.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/PairingBus.h"
#include "CrossPlatform/vurov/Source/PairingDevice.h"
#include "testing/vurov/FakeBluetooth.h"

namespace {

using namespace vurov;

// Only the path and the bus type differ between channels. Open and write succeed at once, and
// bus() is null, so a channel gives no way back to the bus that lists it.
class Channel : public IHardwareDevice {
 public:
  Channel(std::string path, BusType type) : path_(std::move(path)), type_(type) {}
  bool connected() override { return true; }
  bool open() override { return true; }
  void close() override {}
  future<void> write(std::vector<Byte>, bool) override { return make_ready_future(); }
  std::shared_ptr<IHardwareBus> bus() override { return nullptr; }
  std::string path() override { return path_; }
  int32_t pid() override { return 0xB023; }
  std::string name() override { return "Channel"; }
  future<std::string> name_async() override { return make_ready_future(std::string("Channel")); }
  BusType bus_type() override { return type_; }
  int bus_port() override { return 0; }

 private:
  const std::string path_;
  const BusType type_;
};

// The loop below edits plugged directly and calls the pairing bus afterwards, so a listing made
// inside a plug or unplug handler already agrees with the event.
class Beneath : public IHardwareBus {
 public:
  std::vector<std::shared_ptr<IHardwareDevice>> devices() override {
    std::vector<std::shared_ptr<IHardwareDevice>> list;
    for (const auto& [path, channel] : plugged) list.push_back(channel);
    return list;
  }
  std::vector<std::shared_ptr<IBluetoothBus>> hides_pairing() override { return {bluetooth}; }
  std::map<std::string, std::shared_ptr<IHardwareDevice>> plugged;
  std::shared_ptr<testing::FakeBluetoothBus> bluetooth = std::make_shared<testing::FakeBluetoothBus>();
};

// Runs the bus's queued jobs at once, so a sequence is replayed the same way every time.
class Manager : public IDeviceManager {
 public:
  Manager(bool monitor, bool ravlo) : monitor_(monitor), ravlo_(ravlo) { share_internal_job_queue(immediate()); }
  // Every item is reported as present. Those other than the two switches read as false, rather
  // than as missing.
  bool config_get(ConfigItem item, bool* value) override {
    *value = (item == ConfigItem::BleMonitor && monitor_) || (item == ConfigItem::Ravlo && ravlo_);
    return true;
  }
  std::map<int32_t, PellarDevice> config_get_pellar_devices() override { return {}; }
  void sentry_event(SentryEvent::Severity, SentryEvent::Category, std::string, bool) override {}
  void report_unreported_error(const char*) override {}

 private:
  const bool monitor_, ravlo_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Bit 0 switches BleMonitor and bit 1 Ravlo; a masked value of 2 converts to true, so 0x03 turns
  // both on.
  auto manager = std::make_shared<Manager>(data[0] & 1, data[0] & 2);
  auto beneath = std::make_shared<Beneath>();
  auto bus = std::make_shared<PairingBus>(manager, beneath);
  std::map<int, std::shared_ptr<testing::FakeBluetoothDevice>> objects;
  const char* radios[] = {"hci0", "hci1"};
  static const BusType kTypes[] = {BusType::Bluetooth, BusType::BLE, BusType::Unknown, BusType::USB};
  // Events are byte pairs after the settings byte, and an odd last byte is dropped: with size 4,
  // only bytes 1 and 2 form an event.
  for (size_t at = 1; at + 1 < size; at += 2) {
    const uint8_t op = data[at], arg = data[at + 1];
    // Bits 0-1 of arg pick the slot, bit 2 the radio, bit 3 the object's type, bits 4-5 the
    // channel's type. For example, 0x1E means slot 2, hci1, a BLE object and a BLE channel.
    const int slot = arg & 3;
    const std::string path = "hid:" + std::to_string(slot);
    const std::string radio = radios[(arg >> 2) & 1];
    auto& object = objects[slot];
    // The first event naming a slot fixes its object for the whole run; bit 3 is ignored later.
    // Slots 0 and 2 both get "bt:0", so different paths can lead to objects with equal names.
    if (!object) object = std::make_shared<testing::FakeBluetoothDevice>("bt:" + std::to_string(slot & 1),
                                                                           (arg & 8) ? BusType::BLE : BusType::Bluetooth);
    switch (op % 9) {
      case 0: {
        auto channel = std::make_shared<Channel>(path, kTypes[(arg >> 4) & 3]);
        // Plugging an occupied slot replaces its channel without an unplug, so the bus also meets
        // repeated plugs of one path.
        beneath->plugged[path] = channel;
        bus->onPlug(channel);
        break;
      }
      case 1:
        if (auto found = beneath->plugged.find(path); found != beneath->plugged.end()) {
          // This copy keeps the channel alive for onUnplug, because the erase destroys the map's
          // own pointer and invalidates found.
          auto channel = found->second;
          beneath->plugged.erase(found);
          bus->onUnplug(channel);
        }
        break;
      case 2: bus->onRadioArrival(radio); break;
      case 3: bus->onRadioRemoval(radio); break;
      // No plugged channel is required, so a pairing may come before, after or without its plug.
      case 4: beneath->bluetooth->pair(path, object); object->setPaired(radio, true); break;
      case 5: beneath->bluetooth->pair(path, nullptr); break;
      case 6: object->unpair(radio); object->connect(radio); break;
      case 7: bus->refresh(); break;
      case 8:
        // The unchecked cast relies on the bus listing nothing but PairingDevice objects.
        for (const auto& device : bus->devices())
          if (!std::static_pointer_cast<PairingDevice>(device)->visible()) std::abort();
        break;
    }
    // This runs after every event, so a wrong key is caught at the step that caused it.
    for (const auto& [known, device] : bus->known_devices()) {
      if (device->path() != known) std::abort();
    }
  }
  return 0;
}
