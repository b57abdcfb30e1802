#pragma once
// A Tavrin receiver in its three roles at once:
//  - the receiver's own device object (IDevice): its request engine on the receiver's HID
//    device, through which the register commands are sent and their replies matched;
//  - a hardware bus (IHardwareBus) whose devices are the paired wireless devices, one
//    TavrinDevice per occupied slot, enumerated and followed from the receiver's
//    notifications;
//  - a receiver (IReceiver) with its operations and events.
//
// Every input report of the receiver arrives in onRead, at once on the thread that reads
// the receiver: a notification produces a receiver event or asks for a slot's connection
// pass, a report under a slot's device index goes to that slot's device, and every report
// then goes to the request engine.
//
// Connection passes: a notification that a slot's device connected, disconnected, was
// paired or unpaired only records its work for the slot (TavrinConnectionPasses) and, when
// none is waiting, queues a pass on the bus executor; the pass carries out the work
// recorded until it begins (the slot's device made, replaced or removed, its link state
// set). A flood of notifications so costs one pass per slot at a time, and the bus
// executor stays free for everything else. An arrival reported during the enumeration
// window is counted at once, so that the enumeration's count does not wait for passes.
//
// Threads: onRead, onWrite and onTrafficRead on the receiver's delivery threads; the bus's
// continuations and its register-zero restore on the receiver's own lane from the device
// manager (shared with its paired devices' hardware objects), through an executor that
// holds the bus weakly (jobs for a bus that is gone are dropped); the
// receiver operations on their callers' threads. The slot mutex and the arrival mutex are
// leaf locks, never held while a device is called, an event published or a command sent.
//
// Enumeration (enumerate_devices), as a chain of steps on the bus executor:
//
//   enable notifications -> attempt 1 --ok--> done
//                              | mismatch
//                              v
//        enable notifications again -> attempt 2 --ok--> done
//                                          | mismatch
//                                          v
//                                      attempt 3 --(either)--> done
//
// One attempt reads the connection state (the expected count), opens the enumeration
// window, asks the receiver to report every paired device and closes the window when that
// write is answered and the reports are in (a receiver may acknowledge before it reports:
// the arrivals still missing are waited for, up to a bound); it succeeds when the number of
// distinct slots reported equals the expected count. A mismatch is reported to the manager
// as TavrinFakeArrivalMismatch.
//
// A connection report that finds a slot's device with the link the library knows changes
// nothing, whether it answers a request of ours or comes on its own, and whenever it comes
// (unless notices taken in with it told the link gone meanwhile).

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/BleTorvDiscoveryTables.h"
#include "CrossPlatform/vurov/Source/DeviceHardwareLink.h"
#include "CrossPlatform/vurov/Source/IDevice.h"
#include "CrossPlatform/vurov/Source/IDeviceManager.h"
#include "CrossPlatform/vurov/Source/IHardwareBus.h"
#include "CrossPlatform/vurov/Source/IReceiver.h"
#include "CrossPlatform/vurov/Source/ITimer.h"
#include "CrossPlatform/vurov/Source/ReceiverNotification.h"
#include "CrossPlatform/vurov/Source/TavrinConnectionPasses.h"
#include "CrossPlatform/vurov/Source/TimerClock.h"
#include "CrossPlatform/vurov/Source/Vxr10Command.h"

