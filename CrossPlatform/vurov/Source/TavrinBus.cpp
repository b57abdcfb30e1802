#include "CrossPlatform/vurov/Source/TavrinBus.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/TavrinDevice.h"
#include "CrossPlatform/vurov/Source/TavrinReportTap.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"

namespace vurov {
namespace {

constexpr const char* kTag = "TavrinBus";

// Register 0x00, its second value byte: the wireless-notification and software-present bits.
constexpr Byte kNotificationBits = vxr10::kWirelessNotificationBit;
constexpr Byte kSoftwarePresentBits = vxr10::kSoftwarePresentBit;

// The serial-number page of register 0xB5 for device index 1 is 0x30.
constexpr Byte kSerialPageBase = 0x2F;
constexpr uint32_t kSerialIndexLimit = 6;

}  // namespace

bool pairedDevicePredicate(const std::shared_ptr<TavrinDevice>& a, const std::shared_ptr<TavrinDevice>& b) {
  return a->pid() == b->pid();
}

// ======================================================================================
// Object and lifecycle

std::shared_ptr<TavrinBus> TavrinBus::CreateTavrinBus(std::shared_ptr<IDeviceManager> manager,
                                                      std::shared_ptr<IHardwareDevice> hwdev, int32_t slotCount,
                                                      uint32_t swid) {
  std::shared_ptr<TavrinBus> bus(new TavrinBus(manager, std::move(hwdev), slotCount));
  std::weak_ptr<TavrinBus> weak = bus;
  bus->m_tap = std::make_shared<TavrinReportTap>(bus->m_hwdev, [weak] {
    if (auto b = weak.lock()) b->want_writes();
  });
  bus->m_link = DeviceHardwareLink::create(manager, bus->m_jobQueue, bus->m_tap, swid);
  bus->m_link->engine().set_feature_protocol(FeatureProtocol::Vxr10);
  bus->Subscriber<IIHardwareDevice::Read>::subscribe(bus->m_hwdev, bus->immediateBusExecutor());
  return bus;
}

TavrinBus::TavrinBus(std::shared_ptr<IDeviceManager> manager, std::shared_ptr<IHardwareDevice> hwdev,
                     int32_t slotCount)
    : m_manager(manager),
      m_hwdev(std::move(hwdev)),
      m_jobQueue(manager->device_lane()),
      m_path(m_hwdev->path()),
      m_pid(m_hwdev->pid()),
      m_slots(static_cast<size_t>(std::clamp(slotCount, 1, 15))),
      m_slotCount(static_cast<int32_t>(m_slots.size())) {
  share_internal_job_queue(m_jobQueue);
  const int32_t count = ++g_instanceCount;
  VUROV_TRACE(kTag, runtime_log::kDebug, "TavrinBus::TavrinBus(this = %p). Number of instances now: %d",
              static_cast<void*>(this), count);
}

TavrinBus::~TavrinBus() {
  const int32_t count = --g_instanceCount;
  VUROV_TRACE(kTag, runtime_log::kDebug, "TavrinBus::~TavrinBus(this = %p). Number of instances now: %d",
              static_cast<void*>(this), count);
}

safe_executor TavrinBus::busExecutor() { return weak_executor(m_jobQueue, std::weak_ptr<void>(weak_from_this())); }

safe_executor TavrinBus::immediateBusExecutor() {
  return weak_executor(immediate(), std::weak_ptr<void>(weak_from_this()));
}

void TavrinBus::initDevice(std::shared_ptr<IDeviceManager> manager) {
  m_manager = manager;
  Subscriber<IIDeviceManager::ActiveChanged>::subscribe(manager, busExecutor());
  const bool active = manager->is_active();
  m_active = active;
  m_link->engine().set_active(active);
}

void TavrinBus::uninitDevice() {
  m_removed = true;
  if (auto manager = m_manager.lock()) Subscriber<IIDeviceManager::ActiveChanged>::unsubscribe(manager);
  Subscriber<IIHardwareDevice::Read>::unsubscribe(m_hwdev);
  Subscriber<IIHardwareDevice::Write>::unsubscribe(m_hwdev);
  std::map<int32_t, std::shared_ptr<ITimer>> timers;
  {
    std::lock_guard lock(m_timersMutex);
    timers = m_busTimers;
  }
  for (auto& [id, timer] : timers) timer->stop();  // no wait of the receiver's outlives it
  m_link->uninit();
}

bool TavrinBus::set_configured(std::shared_ptr<Feature> feature) {
  std::lock_guard lock(m_configuredMutex);
  m_configuredFeatures.push_back(std::move(feature));
  return true;
}

bool TavrinBus::configured() {
  std::lock_guard lock(m_configuredMutex);
  return !m_configuredFeatures.empty();
}

future<std::vector<Byte>> TavrinBus::send(const std::vector<Byte>& command, Cached cached,
                                          const std::vector<uint32_t>& echo_positions, MergeFunction merge,
                                          int priority, RequestOptions options) {
  return m_link->engine().send(command, cached, echo_positions, std::move(merge), priority, options);
}

future<void> TavrinBus::sendCommandNoReply(const std::vector<Byte>& command) {
  return m_link->engine().sendCommandNoReply(command);
}

bool TavrinBus::sendSynchronousCommand(const std::vector<Byte>& command, std::vector<Byte>& response, Cached cached,
                                       const std::vector<uint32_t>& echo_positions) {
  return m_link->engine().sendSynchronousCommand(command, response, cached, echo_positions);
}

future<void> TavrinBus::unsequenced_write(std::vector<Byte> report, bool blocking) {
  return m_link->write_report(report, blocking);
}

// ======================================================================================
// Register 0x00: notifications and the software-present bit

future<bool> TavrinBus::registerZeroBitOperation(Byte set, Byte clear) {
  auto operation = [bus = self(), set, clear] {
    // The software-present bit is set only while the software is still present when the
    // operation reaches the register. A clearing queued before has ended by then: it wins
    // over a setting or a restore that chose the bit before the shutdown and came due after it.
    const Byte setNow =
        bus->m_softwarePresent.load() ? set : static_cast<Byte>(set & ~kSoftwarePresentBits);
    if (setNow == 0 && clear == 0) return make_ready_future(false);
    return Vxr10Command::short_register_bit_operation_wrote_async(bus, vxr10::Register::Notifications, 0x00, setNow,
                                                                  0x00, 0x00, clear, 0x00);
  };
  std::lock_guard lock(m_registerZeroMutex);
  future<bool> started;
  if (m_registerZeroLast.valid()) {
    shared_future<void> before = m_registerZeroLast;
    started = before.on(immediate()).then(
        [operation](future<void> ended) {
          ended.ignore();
          return operation();
        },
        "TavrinBus register 0x00 after the operation before");
  } else {
    started = operation();
  }
  shared_future<bool> result = started.share();
  shared_future<bool> ending = result;
  m_registerZeroLast = ending.on(immediate())
                           .then([](future<bool> ended) { ended.ignore(); }, "TavrinBus register 0x00 operation ended")
                           .share();
  m_registerZeroLast.ignore();  // waited for only by a later operation, if one comes
  return result.on(immediate()).then([](future<bool> done) { return done.get(); }, "TavrinBus register 0x00 result");
}

future<void> TavrinBus::enable_receiver_notifications() {
  if (m_notificationsEnabled.load()) return make_ready_future();
  enable_register_zero_monitoring();
  VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinBus::enable_receiver_notifications enter");
  auto command = registerZeroBitOperation(kNotificationBits, 0x00);
  command.on(busExecutor());
  std::weak_ptr<TavrinBus> weak = weak_from_this();
  return command.then(
      [weak](future<bool>& f) {
        f.get();
        VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinBus::enable_receiver_notifications exit (true, success)");
        if (auto bus = weak.lock()) bus->m_notificationsEnabled = true;
      },
      "enable_receiver_notifications");
}

void TavrinBus::enable_register_zero_monitoring() {
  if (m_registerZeroMonitoring.exchange(true)) return;
  std::shared_ptr<IReceiver> receiver = self();
  Subscriber<IIReceiver::RegisterZeroOverwritten>::subscribe(
      std::static_pointer_cast<Producer<IIReceiver::RegisterZeroOverwritten>>(receiver), busExecutor());
}

future<void> TavrinBus::set_software_present() {
  // Devices of several slots may ask at once: the first one sets the bit.
  if (m_softwarePresent.exchange(true)) return make_ready_future();
  enable_register_zero_monitoring();
  auto setting = registerZeroBitOperation(kSoftwarePresentBits, 0x00);
  setting.on(immediate());
  return setting.then([](future<bool> set) { set.get(); }, "TavrinBus::set_software_present");
}

future<void> TavrinBus::shutdown_async() {
  // A request for the links that a silent receiver leaves unanswered ends first, with what
  // waits behind it, even on its only try: the clearing below, and the program's end, do not
  // wait for it. Any other request of the receiver is answered and goes on. Once only: each
  // paired device's shutdown comes here as well, and the clearing a first one queued is not
  // to be cancelled.
  if (!m_shutDown.exchange(true) && links_request_under_way())
    engine().cancel_outstanding(DeviceRequestEngine::UnderWay::Ends);
  if (!m_softwarePresent.exchange(false)) return make_ready_future();
  // Behind the setting of the bit: its read finds the bit written.
  auto clearing = registerZeroBitOperation(0x00, kSoftwarePresentBits);
  clearing.on(immediate());
  return clearing.then([](future<bool> cleared) { cleared.get(); }, "TavrinBus::shutdown_async");
}

void TavrinBus::confirm_configuration() {
  // The receiver's own connection is not followed: after a wake there is nothing to redo.
  VUROV_TRACE("Device", runtime_log::kInfo, "Device::confirm_configuration(pid = 0x%x) begin...", pid());
  VUROV_TRACE("Device", runtime_log::kInfo, "Device::confirm_configuration(pid = 0x%x) ...end", pid());
}

void TavrinBus::onRegisterZeroOverwritten() {
  switch (m_registerZeroRestore) {
    case RegisterZeroRestore::Idle:
      if (m_acknowledgementTrailsRead.exchange(false) && m_lastRestoreFoundTheBits) {
        // Sent with the answers of the restore that has just ended.
        m_registerZeroRestore = RegisterZeroRestore::RunningAckSeen;
        registerZeroRestored(false);
        return;
      }
      if (m_registerZeroWaitMs == 0)
        restoreRegisterZero();
      else
        waitForRegisterZeroRestore();  // acknowledgements came with reads lately: served after the wait
      return;
    case RegisterZeroRestore::Running:
    case RegisterZeroRestore::RunningAckSeen:
      m_registerZeroRestore = RegisterZeroRestore::RunningAckSeen;
      return;
    case RegisterZeroRestore::Waiting:
      return;  // the restore that waits serves this acknowledgement too
  }
}

void TavrinBus::restoreRegisterZero() {
  Byte mask = kNotificationBits;
  if (m_softwarePresent.load()) {
    mask = kNotificationBits | kSoftwarePresentBits;
    VUROV_TRACE(kTag, runtime_log::kInfo,
                "TavrinBus::onRegisterZeroOverwritten() restoring software present and wireless notifications bits");
  } else {
    VUROV_TRACE(kTag, runtime_log::kInfo,
                "TavrinBus::onRegisterZeroOverwritten() no devices configured, so restoring only wireless "
                "notifications bit");
  }
  m_registerZeroRestore = RegisterZeroRestore::Running;
  m_restoreRunning = true;
  auto restore = registerZeroBitOperation(mask, 0x00);
  restore.on(busExecutor());
  std::weak_ptr<TavrinBus> weak = weak_from_this();
  restore
      .then(
          [weak](future<bool>& f) {
            bool wrote = false;
            try {
              wrote = f.get();
            } catch (...) {
              // A failed restore ends like one that found the bits: the next foreign
              // acknowledgement starts another.
            }
            auto bus = weak.lock();
            if (!bus) return;
            // Ended behind the reports already delivered, so that an acknowledgement the
            // receiver sent with the restore's answers counts as seen while it ran.
            bus->busExecutor().run_job(job([weak, wrote] {
              if (auto b = weak.lock()) b->registerZeroRestored(wrote);
            }, job::invoker::create(), "TavrinBus::registerZeroRestored"));
          },
          "TavrinBus::onRegisterZeroOverwritten")
      .ignore();
}

namespace {
constexpr int32_t kRegisterZeroTimer = 0;
constexpr int32_t kFirstRegisterZeroWaitMs = 100;
constexpr int32_t kLongestRegisterZeroWaitMs = 10000;
// The answers to a request for the links: taken as answers until this long after the
// request ended (a receiver may acknowledge first and report after, or report after the
// request timed out), and none held longer than the bound.
constexpr int32_t kAnswerPeriodTimer = 1;
constexpr int32_t kAnswerPeriodMs = 5000;
constexpr int32_t kAnswerBoundTimer = 2;
constexpr int32_t kAnswerBoundMs = 2000;
// The arrivals an enumeration asked for, when the receiver acknowledged before it reported
// them all: waited for this long at most.
constexpr int32_t kEnumerationAnswersTimer = 3;
constexpr int32_t kEnumerationAnswersMs = 1000;
}  // namespace

std::shared_ptr<ITimer> TavrinBus::busTimer(int32_t id) {
  std::lock_guard lock(m_timersMutex);
  auto& timer = m_busTimers[id];
  if (!timer) {
    timer = ITimer::create(id, m_timerClock);
    Subscriber<IITimer::TimerEvent>::subscribe(timer, busExecutor());
  }
  return timer;
}

void TavrinBus::registerZeroRestored(bool wrote) {
  const bool ackSeen = m_registerZeroRestore == RegisterZeroRestore::RunningAckSeen;
  m_registerZeroRestore = RegisterZeroRestore::Idle;
  m_restoreRunning = false;
  m_lastRestoreFoundTheBits = !wrote;
  if (wrote) {
    // The bits had been lost: acknowledgements are served at once again. One seen while the
    // restore ran may be of its own write or of another program's: one more restore checks.
    m_registerZeroWaitMs = 0;
    if (ackSeen) restoreRegisterZero();
    return;
  }
  if (!ackSeen) return;
  // The bits were in place and an acknowledgement came while the restore read them: another
  // program's write, or one the receiver sent for the read itself. It is served after a
  // wait, which doubles for as long as restores keep meeting such acknowledgements.
  m_registerZeroWaitMs = m_registerZeroWaitMs == 0 ? kFirstRegisterZeroWaitMs
                                                   : std::min(m_registerZeroWaitMs * 2, kLongestRegisterZeroWaitMs);
  VUROV_TRACE(kTag, runtime_log::kDebug,
              "TavrinBus::onRegisterZeroOverwritten() register 0 unchanged while acknowledged, next restore in %d ms",
              m_registerZeroWaitMs);
  waitForRegisterZeroRestore();
}

void TavrinBus::waitForRegisterZeroRestore() {
  if (!m_registerZeroTimer) {
    m_registerZeroTimer = ITimer::create(kRegisterZeroTimer, m_timerClock);
    Subscriber<IITimer::TimerEvent>::subscribe(m_registerZeroTimer, busExecutor());
  }
  m_registerZeroRestore = RegisterZeroRestore::Waiting;
  m_registerZeroTimer->start(m_registerZeroWaitMs);
}

void TavrinBus::onTimerEvent(int32_t timer_id) {
  switch (timer_id) {
    case kRegisterZeroTimer:
      if (m_registerZeroRestore == RegisterZeroRestore::Waiting) restoreRegisterZero();
      return;
    case kAnswerPeriodTimer: {
      {
        std::lock_guard lock(m_reportAgainMutex);
        if (m_reportAgainRunning) return;  // a request under way keeps the period open
        m_askWindow = false;
      }
      releaseAnswers();
      return;
    }
    case kAnswerBoundTimer:
      VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinBus: answers to the request for the links held to their bound");
      releaseAnswers();
      return;
    case kEnumerationAnswersTimer:
      enumerationAnswersIn();
      return;
    default:
      return;
  }
}

void TavrinBus::on_subscribe(IIHardwareBus::PlugUnplug*) {
  VUROV_TRACE(kTag, runtime_log::kDebug, "PlugUnplug, this=%p", static_cast<void*>(this));
  if (m_active.load()) {
    enable_receiver_notifications().ignore();
  } else {
    VUROV_TRACE(kTag, runtime_log::kDebug, "-- device is inactive, not enabling receiver_notifications yet");
  }
}

void TavrinBus::on_unsubscribe(IIHardwareBus::PlugUnplug*) {
  VUROV_TRACE(kTag, runtime_log::kDebug, "PlugUnplug, this=%p", static_cast<void*>(this));
}

void TavrinBus::onActiveChanged(bool active) {
  VUROV_TRACE(kTag, runtime_log::kDebug, "TavrinBus::onActiveChanged(active = %d)", active ? 1 : 0);
  const bool wasActive = m_active.exchange(active);
  m_link->engine().set_active(active);
  if (wasActive || !active) return;
  VUROV_TRACE(kTag, runtime_log::kDebug, "  -- session has become active. Enumerating receiver again.");
  std::vector<std::shared_ptr<TavrinDevice>> saved;
  {
    std::lock_guard lock(m_slotMutex);
    saved = m_slots;
  }
  auto before = internal_paired_devices();
  for (int32_t i = 0; i < m_slotCount; ++i) setSlot(i, nullptr);
  auto enumeration = enumerate_devices();
  enumeration.on(busExecutor());
  std::weak_ptr<TavrinBus> weak = weak_from_this();
  enumeration.then(
      [weak, saved, before](future<void>& f) {
        f.get();
        auto bus = weak.lock();
        if (!bus) return;
        auto after = bus->internal_paired_devices();
        VUROV_TRACE(kTag, runtime_log::kDebug,
                    "  -- before session active: %d devices paired. After session active: %d devices paired.",
                    static_cast<int>(before.size()), static_cast<int>(after.size()));
        if (std::equal(before.begin(), before.end(), after.begin(), after.end(), pairedDevicePredicate)) {
          VUROV_TRACE(kTag, runtime_log::kDebug, "  -- No devices have changed before session became active.");
          std::lock_guard lock(bus->m_slotMutex);
          bus->m_slots = saved;
          return;
        }
        VUROV_TRACE(kTag, runtime_log::kDebug,
                    "  -- When session became active, we had no devices enumerated on the receiver,");
        VUROV_TRACE(kTag, runtime_log::kDebug,
                    "  -- or the number/order of devices has changed (user in other session invoked pairing "
                    "utility).");
        VUROV_TRACE(kTag, runtime_log::kDebug, "  -- We have to produce onPlug() events for all devices now.");
        for (const auto& device : before) bus->publishUnplug(device);
        for (const auto& device : after) bus->publishPlug(device);
      },
      "TavrinBus::onActiveChanged")
      .ignore();
}

bool TavrinBus::want_writes() {
  Subscriber<IIHardwareDevice::Write>::subscribe(m_hwdev, immediateBusExecutor());
  return true;
}

// ======================================================================================
// Reports

void TavrinBus::onRead(std::vector<Byte> report, uint32_t value, uint32_t length) {
  const uint64_t at = ++m_reportCount;
  if (report.size() > vxr10::kRegister && report[vxr10::kDeviceIndex] == vxr10::kReceiverIndex &&
      report[vxr10::kRegister] == vxr10::Register::Notifications) {
    if (report[vxr10::kSubId] == vxr10::SubId::ReadShort && m_restoreRunning.load()) m_registerZeroAnswerAt = at;
    if (report[vxr10::kSubId] == vxr10::SubId::WriteShort)
      m_acknowledgementTrailsRead = m_registerZeroAnswerAt != 0 && at == m_registerZeroAnswerAt + 1;
  }
  if (report.size() >= receiver::kMinimumReport) {
    try {
      handleNotification(receiver::parse_notification(report, static_cast<unsigned>(m_slotCount)));
    } catch (const std::exception& error) {
      // One notification's handling ends; the report still goes on.
      VUROV_TRACE(kTag, runtime_log::kWarning, "TavrinBus::onRead() notification dropped: %s", error.what());
    }
    if (auto slot = receiver::routing_slot(report, static_cast<unsigned>(m_slotCount)))
      routeToSlot(*slot, report, value, length);
  }
  if (!m_removed.load()) m_tap->deliverRead(std::move(report), value, length);
}

void TavrinBus::routeToSlot(unsigned slot, const std::vector<Byte>& report, uint32_t value, uint32_t length) {
  auto device = slotDevice(static_cast<int32_t>(slot));
  if (!device) return;
  device->processRead(report, value, length);
  if (device->connected()) return;
  if (report[vxr10::kSubId] == vxr10::SubId::ErrorReply) {
    VUROV_TRACE(kTag, runtime_log::kInfo,
                "Got error response from unconnected device... maybe some other SW tried to talk to it and failed");
    return;
  }
  VUROV_TRACE(kTag, runtime_log::kWarning,
              "TavrinBus::onRead() device index: %d pid: 0x%x was in disconnected state but is sending reports. "
              "Firing connected event.",
              report[vxr10::kDeviceIndex], static_cast<unsigned>(device->pid()));
  perform_connect(static_cast<int32_t>(slot));
}

void TavrinBus::handleNotification(const receiver::Notification& notification) {
  std::visit(
      [this](const auto& n) {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, receiver::NotANotification>) {
          if (n.reason && *n.reason) VUROV_TRACE(kTag, runtime_log::kWarning, "TavrinBus::onRead() dropped: %s", n.reason);
        } else if constexpr (std::is_same_v<T, receiver::DeviceConnection>) {
          VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinBus::onRead() connect(index = %d, pid=0x%04x, connected=%d)",
                      n.slot, n.productId, n.connected ? 1 : 0);
          recordArrival(static_cast<int32_t>(n.slot),
                        {n.productId, static_cast<DeviceType>(n.deviceType), static_cast<ProtocolType>(n.protocolType),
                         n.connected, m_enumerationWindow.load(), m_askWindow.load()});
        } else if constexpr (std::is_same_v<T, receiver::DeviceUnpaired>) {
          VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinBus::onRead() disconnect(index = %d)", n.slot);
          recordRemoval(static_cast<int32_t>(n.slot));
        } else if constexpr (std::is_same_v<T, receiver::LockingChange>) {
          m_lockOpen.exchange(n.open());
          std::shared_ptr<IDevice> device = self();
          const auto state = static_cast<IIReceiver::LockingChange::State>(n.state);
          const auto error = static_cast<IIReceiver::LockingChange::ErrorType>(n.error);
          Producer<IIReceiver::LockingChange>::produce(
              [device, state, error](IIReceiver::LockingChange* s) { s->onLockingChange(device, state, error); },
              "IReceiver::LockingChange::onLockingChange");
        } else if constexpr (std::is_same_v<T, receiver::PassKeyDisplay>) {
          std::shared_ptr<IDevice> device = self();
          Producer<IIReceiver::BleTorvPairing>::produce(
              [device, n](IIReceiver::BleTorvPairing* s) { s->onPassKeyDisplay(device, n.address, n.passKey); },
              "IIReceiver::BleTorvPairing::onPassKeyDisplay");
        } else if constexpr (std::is_same_v<T, receiver::PassKeyEntry>) {
          std::shared_ptr<IDevice> device = self();
          const auto code = static_cast<IIReceiver::BleTorvPairing::PassKeyCode>(n.code);
          Producer<IIReceiver::BleTorvPairing>::produce(
              [device, address = n.address, code](IIReceiver::BleTorvPairing* s) {
                s->onPassKeyEntry(device, address, code);
              },
              "IIReceiver::BleTorvPairing::onPassKeyEntry");
        } else if constexpr (std::is_same_v<T, receiver::DiscoveryPart>) {
          handleDiscoveryPart(n);
        } else if constexpr (std::is_same_v<T, receiver::DiscoveryStatus>) {
          m_discoveries.clear();
          std::shared_ptr<IDevice> device = self();
          const auto state = static_cast<IIReceiver::BleTorvDiscovery::State>(n.state);
          const auto error = static_cast<IIReceiver::BleTorvDiscovery::ErrorType>(n.error);
          Producer<IIReceiver::BleTorvDiscovery>::produce(
              [device, state, error](IIReceiver::BleTorvDiscovery* s) {
                s->onDiscoveryStatusChange(device, state, error);
              },
              "IReceiver::BleTorvDiscovery::onDiscoveryStatusChange");
        } else if constexpr (std::is_same_v<T, receiver::PairingStatus>) {
          std::shared_ptr<IDevice> device = self();
          const auto state = static_cast<IIReceiver::BleTorvPairing::State>(n.state);
          const auto error = static_cast<IIReceiver::BleTorvPairing::ErrorType>(n.error);
          Producer<IIReceiver::BleTorvPairing>::produce(
              [device, address = n.address, index = static_cast<int32_t>(n.deviceIndex), state,
               error](IIReceiver::BleTorvPairing* s) { s->onPairingStatusChange(device, address, index, state, error); },
              "IIReceiver::BleTorvPairing::onPairingStatusChange");
          if (!n.paired()) return;
          // The new device's slot comes from the report: only 1 to N may touch the slot table.
          if (n.deviceIndex < 1 || n.deviceIndex > m_slotCount) {
            VUROV_TRACE(kTag, runtime_log::kWarning,
                        "TavrinBus::onRead() pairing status for %s names device index %d outside the slots",
                        n.address.c_str(), n.deviceIndex);
            return;
          }
          auto record = m_discoveries.takePaired(n.address);
          if (!record) {
            VUROV_TRACE(kTag, runtime_log::kError,
                        "TavrinBus::onRead() cannot send device arrival for paired device %s. Discovery info is "
                        "missing",
                        n.address.c_str());
            return;
          }
          recordArrival(n.deviceIndex - 1, {record->productId, static_cast<DeviceType>(record->deviceType),
                                            static_cast<ProtocolType>(record->protocolType), false,
                                            m_enumerationWindow.load()});
        } else if constexpr (std::is_same_v<T, receiver::DfuControlTimeout>) {
          std::shared_ptr<IDevice> device = self();
          Producer<IIReceiver::DfuControlTimeout>::produce(
              [device](IIReceiver::DfuControlTimeout* s) { s->onDfuControlTimeout(device); },
              "IIReceiver::DfuControlTimeout::onDfuControlTimeout");
        } else if constexpr (std::is_same_v<T, receiver::RegisterZeroWritten>) {
          VUROV_TRACE(kTag, runtime_log::kInfo,
                      "TavrinBus::onRead() detected write to receiver register 0, other software might have cleared "
                      "software present and wireless notification bits");
          Producer<IIReceiver::RegisterZeroOverwritten>::produce(
              [](IIReceiver::RegisterZeroOverwritten* s) { s->onRegisterZeroOverwritten(); },
              "IReceiver::RegisterZeroOverwritten::onRegisterZeroOverwritten");
        }
      },
      notification);
}

