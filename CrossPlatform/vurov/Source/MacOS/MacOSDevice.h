#pragma once
// The raw hardware device of the HID bus: one HID device of the maker (a receiver or
// corded device on USB, a Bluetooth or Bluetooth Low Energy device), or a paired
// Bluetooth device that has no HID device at the moment.
//
// Opening starts the device thread, which reads the input reports and publishes each
// as a Read event (and as traffic, a Write event). write() turns a Vextor message
// into a short, long or very long output report and classifies a failure.
//
// open and close are serialised, and so are concurrent writers; input never waits for
// a writer. A close on the device thread itself lets the thread end on its own.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/IDeviceManager.h"
#include "CrossPlatform/vurov/Source/IHardwareDevice.h"
#include "CrossPlatform/vurov/Source/MacOS/HidDeviceThread.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSAbstractionLayer.h"
#include "CrossPlatform/vurov/Source/MacOS/ReportFormat.h"
#include "CrossPlatform/vurov/Source/ITimer.h"
#include "Platform/bluetooth/GattCentral.h"
#include "Platform/bluetooth/PairedDevices.h"
#include "Platform/hid/DeviceInfo.h"

namespace vurov {

class MacOSBus;
class MacOSRavlo;

// The system's handle of a HID device: what the HID layer reported of it.
using HidDeviceRef = std::shared_ptr<const hid::DeviceInfo>;

class MacOSDevice : public IHardwareDevice,
                    public std::enable_shared_from_this<MacOSDevice>,
                    public MacOSAbstractionLayer,
                    public Subscriber<IITimer::TimerEvent> {
 public:
  // A device of `bus`, reaching the HID system through `backend` (the bus's).
  static std::shared_ptr<MacOSDevice> create(std::shared_ptr<MacOSBus> bus, hid::Backend& backend,
                                             HidDeviceRef handle, std::shared_ptr<MacOSRavlo> ravlo = nullptr);
  ~MacOSDevice() override;

  // IIHardwareDevice
  bool connected() override;
  uint64_t denied() override;
  bool open() override;
  void close() override;
  future<void> write(std::vector<Byte> message, bool blocking) override;
  std::shared_ptr<IHardwareBus> bus() override;
  std::string path() override;
  int32_t pid() override;
  std::string name() override;
  future<std::string> name_async() override;
  int activity() override { return 0; }
  BusType bus_type() override;
  int bus_port() override { return 0; }
  void storeCommandTime() override;
  int32_t commandTimeoutInMs() override;
  int32_t lastResponseTimeMs() override;
  void setActualResponseTimeMs(int32_t ms) override;
  PlatformHandle handle() override;
  bool verify_connection_following_timeout() override;
  FeatureProtocol feature_protocol() override;

  // Read producer hooks: the first subscriber opens the device, the last one leaving
  // closes it.
  using Producer<IIHardwareDevice::FastDisconnect>::on_subscribe;
  using Producer<IIHardwareDevice::Connect>::on_subscribe;
  using Producer<IIHardwareDevice::Write>::on_subscribe;
  using Producer<IIHardwareDevice::FastDisconnect>::on_unsubscribe;
  using Producer<IIHardwareDevice::Connect>::on_unsubscribe;
  using Producer<IIHardwareDevice::Write>::on_unsubscribe;
  void on_subscribe(IIHardwareDevice::Read* subscriber) override;
  void on_unsubscribe(IIHardwareDevice::Read* subscriber) override;

  // Handle (the bus's jobs).
  void setHandle(HidDeviceRef handle);
  void invalidateHandle();
  bool isRef(const std::string& hidPath);
  HidDeviceRef hidHandle();

  // Identity and state.
  bool connected_hw();
  // The suite's filter driver serves the device: the library leaves it to the driver.
  bool isDriverSupportedBTDevice();
  // The same, with the line that says the device cannot be written to.
  bool checkDriverSupportedBTDevice();
  void checkConnection();
  bool isBluetoothDevice();
  std::string getBTAddress();
  std::string serial();
  bool ready() const { return m_ready.load(); }

  // Classic Bluetooth state: binds the system's record of a paired device.
  void setBluetoothDeviceObject(const bluetooth::PairedDevice& device, int32_t pid, bool lowEnergy);
  bool hasBluetoothDeviceObject();
  // The system's connect and disconnect notifications (BlueZ's Connected property):
  // each re-checks the device's connection in a job on the device's executor.
  void onBTConnected(const std::string& address);
  void onBTDisconnected(const std::string& address);
  // Whether the system still lists the device as paired (false for other devices).
  bool isPairedBluetoothDevice();

  // Bluetooth Low Energy: binds a peripheral of the link (a device in range without a
  // HID device); reports from the link.
  void setBleDeviceObject(const bluetooth::PeripheralId& peripheral, int32_t pid, const std::string& serial);
  std::optional<bluetooth::PeripheralId> bleDevice();
  void onRavloReport(const unsigned char* bytes, int count);

  // Exclusive-access recovery: the device counts as disconnected while it is on.
  void startBTExclusiveAccessRecoveryMode(uint32_t code);
  void stopBTExclusiveAccessRecoveryMode();
  // One recovery attempt (the recovery timer, id 0, fired): reopen when the last open
  // failed, else ping; a failure re-arms the timer.
  void onTimerEvent(int32_t id) override;
  bool recoveryTimerPending();
  static constexpr uint32_t kRecoveryIntervalMs = 3000;

  // Traces what may keep the device's reports from the process: the system's input
  // monitoring permission (no such service on Linux) and the owner of secure input.
  static void checkHidPermission();

  // Power change of the system (true before sleep); only traced.
  void onPowerChange(bool standBy);

  static unsigned instances();

 private:
  MacOSDevice(std::shared_ptr<MacOSBus> bus, hid::Backend& backend, HidDeviceRef handle,
              std::shared_ptr<MacOSRavlo> ravlo);
  void init();
  void getHidProperties();
  void storeServicePath();
  std::string transport();
  std::optional<int64_t> numberProperty(std::string_view key);
  std::string textProperty(std::string_view key);
  void onInputReport(std::span<const uint8_t> report, uint32_t length);
  void registerWithRavloOnce();
  // The node `gone` (the one the device thread had open) hung up.
  void onDeviceGone(HidDeviceRef gone);
  future<void> refuse(ErrorCode code, const char* why);
  future<void> failWrite(ErrorCode code, uint64_t sys);
  void restartRecoveryTimer();
  // The system's current record of the bound Bluetooth device (under the Bluetooth
  // API mutex); nullopt when the system no longer lists it.
  std::optional<bluetooth::PairedDevice> systemBluetoothRecord(const std::string& address);
  void bindBluetoothDeviceOnOpen();
  void checkConnectionInJob();

  mutable std::mutex m_stateMutex;  // guards the handle, identity texts, flags and paired record
  std::mutex m_openCloseMutex;      // serialises open and close
  std::mutex m_writeMutex;          // serialises writers
  std::mutex m_threadMutex;         // guards m_thread for writers

  HidDeviceRef m_hidDeviceRef;
  std::string m_path;
  int32_t m_pid = 0;
  bool m_isBle = false;
  bool m_connected = false;
  bool m_hwConnected = false;
  ReportKinds m_kinds;
  uint32_t m_maxInputReportSize = 0;
  std::unique_ptr<HidDeviceThread> m_thread;
  std::atomic<bool> m_ready{false};
  std::weak_ptr<MacOSBus> m_bus;
  std::optional<bool> m_isBluetooth;
  std::optional<bluetooth::PairedDevice> m_blueToothDevice;
  std::optional<bluetooth::PeripheralId> m_bleDevice;
  std::shared_ptr<MacOSRavlo> m_ravlo;
  std::atomic<bool> m_ravloRegistered{false};
  std::atomic<bool> m_ravloEventReported{false};
  std::string m_btAddress;
  std::string m_btName;
  std::string m_serial;
  std::atomic<uint32_t> m_exclusiveAccessCode{0};
  std::atomic<uint32_t> m_lastOpenResult{0};
  std::shared_ptr<ITimer> m_recoveryTimer;  // under m_stateMutex; only while recovery is on
  std::atomic<int64_t> m_commandTime{0};
  std::atomic<int64_t> m_lastReadTime{0};
  std::atomic<int32_t> m_commandTimeoutMs{3000};
  std::atomic<FeatureProtocol> m_featureProtocol{FeatureProtocol::Vxr20};
  std::weak_ptr<IDeviceManager> m_manager;
  std::set<uint32_t> m_reportedWriteErrors;  // under m_writeMutex
  safe_executor m_executor;
  std::weak_ptr<MacOSDevice> m_weakSelf;
};

}  // namespace vurov
