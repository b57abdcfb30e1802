// The device manager's arrivals and removals: the detection test, the Pellar adapters,
// making device objects and receiver busses, the device list, and the busses a device
// carries.

#include "CrossPlatform/vurov/Source/DeviceManager.h"
#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/PellarPacketLayer.h"
#include "CrossPlatform/vurov/Source/PellarTransport.h"
#include "CrossPlatform/vurov/Source/ReceiverSlotTable.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

constexpr const char* kTag = "DeviceManager";
constexpr unsigned kPellarPacketLayerSecondSize = 2;

}  // namespace

// Orders devices by path alone, so two different objects with equal paths count as the same key. A
// container using this comparer finds an old entry when asked with a fresh object for the same
// path. Both pointers must be non-null.
bool DeviceManager::devListCompare::operator()(const std::shared_ptr<IHardwareDevice>& a,
                                               const std::shared_ptr<IHardwareDevice>& b) const {
  return a->path() < b->path();
}

// Chooses by the kind of bus and the cached m_cfg_ flags, which config_set_async keeps in step
// with the configuration. onPlugHandler asks this before it makes a device.
bool DeviceManager::device_should_be_detected(const std::shared_ptr<IHardwareDevice>& hwdev) {
  switch (hwdev->bus_type()) {
    case BusType::USB: {
      const uint32_t pid = static_cast<uint32_t>(hwdev->pid());
      // A pid from 0xC500 to 0xC5FF gets in through either flag, any other USB pid only through
      // m_cfg_usb. With m_cfg_tavrin on and m_cfg_usb off, 0xC52B passes and 0xC600 does not.
      return (pid >= 0xC500 && pid <= 0xC5FF && m_cfg_tavrin) || m_cfg_usb;
    }
    case BusType::Tavrin:
      return m_cfg_tavrin;
    case BusType::Bluetooth:
      return m_cfg_bluetooth;
    case BusType::BLE:
      return m_cfg_ble;
    // No flag governs these two kinds, so they pass whatever the configuration says.
    case BusType::Unknown:
    case BusType::Accessory:
      return true;
  }
  return true;
}

// Returns the device untouched unless its pid has a Pellar record. Otherwise the result is two
// layers deep: the transport wraps the device and the packet layer wraps the transport, each
// owning what it wraps.
std::shared_ptr<IHardwareDevice> DeviceManager::applyDeviceAdapters(std::shared_ptr<IHardwareDevice> hwdev) {
  // The map is held in a local for the whole function, because record below is a reference into
  // it.
  const auto pellar = m_config->get_pellar_devices();
  auto found = pellar.find(hwdev->pid());
  if (found == pellar.end()) return hwdev;
  const PellarDevice& record = found->second;
  auto transport = std::make_shared<PellarTransport>(std::move(hwdev), record.header, record.transport_flag);
  return std::make_shared<PellarPacketLayer>(std::move(transport), record.packet_size, kPellarPacketLayerSecondSize);
}

// Makes either a receiver bus or an ordinary device, and initializes it before returning it. A
// receiver bus needs three things at once: m_cfg_tavrin on, a USB bus type and a known slot count
// for the pid.
std::shared_ptr<IDevice> DeviceManager::makeDevice(std::shared_ptr<IHardwareDevice> hwdev, BusType bus_type, int pid) {
  VUROV_TRACE(kTag, 2, "DeviceManager::makeDevice enter");
  const auto slots = receiver_slot_count(static_cast<uint32_t>(pid));
  if (m_cfg_tavrin && bus_type == BusType::USB && slots) {
    // hwdev is moved from only inside this branch, which returns. When the factory is empty,
    // control falls through with hwdev still intact and an ordinary device is made from it.
    if (m_services.createTavrinBus) {
      VUROV_TRACE(kTag, 2, "DeviceManager::makeDevice making a tavrin bus");
      auto bus = m_services.createTavrinBus(shared_from_this(), std::move(hwdev), *slots, m_config);
      VUROV_TRACE(kTag, 2, "DeviceManager::makeDevice initializing tavrin bus");
      // The persistent data directory is not set on this path; add_bus_async hands it to a bus as
      // its last step.
      bus->initDevice(shared_from_this());
      VUROV_TRACE(kTag, 2, "DeviceManager::makeDevice exit, made bus");
      return bus;
    }
    VUROV_TRACE(kTag, 1, "DeviceManager::makeDevice no receiver bus in this library, making a device");
  }
  VUROV_TRACE(kTag, 2, "DeviceManager::makeDevice making a device");
  auto device = m_services.createDevice(shared_from_this(), std::move(hwdev), m_config);
  VUROV_TRACE(kTag, 2, "DeviceManager::makeDevice initializing a device");
  device->initDevice(shared_from_this());
  // Gives a new device the directory in force now. Later changes reach it through the device list
  // in set_persistent_data_directory_async.
  device->persistent_data_directory(m_persistent_data_directory);
  VUROV_TRACE(kTag, 2, "DeviceManager::makeDevice exit, made device");
  return device;
}