void TavrinBus::handleDiscoveryPart(const receiver::DiscoveryPart& part) {
  auto completed = m_discoveries.take(part);
  if (!completed) return;
  auto bus = weak_from_this().lock();
  if (!bus) return;  // the record stays in the table by address
  std::shared_ptr<IDevice> device = bus;
  const BleTorvDeviceDiscovery r = completed->record;
  if (completed->advertise) {
    Producer<IIReceiver::BleTorvDiscovery>::produce(
        [device, r](IIReceiver::BleTorvDiscovery* s) {
          s->onDiscoveryDeviceAdvertise(device, static_cast<ProtocolType>(r.protocolType),
                                        static_cast<DeviceType>(r.deviceType), r.productId, r.address, r.valueA,
                                        r.valueB, static_cast<vurov::BleTorvPairing::AuthenticationMethod>(r.authenticationMethod),
                                        r.name);
        },
        "IIReceiver::BleTorvDiscovery::onDiscoveryDeviceAdvertise");
  } else {
    Producer<IIReceiver::BleTorvDiscovery>::produce(
        [device, r](IIReceiver::BleTorvDiscovery* s) {
          s->onDiscoveryDeviceRecovery(device, static_cast<ProtocolType>(r.protocolType), r.productId, r.address,
                                       r.valueA, r.recoveryWord, r.name);
        },
        "IIReceiver::BleTorvDiscovery::onDiscoveryDeviceRecovery");
  }
}

