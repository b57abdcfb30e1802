#pragma once
// The hardware device the pairing bus presents for one device it knows through a pairing:
// a Bluetooth device (classic or Low Energy) or a corded device passed through. It stands
// on up to three objects: the data channel (the HID device reports go through; absent
// while the device is paired but not present), a monitor channel whose reads are merged
// into its own, and the Bluetooth device object of the pairing (fixed for its life; none
// for a corded device).
//
// It outlives its data channel: the bus hands it each new channel. It is connected and
// takes writes only while the pairing is connected and a channel exists; it republishes
// every event of its channels whatever the connection state, turns Bluetooth connection
// changes into connect, disconnect and fast-disconnect events, and tells the bus when the
// radio of its pairing changes or a pairing was removed.
//
//   pairing (radio): empty = not paired; "unknown" = paired, radio not known yet; a radio
//   connected()       true with a data channel and the Bluetooth connection up
//   write             also needs the latest (real-time) Bluetooth state up
//
// Threads: Bluetooth connect and unpair events arrive on the bus's job queue, fast-connect
// events and the channels' events at once on the thread that produces them, operations on
// their callers' threads (connected() may run the connect or disconnect handling there). A
// mutex guards the fields; the channels, the Bluetooth object, the bus and the producers are
// always called with it released.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/IBluetoothBus.h"
#include "CrossPlatform/vurov/Source/IHardwareBus.h"
#include "CrossPlatform/vurov/Source/IHardwareDevice.h"

namespace vurov {

class PairingBus;

class PairingDevice : public IHardwareDevice,
                      public Subscriber<IIHardwareDevice::Read>,
                      public Subscriber<IIHardwareDevice::Write>,
                      public Subscriber<IIHardwareDevice::FastDisconnect>,
                      public Subscriber<IIBluetoothDevice::BtConnect>,
                      public Subscriber<IIBluetoothDevice::BtFastConnect>,
                      public Subscriber<IIBluetoothDevice::BtUnpair>,
                      public std::enable_shared_from_this<PairingDevice> {
 public:
  static std::shared_ptr<PairingDevice> create(std::shared_ptr<PairingBus> bus, std::shared_ptr<IHardwareDevice> hwdev,
                                               std::string path, int32_t pid, std::string name,
                                               std::shared_ptr<IBluetoothDevice> btdev, std::string radio,
                                               BusType bus_type);
  ~PairingDevice() override;

  // ---- IIHardwareDevice ----
  bool connected() override;
  bool open() override;
  void close() override;
  future<void> write(std::vector<Byte> report, bool blocking) override;
  std::shared_ptr<IHardwareBus> bus() override;
  std::string path() override { return m_path; }
  void paths(std::vector<std::string>* list) override;
  int32_t pid() override { return m_pid; }
  std::string name() override;
  future<std::string> name_async() override { return make_ready_future(name()); }
  BusType bus_type() override { return m_bus_type; }
  int bus_port() override;
  bool verify_connection_following_timeout() override;
  FeatureProtocol feature_protocol() override;

  // ---- for the pairing bus ----
  std::string pairing();
  std::shared_ptr<IBluetoothDevice> is_bluetooth() const { return m_btdev; }
  bool ravlo() const { return m_ravlo; }
  bool visible();
  bool detect_device_unpaired();
  void add_name(std::string name);
  void data_connect(std::shared_ptr<IHardwareDevice> hwdev);
  // Drops the data channel; given a channel, only while that one is still the data channel.
  void data_disconnect(const std::shared_ptr<IHardwareDevice>& channel = nullptr);
  void update_pairing(std::string radio);
  void add_monitor(std::shared_ptr<IHardwareDevice> monitor);
  std::shared_ptr<IHardwareDevice> remove_monitor(std::shared_ptr<IHardwareDevice> monitor);

  // ---- Bluetooth events ----
  void onBtFastConnect(std::string radio) override;
  void onBtFastDisconnect() override;
  void onBtConnect(std::string radio) override;
  void onBtPairingResolve(std::string radio) override;
  void onBtDisconnect() override;
  void onBtUnpair(std::string radio) override;

 protected:
  PairingDevice(std::shared_ptr<PairingBus> bus, std::shared_ptr<IHardwareDevice> hwdev, std::string path, int32_t pid,
                std::string name, std::shared_ptr<IBluetoothDevice> btdev, std::string radio, BusType bus_type);
  void init();

  void on_subscribe(IIHardwareDevice::Read* subscriber) override;
  void on_subscribe(IIHardwareDevice::Write* subscriber) override;
  void on_subscribe(IIHardwareDevice::Connect* subscriber) override;
  void on_subscribe(IIHardwareDevice::FastDisconnect* subscriber) override;
  using Producer<IIHardwareDevice::Read>::on_unsubscribe;
  using Producer<IIHardwareDevice::Write>::on_unsubscribe;
  using Producer<IIHardwareDevice::Connect>::on_unsubscribe;
  using Producer<IIHardwareDevice::FastDisconnect>::on_unsubscribe;

  // ---- the channels' events ----
  void onRead(std::vector<Byte> report, uint32_t value, uint32_t length) override;
  void onTrafficRead(std::vector<Byte> report, ErrorCode result, uint32_t value) override;
  void onWrite(std::vector<Byte> report, ErrorCode result, uint32_t value) override;
  void onFastDisconnect() override;

 private:
  safe_executor immediateExecutor();
  safe_executor queueExecutor();
  std::shared_ptr<IHardwareDevice> self();
  void produceConnect();
  void produceDisconnect();
  static future<void> notConnected();

  const std::weak_ptr<PairingBus> m_bus;
  const std::string m_path;
  const int32_t m_pid;
  const std::shared_ptr<IBluetoothDevice> m_btdev;
  const BusType m_bus_type;
  const bool m_ravlo;
  const executor m_queue;

  std::mutex m_mutex;  // guards the fields below
  std::shared_ptr<IHardwareDevice> m_hwdev;
  std::shared_ptr<IHardwareDevice> m_monitor;
  bool m_open = false;
  bool m_bt_connected = false;
  bool m_reading = false;
  bool m_fast_disconnect = false;
  bool m_writes = false;
  std::string m_name;
  bool m_name_from_btdev = false;
  std::string m_radio;

  std::atomic<bool> m_realtime_bt_connected{false};
};

}  // namespace vurov