// A device counts as a bus in two ways: the object is itself a bus, or it carries an accessory
// bus. A null result means a plain device, or no device at all.
std::shared_ptr<IHardwareBus> DeviceManager::device_is_bus(const std::shared_ptr<IDevice>& device) {
  if (!device) return nullptr;
  if (auto bus = std::dynamic_pointer_cast<IHardwareBus>(device)) return bus;
  return std::dynamic_pointer_cast<IHardwareBus>(device->is_accessory_bus());
}

void DeviceManager::dumpDevices() {
  if (!runtime_log::enabled()) return;
  VUROV_TRACE(kTag, 3, "---- DeviceManager::dumpDevices() begin... ----");
  for (const auto& [hwdev, device] : m_deviceList)
    if (device) VUROV_TRACE(kTag, 3, "  -- device with pid: 0x%x - %s", device->pid(), device->path().c_str());
  VUROV_TRACE(kTag, 3, "---- DeviceManager::dumpDevices() ...end ----");
}

// There is no caller here to hand a future to, so its outcome is dropped. add_bus_async calls
// onPlugHandler directly instead, because it has to wait for each device.
void DeviceManager::onPlug(std::shared_ptr<IHardwareDevice> hwdev) {
  VUROV_TRACE(kTag, 2, "calling onPlugHandler(pid=0x%x)", static_cast<unsigned>(hwdev->pid()));
  onPlugHandler(std::move(hwdev)).ignore();
}

// Takes one device from plug to announcement: open, test, look for an existing entry, then adapt,
// make, list and announce. For a receiver the returned future also covers the adding of the
// devices behind it.
future<void> DeviceManager::onPlugHandler(std::shared_ptr<IHardwareDevice> hwdev) {
  // Kept in a local because hwdev is moved from further down, while the later traces and the
  // continuation still need the pid.
  const unsigned pid = static_cast<unsigned>(hwdev->pid());
  VUROV_TRACE(kTag, 2, "pid=0x%x begin...", pid);
  VUROV_TRACE(kTag, 2, "path=%s", hwdev->path().c_str());
  // A device that will not open is skipped with a ready future rather than an error.
  if (!hwdev->open()) {
    VUROV_TRACE(kTag, 2, "ignoring device it could not open");
    VUROV_TRACE(kTag, 2, "pid=0x%x end...", pid);
    return make_ready_future();
  }
  // Looked up before the detection test, since the suppressed branch must know whether the path is
  // already listed. A listed one is not closed there.
  auto existing = m_deviceList.find(hwdev);
  if (!device_should_be_detected(hwdev)) {
    VUROV_TRACE(kTag, 2, "ignoring suppressed device");
    // Opened only for the test: a device that is not ours to use is closed again.
    if (existing == m_deviceList.end()) hwdev->close();
    VUROV_TRACE(kTag, 2, "pid=0x%x end...", pid);
    return make_ready_future();
  }
  if (existing != m_deviceList.end()) {
    VUROV_TRACE(kTag, 2, "  -- there is already a device for hwdev: %p", static_cast<void*>(hwdev.get()));
    dumpDevices();
    if (auto bus = device_is_bus(existing->second)) {
      VUROV_TRACE(kTag, 2, "already present device is a receiver bus, waiting for receiver enumeration to finish");
      shared_future<void> enumerating = bus->enumerating();
      // The future is valid only while add_bus_with_retry has an addition running for this bus; it
      // is emptied once the addition settles. An invalid one means there is nothing to wait for.
      if (enumerating.valid()) {
        return enumerating.on(immediate()).then(
            [pid](future<void> enumeration) {
              VUROV_TRACE(kTag, 2, "DeviceManager::onPlugHandler done waiting for receiver enumeration to finish");
              VUROV_TRACE(kTag, 2, "DeviceManager::onPlugHandler(pid=0x%x) ...end", pid);
              // Rethrows a failed enumeration, so that whoever waits on this handler sees it too.
              enumeration.get();
            },
            "DevMgr onPlugHandler enumerating 2");
      }
    }
    VUROV_TRACE(kTag, 2, "DeviceManager::onPlug(pid=0x%x) ...end", pid);
    return make_ready_future();
  }
  // From here on hwdev may be the adapted object, and that object becomes the list key. Lookups
  // with the raw object match it only if the adapter reports the same path.
  hwdev = applyDeviceAdapters(std::move(hwdev));
  std::shared_ptr<IDevice> device = makeDevice(hwdev, BusType::USB, hwdev->pid());
  VUROV_TRACE(kTag, 2, "   -- adding device pid=0x%x to m_deviceList", pid);
  // The entry goes in before the arrival is announced and before a receiver's own devices are
  // enumerated, so a repeated plug of the same path meanwhile finds it and makes no second device.
  m_deviceList.insert_or_assign(hwdev, device);
  VUROV_TRACE(kTag, 2, "   -- m_deviceList[%p] = %p", static_cast<void*>(hwdev.get()), static_cast<void*>(device.get()));
  dumpDevices();
  Subscriber<IIDevice::AttributeChange>::subscribe(device, job_executor());
  VUROV_TRACE(kTag, 2, "-api- pid=0x%x producing onDeviceArrival", pid);
  Producer<IIDeviceManager::ArrivalRemoval>::produce(
      [device](IIDeviceManager::ArrivalRemoval* s) { s->onDeviceArrival(device); },
      "DeviceManager::ArrivalRemoval::onDeviceArrival");
  // Reached after the receiver's own arrival has been produced, so its announcement comes ahead of
  // those for the devices behind it.
  if (auto bus = device_is_bus(device)) return add_bus_with_retry(bus);
  VUROV_TRACE(kTag, 2, "DeviceManager::onPlug(pid=0x%x) ...end", pid);
  return make_ready_future();
}