void TavrinBus::onWrite(std::vector<Byte> report, ErrorCode result, uint32_t value) {
  if (auto slot = receiver::forwarding_slot(report, static_cast<unsigned>(m_slotCount))) {
    if (auto device = slotDevice(static_cast<int32_t>(*slot))) device->processWrite(report, result, value);
  }
  m_tap->deliverWrite(std::move(report), result, value);
}

void TavrinBus::onTrafficRead(std::vector<Byte> report, ErrorCode result, uint32_t value) {
  if (auto slot = receiver::forwarding_slot(report, static_cast<unsigned>(m_slotCount))) {
    if (auto device = slotDevice(static_cast<int32_t>(*slot))) device->processTrafficRead(report, result, value);
  }
  m_tap->deliverTrafficRead(std::move(report), result, value);
}

// ======================================================================================
// Slots, enumeration, arrival and removal

std::shared_ptr<TavrinDevice> TavrinBus::slotDevice(int32_t index) {
  if (index < 0 || index >= m_slotCount) return nullptr;
  std::lock_guard lock(m_slotMutex);
  return m_slots[static_cast<size_t>(index)];
}

void TavrinBus::setSlot(int32_t index, std::shared_ptr<TavrinDevice> device) {
  if (index < 0 || index >= m_slotCount) return;
  std::lock_guard lock(m_slotMutex);
  m_slots[static_cast<size_t>(index)] = std::move(device);
}