namespace vurov {

class TavrinDevice;
class TavrinReportTap;

class TavrinBus : public IDevice,
                  public IHardwareBus,
                  public IReceiver,
                  public Subscriber<IIReceiver::RegisterZeroOverwritten>,
                  public Subscriber<IIDeviceManager::ActiveChanged>,
                  public Subscriber<IIHardwareDevice::Read>,
                  public Subscriber<IIHardwareDevice::Write>,
                  public Subscriber<IITimer::TimerEvent>,
                  public std::enable_shared_from_this<TavrinBus> {
 public:
  static constexpr uint32_t kDefaultSwid = 0x0B;
  // Product ids of the receivers whose pairing method is BleTorv (0) or the older
  // pairing-register form (2); every other receiver pairs through the register (1).
  static constexpr int32_t kBleTorvReceiverPid = 0xC548;
  static constexpr int32_t kOlderReceiverPids[] = {0xC52F, 0xC534};

  // Builds the bus over the receiver's HID device with `slotCount` pairing slots (1 to 7)
  // and starts following the receiver's reports. The manager then calls initDevice and
  // adds the bus, which enumerates it.
  static std::shared_ptr<TavrinBus> CreateTavrinBus(std::shared_ptr<IDeviceManager> manager,
                                                    std::shared_ptr<IHardwareDevice> hwdev, int32_t slotCount,
                                                    uint32_t swid = kDefaultSwid);
  ~TavrinBus() override;

  static int32_t instanceCount() { return g_instanceCount.load(); }

  // ---- the device object ----
  // Follows the manager's active state, starting from its current one.
  void initDevice(std::shared_ptr<IDeviceManager> manager) override;
  // The receiver went away: its reports are no longer followed and its link is closed.
  void uninitDevice() override;
  // The library became active or inactive; becoming active reads the receiver again.
  void onActiveChanged(bool active) override;
  bool active() const { return m_active.load(); }
  std::string path() override { return m_path; }
  std::shared_ptr<IHardwareDevice> hardware_device() const { return m_hwdev; }
  DeviceRequestEngine& engine() { return m_link->engine(); }

  uint32_t pid() override { return static_cast<uint32_t>(m_pid); }
  uint32_t swid() override { return m_link->engine().swid(); }
  FeatureProtocol feature_protocol() override { return FeatureProtocol::Vxr10; }
  bool set_configured(std::shared_ptr<Feature> feature) override;
  bool configured() override;
  future<std::vector<Byte>> send(const std::vector<Byte>& command, Cached cached,
                                 const std::vector<uint32_t>& echo_positions, MergeFunction merge, int priority,
                                 RequestOptions options) override;
  future<void> sendCommandNoReply(const std::vector<Byte>& command) override;
  bool sendSynchronousCommand(const std::vector<Byte>& command, std::vector<Byte>& response, Cached cached,
                              const std::vector<uint32_t>& echo_positions) override;
  // True for a receiver of the newer family (names come in parts).
  bool is_ble_torv_receiver() { return pairing_method() == kPairingBleTorv; }
  // A slot device's write: at once through the receiver's link, outside the request queue.
  future<void> unsequenced_write(std::vector<Byte> report, bool blocking) override;

  // ---- receiver notification bits ----
  future<void> enable_receiver_notifications();
  void enable_register_zero_monitoring();
  future<void> set_software_present();
  future<void> shutdown_async() override;
  void confirm_configuration() override;
  void onRegisterZeroOverwritten() override;
  void restoreRegisterZero();
  void registerZeroRestored(bool wrote);
  // Sets and clears bits of register 0x00 after the operations on it before this one; true
  // when it wrote the register. The software-present bit among `set` is set only if the
  // software is still present when the operation starts.
  future<bool> registerZeroBitOperation(Byte set, Byte clear);
  void waitForRegisterZeroRestore();
  void onTimerEvent(int32_t timer_id) override;  // the wait before a deferred restore ended
  // The clock of the bus's timers (tests hand in a fake one); set before the first report.
  void set_timer_clock(std::shared_ptr<TimerClock> clock) { m_timerClock = std::move(clock); }

  // ---- reports ----
  void onRead(std::vector<Byte> report, uint32_t value, uint32_t length) override;
  void onWrite(std::vector<Byte> report, ErrorCode result, uint32_t value) override;
  void onTrafficRead(std::vector<Byte> report, ErrorCode result, uint32_t value) override;
  bool want_writes();

  // ---- the bus ----
  std::vector<std::shared_ptr<IHardwareDevice>> devices() override { return internal_devices(); }
  future<void> enumerate_devices() override;
  shared_future<void> enumerating() override;
  void set_enumerating(shared_future<void> enumeration) override;
  bool reports_pieces() override { return false; }
  future<bool> enumerate_devices_attempt();
  virtual std::vector<std::shared_ptr<IHardwareDevice>> internal_devices();
  std::vector<std::shared_ptr<TavrinDevice>> internal_paired_devices();
  void perform_arrival(std::shared_ptr<TavrinBus> bus, int32_t index, int32_t pid, DeviceType device_type,
                       ProtocolType protocol_type, bool connected, bool fake_device_arrival, bool answers_ask = false,
                       bool left_meanwhile = false);
  void perform_removal(std::shared_ptr<TavrinBus> bus, int32_t index);
  // `told`: the change came from the device's own notice, not from an answer to a request
  // of ours for the receiver's links (which the slot device does not count as told).
  void perform_connect(int32_t index, bool told = true);
  void perform_disconnect(int32_t index, bool told = true);

  // ---- the receiver ----
  std::vector<std::shared_ptr<IDevice>> paired_devices() override;
  std::shared_ptr<IDevice> device() override;
  bool get_activity() override;
  uint32_t get_max_pairable_device_count() override { return static_cast<uint32_t>(m_slotCount); }
  uint32_t get_serial_number(uint32_t deviceIndex) override;
  uint32_t pairing_method() override;
  bool is_lock_open() const override { return m_lockOpen.load(); }
  bool open_lock() override;
  bool open_lock_Vantrel2() override;
  bool close_lock() override;
  bool unpair(int32_t deviceIndex) override;
  bool ble_torv_read_discovery_status(BleTorvDiscovery::Status* status) override;
  bool ble_torv_perform_discovery(BleTorvDiscovery::Status status, int32_t number) override;
  bool ble_torv_pair(std::string address, vurov::BleTorvPairing::AuthenticationMethod method, int32_t number) override;
  bool ble_torv_cancel_pairing() override;
  bool ble_torv_unpair(int32_t deviceIndex) override;
  bool enter_dfu(int32_t deviceIndex, char a, char b, char c) override;
  future<DfuControlInfo> read_dfu_control() override;
  future<void> set_dfu_control(bool enable, std::vector<Byte> bytes) override;
  bool start_session(std::vector<Byte> bytes, Byte* answer) override;
  bool set_passwd0(std::vector<Byte> bytes, Byte* answer) override;
  bool mdf_get_info(Byte* a, Byte* b, Byte* c) override;
  bool mdf_disable_features(Byte mask) override;
  bool mdf_enable_features(Byte mask) override;
  future<std::vector<Byte>> read_unique_identifier_async() override;
  bool read_unique_identifier(std::vector<Byte>* identifier) override;
  future<FirmwareInfo> read_fw_info(int32_t entry) override;
  void report_connections_again() override;

  // ---- per-slot queries of the slot devices ----
  future<std::string> get_devname(int32_t slot);
  future<vurov::BleTorvPairing::Info> get_ble_torv_pairing_info(int32_t slot);
  future<PairingInfo> get_pairing_info(int32_t slot);

  // ---- state, for tests and diagnostics ----
  int32_t slot_count() const { return m_slotCount; }
  bool notifications_enabled() const { return m_notificationsEnabled.load(); }
  bool software_present() const { return m_softwarePresent.load(); }
  bool enumeration_window() const { return m_enumerationWindow.load(); }
  int32_t expected_count() const { return m_expectedCount.load(); }
  size_t arrival_count();
  uint64_t connection_passes_run() const { return m_connectionPasses.passesRun(); }
  // Requests for the links sent (the engine's retries of one not counted), and whether one
  // is under way.
  uint64_t links_requests() const { return m_linksRequests.load(); }
  bool links_request_under_way();
  size_t discoveries_pending() const { return m_discoveries.pendingCount(); }
  size_t discoveries_completed() const { return m_discoveries.completedCount(); }

 protected:
  using Producer<IIDevice::AttributeChange>::on_subscribe;
  using Producer<IIDevice::AttributeChange>::on_unsubscribe;
  using Producer<IIDevice::Report>::on_subscribe;
  using Producer<IIDevice::WriteReport>::on_subscribe;
  using Producer<IIDevice::CommandMonitor>::on_subscribe;
  using Producer<IIDevice::Connect>::on_subscribe;
  using Producer<IIDevice::ConfigChange>::on_subscribe;
  using Producer<IIDevice::Report>::on_unsubscribe;
  using Producer<IIDevice::WriteReport>::on_unsubscribe;
  using Producer<IIDevice::CommandMonitor>::on_unsubscribe;
  using Producer<IIDevice::Connect>::on_unsubscribe;
  using Producer<IIDevice::ConfigChange>::on_unsubscribe;
  using Producer<IIReceiver::BleTorvDiscovery>::on_subscribe;
  using Producer<IIReceiver::BleTorvPairing>::on_subscribe;
  using Producer<IIReceiver::DfuControlTimeout>::on_subscribe;
  using Producer<IIReceiver::LockingChange>::on_subscribe;
  using Producer<IIReceiver::RegisterZeroOverwritten>::on_subscribe;
  using Producer<IIReceiver::BleTorvDiscovery>::on_unsubscribe;
  using Producer<IIReceiver::BleTorvPairing>::on_unsubscribe;
  using Producer<IIReceiver::DfuControlTimeout>::on_unsubscribe;
  using Producer<IIReceiver::LockingChange>::on_unsubscribe;
  using Producer<IIReceiver::RegisterZeroOverwritten>::on_unsubscribe;

  TavrinBus(std::shared_ptr<IDeviceManager> manager, std::shared_ptr<IHardwareDevice> hwdev, int32_t slotCount);

  void on_subscribe(IIHardwareBus::PlugUnplug* subscriber) override;
  void on_unsubscribe(IIHardwareBus::PlugUnplug* subscriber) override;

 private:
  // The bus executor (the manager's job queue) and the immediate one, both bound weakly.
  safe_executor busExecutor();
  safe_executor immediateBusExecutor();
  std::shared_ptr<TavrinBus> self() { return shared_from_this(); }
  std::shared_ptr<TavrinDevice> slotDevice(int32_t index);
  void setSlot(int32_t index, std::shared_ptr<TavrinDevice> device);
  void handleNotification(const receiver::Notification& notification);
  void handleDiscoveryPart(const receiver::DiscoveryPart& part);
  void routeToSlot(unsigned slot, const std::vector<Byte>& report, uint32_t value, uint32_t length);
  void publishPlug(std::shared_ptr<IHardwareDevice> device);
  // A notification's work for a slot: recorded, and a pass queued unless one waits.
  void recordArrival(int32_t index, const TavrinConnectionPasses::Arrival& arrival);
  void recordRemoval(int32_t index);
  void queueConnectionPass(int32_t index);
  void runConnectionPass(int32_t index);
  void publishUnplug(std::shared_ptr<IHardwareDevice> device);
  void reportMismatch();
  // The request of report_connections_again ended: the one asked for meanwhile follows.
  void connectionsReportedAgain();
  // The answers to a request for the links that wait are carried out, each slot's once.
  void releaseAnswers();
  // An answer was held: released at once when every slot has answered with a link that is
  // no loss (nothing more is to come), else within the bound.
  void answerHeld();
  bool answersComplete();
  // The timer of `id` on the bus's clock, made at its first use.
  std::shared_ptr<ITimer> busTimer(int32_t id);
  // Fulfils the enumeration's wait for its arrivals behind the connection passes queued.
  void fulfilBehindPasses(std::shared_ptr<promise<void>> awaited);
  // Ready once the connection passes queued now have run.
  future<void> behindPasses();
  // The enumeration's arrivals reached the count, or their wait ran out.
  void enumerationAnswersIn();

  static inline std::atomic<int32_t> g_instanceCount{0};

  // The receiver's own device object.
  std::weak_ptr<IDeviceManager> m_manager;
  std::shared_ptr<IHardwareDevice> m_hwdev;
  std::shared_ptr<TavrinReportTap> m_tap;  // the HID device as the engine sees it
  std::shared_ptr<DeviceHardwareLink> m_link;
  executor m_jobQueue;
  std::string m_path;
  int32_t m_pid;
  std::atomic<bool> m_active{false};
  std::atomic<bool> m_removed{false};
  std::mutex m_configuredMutex;
  std::vector<std::shared_ptr<Feature>> m_configuredFeatures;

  // Slots.
  std::mutex m_slotMutex;
  std::vector<std::shared_ptr<TavrinDevice>> m_slots;

  // Notification bits and enumeration.
  std::atomic<bool> m_notificationsEnabled{false};
  std::atomic<bool> m_enumerationWindow{false};
  // Open from a request of report_connections_again until every slot has answered and
  // the request has ended, or a while after its end (a receiver may acknowledge the
  // request before it reports, or report after the request timed out): the links reported
  // meanwhile answer it. They are held and carried out together, each slot's once, when
  // every slot has answered, or within a bound of the first one held, so that no change
  // hides for longer. No link change an answer brings counts as told by the device.
  // Written under m_reportAgainMutex.
  std::atomic<bool> m_askWindow{false};
  std::mutex m_timersMutex;  // leaf lock: the timers below, made at their first use
  std::map<int32_t, std::shared_ptr<ITimer>> m_busTimers;
  // report_connections_again: whether its request is under way, and whether another was
  // asked for meanwhile. Leaf lock.
  std::mutex m_reportAgainMutex;
  bool m_reportAgainRunning = false;
  bool m_reportAgainWanted = false;
  bool m_askAnswered = false;  // every slot answered the latest request
  std::atomic<uint64_t> m_linksRequests{0};
  std::atomic<bool> m_softwarePresent{false};
  // The library's shutdown reached the bus: no links request is sent any more (one under
  // way then was cancelled with what waited behind it).
  std::atomic<bool> m_shutDown{false};
  std::atomic<bool> m_registerZeroMonitoring{false};
  // The restore of register 0x00, on the bus executor only. At most one runs at a time; an
  // acknowledgement seen while one runs is served after it: at once when the restore wrote,
  // else (it may answer the restore's own read) after a wait that doubles while such
  // acknowledgements go on, up to 10 s, and holds until a restore finds the bits lost again.
  // A receiver that acknowledges every read so costs a bounded request rate, and no
  // acknowledgement is left unserved.
  enum class RegisterZeroRestore { Idle, Running, RunningAckSeen, Waiting };
  RegisterZeroRestore m_registerZeroRestore = RegisterZeroRestore::Idle;
  int32_t m_registerZeroWaitMs = 0;  // the wait before the next deferred restore; 0 while calm
  // An acknowledgement right behind the answer to a restore's read of register 0x00, no report
  // between them, is taken as sent for that read: when a restore that wrote nothing had ended before
  // it was served, it is served as one seen while that restore ran. The order of the
  // receiver's reports decides, not which thread came first. Reports are counted on the
  // read path; the rest on the bus executor.
  std::atomic<uint64_t> m_reportCount{0};
  uint64_t m_registerZeroAnswerAt = 0;  // read path only
  std::atomic<bool> m_acknowledgementTrailsRead{false};
  std::atomic<bool> m_restoreRunning{false};  // only a running restore's read answers count
  bool m_lastRestoreFoundTheBits = false;
  std::shared_ptr<TimerClock> m_timerClock = TimerClock::steady();
  std::shared_ptr<ITimer> m_registerZeroTimer;  // made at its first wait
  // The end of the latest bit operation on register 0x00. Each reads the register and writes
  // it back changed: one starts only when the one before has ended, so that its read finds
  // what that one wrote, and two never write the same bits or lose each other's.
  std::mutex m_registerZeroMutex;
  shared_future<void> m_registerZeroLast;
  std::atomic<int32_t> m_expectedCount{0};
  std::mutex m_arrivalMutex;
  std::map<int32_t, int32_t> m_arrivals;
  // While an attempt waits for arrivals that follow the receiver's acknowledgement: kept
  // when the count is reached or the wait runs out. Under the arrival mutex.
  std::shared_ptr<promise<void>> m_arrivalsAwaited;
  const int32_t m_slotCount;
  TavrinConnectionPasses m_connectionPasses{m_slotCount};
  std::mutex m_enumeratingMutex;
  shared_future<void> m_enumerating;

  // Receiver state from notifications.
  std::atomic<bool> m_lockOpen{false};
  BleTorvDiscoveryTables m_discoveries;  // used from onRead only
};

// True when both devices have the same product id.
bool pairedDevicePredicate(const std::shared_ptr<TavrinDevice>& a, const std::shared_ptr<TavrinDevice>& b);

}  // namespace vurov