// Undoes an arrival from the leaves inward: the devices behind a bus go first, then the device is
// shut down, its removal announced and its entry erased. An unlisted device changes nothing.
void DeviceManager::onUnplug(std::shared_ptr<IHardwareDevice> hwdev) {
  const unsigned pid = static_cast<unsigned>(hwdev->pid());
  VUROV_TRACE(kTag, 3, "DeviceManager::onUnplug(pid=0x%x) begin...", pid);
  VUROV_TRACE(kTag, 3, "path=%s", hwdev->path().c_str());
  auto found = m_deviceList.find(hwdev);
  if (found == m_deviceList.end()) {
    VUROV_TRACE(kTag, 2, "that hwdev is not an existing device");
    dumpDevices();
    VUROV_TRACE(kTag, 3, "DeviceManager::onUnplug(pid=0x%x) ...end", pid);
    return;
  }
  // This copy keeps the device alive after its entry is erased, and the removal lambda holds
  // another.
  std::shared_ptr<IDevice> device = found->second;
  if (auto bus = device_is_bus(device)) {
    VUROV_TRACE(kTag, 3, "DeviceManager::onUnplug receiver removing bus");
    // removeBus calls onUnplug for each device on the bus, so the two recurse down through nested
    // busses.
    removeBus(bus);
  }
  if (device) device->uninitDevice();
  VUROV_TRACE(kTag, 2, "-api- pid=0x%x producing onDeviceRemoval", pid);
  Producer<IIDeviceManager::ArrivalRemoval>::produce(
      [device](IIDeviceManager::ArrivalRemoval* s) { s->onDeviceRemoval(device); },
      "DeviceManager::ArrivalRemoval::onDeviceRemoval");
  VUROV_TRACE(kTag, 3, "   -- removing device pid=0x%x from m_deviceList", pid);
  // Looked up afresh because the nested removals above erase entries from the same list, so the
  // earlier iterator cannot be relied on.
  found = m_deviceList.find(hwdev);
  if (found != m_deviceList.end()) m_deviceList.erase(found);
  dumpDevices();
  VUROV_TRACE(kTag, 3, "DeviceManager::onUnplug(pid=0x%x) ...end", pid);
}

// Handles a device that starts carrying a bus after its arrival. It takes the same retrying path
// as a receiver found at plug time, and a null or busless device is ignored.
void DeviceManager::onBecomeAccessoryBus(std::shared_ptr<IDevice> device) {
  if (!device) return;
  auto bus = std::dynamic_pointer_cast<IHardwareBus>(device->is_accessory_bus());
  if (bus) add_bus_with_retry(bus).ignore();
}

// Subscribing to arrivals is what sets off the connection of the busses. Later subscribers do no
// harm: lazyInitializeHardwareBusses joins a running connection, or returns at once when already
// connected.
void DeviceManager::on_subscribe(IIDeviceManager::ArrivalRemoval*) {
  VUROV_TRACE(kTag, 2, "-api- ArrivalRemoval");
  job_executor()
      .run_impl(
          [this] {
            lazyInitializeHardwareBusses()
                .on(job_executor())
                .then(
                    [this](future<void> initialised) {
                      // No caller waits for this connection, so a failure is reported here. The
                      // error is extracted first because the report call is given only a label.
                      try {
                        initialised.get();
                      } catch (const VurovException& e) {
                        e.extract();
                        report_unreported_error("on_subscribe");
                      } catch (const executor_error& e) {
                        VurovException::extract(e);
                        report_unreported_error("on_subscribe");
                      }
                    },
                    "DevMgr on_subscribe extract")
                .ignore();
          },
          "DevMgr on_subscribe lazyInit")
      .ignore();
}

}  // namespace vurov