std::vector<std::shared_ptr<TavrinDevice>> TavrinBus::internal_paired_devices() {
  std::vector<std::shared_ptr<TavrinDevice>> list;
  for (int32_t i = 0; i < m_slotCount; ++i) {
    if (auto device = slotDevice(i)) list.push_back(std::move(device));
  }
  return list;
}

std::vector<std::shared_ptr<IHardwareDevice>> TavrinBus::internal_devices() {
  std::vector<std::shared_ptr<IHardwareDevice>> list;
  {
    std::lock_guard lock(m_slotMutex);
    for (const auto& device : m_slots)
      if (device) list.push_back(device);
  }
  // An empty receiver must not carry an older error: the manager reads an empty list
  // with a set error as a failed enumeration.
  if (list.empty()) clear_last_error();
  VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinBus::devices exit (success, returning %d devices)",
              static_cast<int>(list.size()));
  return list;
}

shared_future<void> TavrinBus::enumerating() {
  std::lock_guard lock(m_enumeratingMutex);
  return m_enumerating;
}

void TavrinBus::set_enumerating(shared_future<void> enumeration) {
  std::lock_guard lock(m_enumeratingMutex);
  m_enumerating = std::move(enumeration);
}

size_t TavrinBus::arrival_count() {
  std::lock_guard lock(m_arrivalMutex);
  return m_arrivals.size();
}

