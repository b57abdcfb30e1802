#pragma once
// The Bluetooth Low Energy link of a HID bus: for each Bluetooth Low Energy HID device
// of the bus it finds the peripheral that is the same physical device (proved by the
// serial number and the product id of the peripheral's Device Information service),
// subscribes to the peripheral's report characteristic and carries Vextor messages
// over it in both directions; right after each subscription it switches the device
// back to Vextor with one request. Peripherals of the maker that the system has paired
// and that advertise (or are connected) without a HID device become device objects.
//
// All its tables live on its serial queue; calls from other threads hop onto it and
// wait. Work that calls into the bus or a device runs as a job on the bus's executor.

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/LibraryEnums.h"
#include "CrossPlatform/vurov/Source/MacOS/IRavloNotifications.h"
#include "CrossPlatform/vurov/Source/MacOS/RavloUuids.h"
#include "Platform/bluetooth/GattCentral.h"
#include "Platform/runloop/SerialQueue.h"

namespace vurov {

class MacOSBus;
class MacOSDevice;
class RavloDelegate;

class MacOSRavlo : public IRavloNotifications, public std::enable_shared_from_this<MacOSRavlo> {
 public:
  using WeakDevice = std::weak_ptr<MacOSDevice>;

  static std::shared_ptr<MacOSRavlo> create(std::shared_ptr<MacOSBus> bus, bool writeToRavlo, bool monitorRavlo,
                                            executor exec, std::shared_ptr<bluetooth::GattCentral> central,
                                            uint16_t vendorId);
  ~MacOSRavlo() override;

  void startScan();
  void stopScan();
  void addDevice(WeakDevice device);
  void removeDevice(WeakDevice device);
  // Sends the message over GATT when the device's pair is ready: true means sent (the
  // caller must not send it the HID way).
  bool dowrite(const std::shared_ptr<MacOSDevice>& device, std::vector<Byte>& message);
  bluetooth::PeripheralState peripheralState(const Peripheral& p);
  std::optional<bool> peripheralPaired(const Peripheral& p);
  std::string peripheralName(const Peripheral& p);
  std::string peripheralAddress(const Peripheral& p);
  bool onItsQueue() const { return m_queue.isCurrent(); }

  // IRavloNotifications (on the queue).
  void onDeviceInRange(const Peripheral& p) override;
  void onDeviceConnect(const Peripheral& p) override;
  void onDeviceDisconnect(const Peripheral& p) override;
  void onDeviceSerial(const Peripheral& p, const std::string& serial) override;
  void onDevicePnpId(const Peripheral& p, const bluetooth::Bytes& value) override;
  void onDeviceRavlo(const Peripheral& p, const Characteristic& c) override;
  void onReport(const Peripheral& p, const bluetooth::Bytes& value) override;
  void onState() override;
  void onSwitched(const Peripheral& p) override;

  // For tests: the state of a peripheral, read on the queue.
  struct PeripheralView {
    int probeReferences = 0;
    bool inRange = false;
    bool switchPending = false;
    bool matched = false;
    bool characteristic = false;
  };
  PeripheralView view(const Peripheral& p);
  size_t pendingDevices();

  // The switch-back request: short report, device index 0xFF, root feature, function 1
  // with software id 0xF.
  static const std::vector<Byte> kSwitchBackRequest;

 private:
  MacOSRavlo(std::shared_ptr<MacOSBus> bus, bool writeToRavlo, bool monitorRavlo,
             std::shared_ptr<bluetooth::GattCentral> central, uint16_t vendorId);
  template <class F>
  auto onQueue(F f) -> decltype(f());
  void processDev(const Peripheral& p);
  void onMatched(const Peripheral& p, const WeakDevice& device);
  void switchBack(const Peripheral& p);
  void startScanOnQueue();
  bool sameDevice(const Peripheral& p, const std::shared_ptr<MacOSDevice>& device);

  std::weak_ptr<MacOSBus> m_bus;
  safe_executor m_executor;
  std::shared_ptr<bluetooth::GattCentral> m_centralManager;
  runloop::SerialQueue m_queue{"com.corv.vurov.ravlo"};
  const bool monitor_ravlo;
  const uint16_t m_vendorId;
  const ravlo_uuids::Set m_uuids;
  std::set<Peripheral> m_switchPending;
  std::set<WeakDevice, std::owner_less<WeakDevice>> m_pendingDevices;
  bool m_enumerationPending = true;
  std::map<Peripheral, std::string> m_serials;
  std::map<Peripheral, int32_t> m_pids;
  std::map<Peripheral, Characteristic> m_ravloCharacteristics;
  std::set<Peripheral> m_inRange;
  std::map<Peripheral, WeakDevice> m_peripheralToDevice;
  std::shared_ptr<RavloDelegate> m_delegate;
  const bool write_to_ravlo;
  std::map<WeakDevice, Peripheral, std::owner_less<WeakDevice>> m_deviceToPeripheral;
  std::map<WeakDevice, Characteristic, std::owner_less<WeakDevice>> m_deviceToCharacteristic;
  std::atomic<bool> m_scanWanted{false};
};

}  // namespace vurov