future<void> TavrinBus::enumerate_devices() {
  VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinBus::devices enter");
  if (!m_active.load()) {
    VUROV_TRACE(kTag, runtime_log::kDebug,
                "TavrinBus::devices() - device is inactive. Not enumerating devices (we will do that when we become "
                "active again).");
    return make_ready_future();
  }
  std::weak_ptr<TavrinBus> weak = weak_from_this();
  const safe_executor exec = busExecutor();
  auto enabled = enable_receiver_notifications();
  enabled.on(exec);
  // Each step runs on the bus executor; taking a failed step's result ends the chain.
  return enabled.then(
      [weak, exec](future<void>& f) -> future<void> {
        f.get();
        auto bus = weak.lock();
        if (!bus) throw std::bad_weak_ptr();
        auto attempt1 = bus->enumerate_devices_attempt();
        attempt1.on(exec);
        return attempt1.then(
            [weak, exec](future<bool>& a1) -> future<void> {
              if (a1.get()) return make_ready_future();
              auto bus = weak.lock();
              if (!bus) throw std::bad_weak_ptr();
              bus->m_notificationsEnabled = false;
              auto again = bus->enable_receiver_notifications();
              again.on(exec);
              return again.then(
                  [weak, exec](future<void>& e) -> future<void> {
                    e.get();
                    auto bus = weak.lock();
                    if (!bus) throw std::bad_weak_ptr();
                    auto attempt2 = bus->enumerate_devices_attempt();
                    attempt2.on(exec);
                    return attempt2.then(
                        [weak, exec](future<bool>& a2) -> future<void> {
                          if (a2.get()) return make_ready_future();
                          auto bus = weak.lock();
                          if (!bus) throw std::bad_weak_ptr();
                          auto attempt3 = bus->enumerate_devices_attempt();
                          attempt3.on(exec);
                          // A third mismatch still completes the enumeration.
                          return attempt3.then([](future<bool>& a3) { a3.get(); }, "enumerate devices 5");
                        },
                        "enumerate devices 4");
                  },
                  "enumerate devices 3");
            },
            "enumerate devices 2");
      },
      "enumerate devices 1");
}

future<bool> TavrinBus::enumerate_devices_attempt() {
  VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinBus::enumerate_devices_attempt enter");
  std::weak_ptr<TavrinBus> weak = weak_from_this();
  auto state = Vxr10Command::read_receiver_connection_state(self());
  state.on(busExecutor());
  auto requested = state.then(
      [weak](future<Vxr10Command::ReceiverConnectionStateResponse>& f) -> future<void> {
        const auto reply = f.get();
        auto bus = weak.lock();
        if (!bus) throw std::bad_weak_ptr();
        bus->m_expectedCount = reply.connectedDevices;
        {
          std::lock_guard lock(bus->m_arrivalMutex);
          bus->m_arrivals.clear();
        }
        VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinBus::devices() - there are %d devices connected to the Tavrin receiver.",
                    reply.connectedDevices);
        VUROV_TRACE(kTag, runtime_log::kInfo, "===> Starting receiver enumeration...");
        bus->m_enumerationWindow = true;
        return Vxr10Command::set_receiver_connection_state(bus, true);
      },
      "enumerate_devices_attempt 1");
  requested.on(busExecutor());
  // A receiver may acknowledge the request before it reports its devices: the arrivals
  // still missing then are waited for, up to a bound, before the window closes.
  auto answered = requested.then(
      [weak](future<void>& f) -> future<void> {
        auto bus = weak.lock();
        try {
          f.get();
        } catch (...) {
          if (bus) bus->m_enumerationWindow = false;  // a failed write closes the window too
          throw;
        }
        if (!bus) throw std::bad_weak_ptr();
        auto awaited = std::make_shared<promise<void>>();
        auto arrivals = awaited->get_future();
        bool complete = false;
        {
          std::lock_guard lock(bus->m_arrivalMutex);
          complete = static_cast<int32_t>(bus->m_arrivals.size()) >= bus->m_expectedCount.load();
          if (!complete) bus->m_arrivalsAwaited = awaited;
        }
        if (complete) return bus->behindPasses();
        bus->busTimer(kEnumerationAnswersTimer)->start(kEnumerationAnswersMs);
        return arrivals;
      },
      "enumerate_devices_attempt arrivals");
  answered.on(busExecutor());
  return answered.then(
      [weak](future<void>& f) -> bool {
        auto bus = weak.lock();
        if (bus) {
          bus->m_enumerationWindow = false;
          bus->busTimer(kEnumerationAnswersTimer)->stop();
        }
        VUROV_TRACE(kTag, runtime_log::kInfo, "===> ...receiver enumeration complete.");
        f.get();
        if (!bus) throw std::bad_weak_ptr();
        size_t reported = 0;
        {
          std::lock_guard lock(bus->m_arrivalMutex);
          reported = bus->m_arrivals.size();
        }
        const int32_t expected = bus->m_expectedCount.load();
        if (static_cast<int32_t>(reported) == expected) return true;
        VUROV_TRACE(kTag, runtime_log::kWarning,
                    "TavrinBus::devices() - %d devices reported by receiver but only %d arrival reports received.",
                    expected, static_cast<int>(reported));
        bus->reportMismatch();
        return false;
      },
      "enumerate_devices_attempt 2");
}

void TavrinBus::report_connections_again() {
  if (m_shutDown.load()) return;  // nothing is asked of the receiver once the library ends
  {
    std::lock_guard lock(m_reportAgainMutex);
    if (m_reportAgainRunning) {
      m_reportAgainWanted = true;
      return;
    }
    m_reportAgainRunning = true;
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinBus: asking the receiver to report its devices' links again");
  std::weak_ptr<TavrinBus> weak = weak_from_this();
  busTimer(kAnswerPeriodTimer)->stop();
  {
    std::lock_guard lock(m_reportAgainMutex);
    m_askWindow = true;
    m_askAnswered = false;
  }
  ++m_linksRequests;
  future<void> written;
  try {
    // Tried once: a receiver that answers late or not at all answers a request sent again
    // as well, and each of those answers would come after this request's end. The next
    // change a device tells asks again.
    written = Vxr10Command::set_receiver_connection_state(self(), true, RequestOptions::NoRetry);
  } catch (...) {
    written = make_exceptional_future<void>(std::current_exception());
  }
  written.on(immediateBusExecutor());
  written
      .then(
          [weak](future<void>& f) {
            try {
              f.get();
            } catch (const std::exception& error) {
              VUROV_TRACE(kTag, runtime_log::kWarning,
                          "TavrinBus: the receiver was not asked to report its devices' links again: %s", error.what());
            }
            auto bus = weak.lock();
            if (!bus) return;
            // Answered in full already (the receiver reported before it acknowledged): what
            // it reports from now on is told. Else its reports still answer the request
            // for a while, whether the write was acknowledged, failed or timed out.
            bool answered = false;
            {
              std::lock_guard lock(bus->m_reportAgainMutex);
              answered = bus->m_askAnswered;
              if (answered) bus->m_askWindow = false;
            }
            if (!answered) bus->busTimer(kAnswerPeriodTimer)->start(kAnswerPeriodMs);
            bus->connectionsReportedAgain();
          },
          "TavrinBus::report_connections_again")
      .ignore();
}

bool TavrinBus::links_request_under_way() {
  std::lock_guard lock(m_reportAgainMutex);
  return m_reportAgainRunning;
}

void TavrinBus::connectionsReportedAgain() {
  bool again = false;
  {
    std::lock_guard lock(m_reportAgainMutex);
    m_reportAgainRunning = false;
    again = std::exchange(m_reportAgainWanted, false);
  }
  if (again) report_connections_again();
}

void TavrinBus::releaseAnswers() {
  busTimer(kAnswerBoundTimer)->stop();
  for (int32_t slot : m_connectionPasses.answersEnded()) queueConnectionPass(slot);
}

void TavrinBus::answerHeld() {
  if (!answersComplete()) {
    busTimer(kAnswerBoundTimer)->start_if_inactive(kAnswerBoundMs);
    return;
  }
  releaseAnswers();
  // Every slot has answered: once the request has ended, what comes next is told.
  bool closed = false;
  {
    std::lock_guard lock(m_reportAgainMutex);
    m_askAnswered = true;
    if (!m_reportAgainRunning) {
      m_askWindow = false;
      closed = true;
    }
  }
  if (closed) busTimer(kAnswerPeriodTimer)->stop();
}

bool TavrinBus::answersComplete() {
  // Every slot the receiver holds answers once; a loss may still be followed by the same
  // device's return (a receiver that reports a device gone and back), so an answer that
  // tells a connected device gone waits for more.
  const auto waiting = m_connectionPasses.waiting();
  bool held = false;
  for (int32_t slot = 0; slot < m_slotCount; ++slot) {
    const auto& w = waiting[static_cast<size_t>(slot)];
    auto device = slotDevice(slot);
    if (w.passPending || (!device && !w.heldAnswer)) continue;
    if (!w.heldAnswer) return false;
    if (!w.connected && device && device->connected()) return false;
    held = true;
  }
  return held;
}

void TavrinBus::reportMismatch() {
  auto manager = m_manager.lock();
  if (!manager) return;
  errcode = ErrorCode::TavrinFakeArrivalMismatch;
  errcode_str = "Tavrin device arrival unique count mismatch";
  errcode_sys = 0;
  manager->report_unreported_error(kTag);
}

void TavrinBus::perform_arrival(std::shared_ptr<TavrinBus> bus, int32_t index, int32_t pid, DeviceType device_type,
                                ProtocolType protocol_type, bool connected, bool fake_device_arrival, bool answers_ask,
                                bool left_meanwhile) {
  VUROV_TRACE(kTag, runtime_log::kInfo,
              "TavrinBus::perform_arrival(index=%0x, pid=%0x, device_type=%d, protocol_type=%d, connected=%d, "
              "fake_device_arrival=%d, answers_ask=%d)",
              index, pid, static_cast<int>(device_type), static_cast<int>(protocol_type), connected ? 1 : 0,
              fake_device_arrival ? 1 : 0, answers_ask ? 1 : 0);
  if (index < 0 || index >= m_slotCount) return;
  bool created = false;
  auto existing = slotDevice(index);
  if (!existing || existing->pid() != pid) {
    if (existing) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "at index %d pid changed from 0x%04x to 0x%04x", index,
                  static_cast<unsigned>(existing->pid()), static_cast<unsigned>(pid));
      VUROV_TRACE(kTag, runtime_log::kInfo, "  going to call perform_disconnect()");
      perform_disconnect(index);
      VUROV_TRACE(kTag, runtime_log::kInfo, "  going to call perform_removal()");
      perform_removal(bus, index);
    }
    setSlot(index, std::make_shared<TavrinDevice>(bus, index, pid, device_type, protocol_type, connected));
    created = true;
  } else if (existing->connected() == connected && !(connected && left_meanwhile)) {
    // The report finds the link as it is known, whether it answers a request of ours or
    // comes on its own, before or after the request's end: the device neither left nor
    // came back, and nothing changes. (Notices taken in with it that told the link gone
    // and back are a connection again.)
    VUROV_TRACE(kTag, runtime_log::kInfo, "  index %d reported with its link unchanged (connected=%d)", index,
                connected ? 1 : 0);
    return;
  }
  // What an answer or the enumeration reports is no change the device told.
  const bool told = !answers_ask && !fake_device_arrival;
  if (connected) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "  going to call perform_connect()");
    perform_connect(index, told);
  } else {
    VUROV_TRACE(kTag, runtime_log::kInfo, "  going to call perform_disconnect()");
    perform_disconnect(index, told);
  }
  // A device the enumeration reported is announced with the bus's list once the enumeration
  // ends; one whose report is taken in only after that (a receiver that acknowledged first
  // and reported late) would be in no list, so it is announced as any new device is. (A
  // device announced twice is met once.)
  if (created && (!fake_device_arrival || !m_enumerationWindow.load())) {
    if (auto device = slotDevice(index)) publishPlug(device);
  }
}

void TavrinBus::recordArrival(int32_t index, const TavrinConnectionPasses::Arrival& arrival) {
  if (index < 0 || index >= m_slotCount) return;
  // The pass that takes the arrival in is queued before the arrival is counted: whoever
  // finds the enumeration's count complete finds every counted arrival's pass queued, and
  // the enumeration ends behind them (behindPasses), so that its list holds the devices.
  if (m_connectionPasses.recordArrival(index, arrival)) {
    queueConnectionPass(index);
  } else if (arrival.answersAsk) {
    answerHeld();
  }
  if (!arrival.duringEnumeration) return;
  std::shared_ptr<promise<void>> awaited;
  size_t count = 0;
  {
    std::lock_guard lock(m_arrivalMutex);
    ++m_arrivals[index];
    count = m_arrivals.size();
    if (m_arrivalsAwaited && static_cast<int32_t>(count) >= m_expectedCount.load())
      awaited = std::move(m_arrivalsAwaited);
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "   -- arrival count so far: %d", static_cast<int>(count));
  if (awaited) fulfilBehindPasses(std::move(awaited));
}

future<void> TavrinBus::behindPasses() {
  auto behind = std::make_shared<promise<void>>();
  auto passed = behind->get_future();
  fulfilBehindPasses(std::move(behind));
  return passed;
}

void TavrinBus::fulfilBehindPasses(std::shared_ptr<promise<void>> awaited) {
  try {
    busExecutor().run_job(
        job([awaited] { awaited->set_value(); }, job::invoker::create(), "TavrinBus::enumeration answers in"));
  } catch (const std::exception&) {
    awaited->set_value();  // the bus executor is stopping: nothing is taken in any more
  }
}

void TavrinBus::enumerationAnswersIn() {
  std::shared_ptr<promise<void>> awaited;
  {
    std::lock_guard lock(m_arrivalMutex);
    awaited = std::move(m_arrivalsAwaited);
  }
  if (awaited) fulfilBehindPasses(std::move(awaited));
}

void TavrinBus::recordRemoval(int32_t index) {
  if (m_connectionPasses.recordRemoval(index)) queueConnectionPass(index);
}

void TavrinBus::queueConnectionPass(int32_t index) {
  std::weak_ptr<TavrinBus> weak = weak_from_this();
  try {
    busExecutor().run_job(job(
        [weak, index] {
          if (auto bus = weak.lock()) bus->runConnectionPass(index);
        },
        job::invoker::create(), "TavrinBus::connection pass"));
  } catch (const std::exception& error) {
    // The bus executor is stopping: the bus and its slots are going away.
    VUROV_TRACE(kTag, runtime_log::kWarning, "TavrinBus: connection pass of index %d not queued: %s", index,
                error.what());
  }
}

void TavrinBus::runConnectionPass(int32_t index) {
  const auto work = m_connectionPasses.begin(index);
  try {
    if (work.removal) perform_removal(self(), index);
    if (const auto& a = work.arrival)
      perform_arrival(self(), index, a->pid, a->deviceType, a->protocolType, a->connected, a->duringEnumeration,
                      a->answersAsk, a->leftMeanwhile);
  } catch (const std::exception& error) {
    VUROV_TRACE(kTag, runtime_log::kError, "TavrinBus: connection pass of index %d failed: %s", index, error.what());
  }
  if (m_connectionPasses.end(index)) queueConnectionPass(index);
}

void TavrinBus::perform_removal(std::shared_ptr<TavrinBus> bus, int32_t index) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "index=%d", index);
  if (index < 0 || index >= m_slotCount) return;
  publishUnplug(std::make_shared<TavrinDevice>(bus, index, 0, static_cast<DeviceType>(0),
                                               static_cast<ProtocolType>(0), false));
  setSlot(index, nullptr);
}

void TavrinBus::perform_connect(int32_t index, bool told) {
  auto device = slotDevice(index);
  if (!device) {
    VUROV_TRACE(kTag, runtime_log::kDebug, "TavrinBus::perform_connect(index = %d) : no device at this index!", index);
    return;
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinBus::perform_connect(index = %d)", index);
  device->processConnect(told);
}

void TavrinBus::perform_disconnect(int32_t index, bool told) {
  auto device = slotDevice(index);
  if (!device) {
    VUROV_TRACE(kTag, runtime_log::kDebug, "TavrinBus::perform_disconnect(index = %d) : no device at this index!",
                index);
    return;
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinBus::perform_disconnect(index = %d)", index);
  device->processDisconnect(told);
}

void TavrinBus::publishPlug(std::shared_ptr<IHardwareDevice> device) {
  Producer<IIHardwareBus::PlugUnplug>::produce([device](IIHardwareBus::PlugUnplug* s) { s->onPlug(device); },
                                               "TavrinBus::PlugUnplug::onPlug");
}

void TavrinBus::publishUnplug(std::shared_ptr<IHardwareDevice> device) {
  Producer<IIHardwareBus::PlugUnplug>::produce([device](IIHardwareBus::PlugUnplug* s) { s->onUnplug(device); },
                                               "TavrinBus::PlugUnplug::onUnplug");
}

std::vector<std::shared_ptr<IDevice>> TavrinBus::paired_devices() {
  auto manager = m_manager.lock();
  if (!manager) return {};
  return manager->devices_on_bus(self());
}

std::shared_ptr<IDevice> TavrinBus::device() { return self(); }

// ======================================================================================
// Receiver operations

bool TavrinBus::get_activity() {
  const auto counters = Vxr10Command::get_activity(self());
  if (counters.empty()) return false;
  VUROV_TRACE(kTag, runtime_log::kDebug, "Tavrin receiver activity report");
  for (int32_t i = 0; i < m_slotCount; ++i) {
    if (static_cast<size_t>(i) >= counters.size()) continue;
    auto device = slotDevice(i);
    if (!device) continue;
    if (runtime_log::enabled())
      VUROV_TRACE(kTag, runtime_log::kDebug, "-- device %s has activity counter: %u", device->name().c_str(),
                  static_cast<unsigned>(counters[static_cast<size_t>(i)]));
    device->set_activity(counters[static_cast<size_t>(i)]);
  }
  return true;
}

uint32_t TavrinBus::get_serial_number(uint32_t deviceIndex) {
  if (deviceIndex < 1 || deviceIndex > kSerialIndexLimit) {
    errcode = ErrorCode::Vxr10InvalidParamValue;
    return 0;
  }
  const std::vector<Byte> request{vxr10::kShortReportId, vxr10::kReceiverIndex, vxr10::SubId::ReadLong,
                                  vxr10::Register::PairingInfo, static_cast<Byte>(kSerialPageBase + deviceIndex)};
  std::vector<Byte> reply;
  if (!sendSynchronousCommand(request, reply, Cached::No, {})) return 0;
  // A reply too short to hold the serial is no serial.
  if (reply.size() < 9) {
    errcode = ErrorCode::CommandResponseTooShort;
    errcode_str = nullptr;
    errcode_sys = 0;
    return 0;
  }
  return static_cast<uint32_t>(reply[5]) << 24 | static_cast<uint32_t>(reply[6]) << 16 |
         static_cast<uint32_t>(reply[7]) << 8 | reply[8];
}

uint32_t TavrinBus::pairing_method() {
  if (static_cast<int32_t>(pid()) == kBleTorvReceiverPid) return kPairingBleTorv;
  for (int32_t older : kOlderReceiverPids)
    if (static_cast<int32_t>(pid()) == older) return kPairingRegisterOlderReceiver;
  return kPairingRegister;
}

bool TavrinBus::open_lock() { return Vxr10Command::open_lock(self()); }
bool TavrinBus::open_lock_Vantrel2() { return Vxr10Command::open_lock_Vantrel2(self()); }
bool TavrinBus::close_lock() { return Vxr10Command::close_lock(self()); }

bool TavrinBus::unpair(int32_t deviceIndex) {
  if (pairing_method() == kPairingBleTorv)
    return Vxr10Command::ble_torv_unpair(self(), static_cast<uint32_t>(deviceIndex));
  return Vxr10Command::unpair(self(), static_cast<uint32_t>(deviceIndex));
}

bool TavrinBus::ble_torv_read_discovery_status(BleTorvDiscovery::Status* status) {
  int32_t value = 0;
  const bool ok = Vxr10Command::ble_torv_read_discovery_status(self(), &value);
  if (status) *status = static_cast<BleTorvDiscovery::Status>(ok ? value : 0);
  return ok;
}

bool TavrinBus::ble_torv_perform_discovery(BleTorvDiscovery::Status status, int32_t number) {
  return Vxr10Command::ble_torv_perform_discovery(self(), number, static_cast<int32_t>(status));
}

bool TavrinBus::ble_torv_pair(std::string address, vurov::BleTorvPairing::AuthenticationMethod method, int32_t number) {
  return Vxr10Command::ble_torv_pair(self(), address, static_cast<int32_t>(method), number);
}

bool TavrinBus::ble_torv_cancel_pairing() { return Vxr10Command::ble_torv_cancel_pairing(self()); }

bool TavrinBus::ble_torv_unpair(int32_t deviceIndex) {
  return Vxr10Command::ble_torv_unpair(self(), static_cast<uint32_t>(deviceIndex));
}

bool TavrinBus::enter_dfu(int32_t deviceIndex, char a, char b, char c) {
  return Vxr10Command::enter_dfu(self(), deviceIndex, a, b, c);
}

future<IIReceiver::DfuControlInfo> TavrinBus::read_dfu_control() {
  auto command = Vxr10Command::read_dfu_control(self());
  command.on(immediate());
  return command.then(
      [](future<Vxr10Command::DfuControlInfo>& f) {
        const auto info = f.get();
        return DfuControlInfo{info.enabled, info.value2, info.value3};
      },
      "read_dfu_control");
}

future<void> TavrinBus::set_dfu_control(bool enable, std::vector<Byte> bytes) {
  return Vxr10Command::set_dfu_control(self(), enable, std::move(bytes));
}

bool TavrinBus::start_session(std::vector<Byte> bytes, Byte* answer) {
  return Vxr10Command::start_session(self(), std::move(bytes), answer);
}

bool TavrinBus::set_passwd0(std::vector<Byte> bytes, Byte* answer) {
  return Vxr10Command::set_passwd0(self(), std::move(bytes), answer);
}

bool TavrinBus::mdf_get_info(Byte* a, Byte* b, Byte* c) { return Vxr10Command::mdf_get_info(self(), a, b, c); }
bool TavrinBus::mdf_disable_features(Byte mask) { return Vxr10Command::mdf_disable_features(self(), mask); }
bool TavrinBus::mdf_enable_features(Byte mask) { return Vxr10Command::mdf_enable_features(self(), mask); }

future<std::vector<Byte>> TavrinBus::read_unique_identifier_async() {
  return Vxr10Command::read_unique_identifier_async(self());
}

bool TavrinBus::read_unique_identifier(std::vector<Byte>* identifier) {
  auto pending = Vxr10Command::read_unique_identifier_async(self());
  try {
    auto bytes = pending.get();
    if (identifier) *identifier = std::move(bytes);
    return true;
  } catch (const VurovException& error) {
    error.extract();
  } catch (const executor_error& error) {
    VurovException::extract(error);
  }
  return false;
}

future<IIReceiver::FirmwareInfo> TavrinBus::read_fw_info(int32_t entry) {
  auto command = Vxr10Command::read_receiver_firmware_info_async(self(), entry);
  command.on(busExecutor());
  return command.then(
      [](future<Vxr10Command::ReceiverFirmwareInfo>& f) {
        const auto info = f.get();
        return FirmwareInfo{info.value0, info.value1, info.value2, info.value3_4, info.value5_9};
      },
      "");
}

future<std::string> TavrinBus::get_devname(int32_t slot) {
  auto command = Vxr10Command::read_receiver_paired_device_name(self(), slot, 0, is_ble_torv_receiver());
  command.on(busExecutor());
  return command.then([](future<Vxr10Command::ReceiverPairedDeviceNameResponse>& f) { return f.get().name; },
                      "get_devname");
}

future<vurov::BleTorvPairing::Info> TavrinBus::get_ble_torv_pairing_info(int32_t slot) {
  auto command = Vxr10Command::ble_torv_read_pairing_info(self(), slot);
  command.on(busExecutor());
  return command.then([](future<vurov::BleTorvPairing::Info>& f) { return f.get(); }, "get_ble_torv_pairing_info");
}

future<PairingInfo> TavrinBus::get_pairing_info(int32_t slot) {
  auto command = Vxr10Command::read_pairing_info(self(), slot);
  command.on(busExecutor());
  return command.then([](future<PairingInfo>& f) { return f.get(); }, "get_pairing_info");
}

}  // namespace vurov
