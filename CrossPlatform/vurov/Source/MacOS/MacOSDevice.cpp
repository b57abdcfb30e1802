#include "CrossPlatform/vurov/Source/MacOS/MacOSDevice.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/MacOS/HidDeviceRules.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSRavlo.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSUtil.h"
#include "CrossPlatform/vurov/Source/MacOS/WriteFailure.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/Timer.h"
#include "CrossPlatform/vurov/Source/TraceFormatting.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"

namespace vurov {
namespace {

constexpr const char* kTag = "MacOSDevice";
std::atomic<unsigned> gMacOSDeviceInstances{0};

int64_t nowTicks() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Whether the caller is the process's first thread, the one its main loop runs on: the
// thread whose id is the process's.
bool isMainThread() { return ::gettid() == ::getpid(); }

std::string hex(uint32_t value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", width, value);
  return buf;
}

}  // namespace

#define DEVICE_ENTRY() VUROV_TRACE(kTag, 2, "pid %04x hid=%p", static_cast<unsigned>(m_pid), static_cast<const void*>(hidHandle().get()))

unsigned MacOSDevice::instances() { return gMacOSDeviceInstances.load(); }

std::shared_ptr<MacOSDevice> MacOSDevice::create(std::shared_ptr<MacOSBus> bus, hid::Backend& backend,
                                                 HidDeviceRef handle, std::shared_ptr<MacOSRavlo> ravlo) {
  std::shared_ptr<MacOSDevice> device(
      new MacOSDevice(std::move(bus), backend, std::move(handle), std::move(ravlo)));
  device->init();
  return device;
}

MacOSDevice::MacOSDevice(std::shared_ptr<MacOSBus> bus, hid::Backend& backend, HidDeviceRef handle,
                         std::shared_ptr<MacOSRavlo> ravlo)
    : MacOSAbstractionLayer(backend),
      m_hidDeviceRef(std::move(handle)), m_bus(bus), m_ravlo(std::move(ravlo)) {
  if (bus) {
    m_manager = bus->manager();
    share_internal_job_queue(bus->internal_job_queue());
  }
  unsigned count = ++gMacOSDeviceInstances;
  VUROV_TRACE(kTag, 3, "MacOSDevice::MacOSDevice(hid=%p). Number of instances: %u",
              static_cast<const void*>(m_hidDeviceRef.get()), count);
  getHidProperties();
  storeServicePath();
  DEVICE_ENTRY();
}

void MacOSDevice::init() {
  m_executor = weak_executor(internal_job_queue(), weak_from_this());
  m_weakSelf = weak_from_this();
}

MacOSDevice::~MacOSDevice() {
  std::unique_ptr<HidDeviceThread> thread;
  {
    std::lock_guard lock(m_threadMutex);
    thread = std::move(m_thread);
  }
  if (thread) thread->stop();
  if (m_recoveryTimer) m_recoveryTimer->stop();
  if (m_ravlo) {
    m_ravlo->removeDevice(m_weakSelf);
    // The link must not end on its own queue: its last reference then goes in a job.
    if (m_ravlo->onItsQueue()) internal_job_queue().run_impl([link = std::move(m_ravlo)] {}, "MacOSRavlo::release").ignore();
  }
  unsigned count = --gMacOSDeviceInstances;
  VUROV_TRACE(kTag, 3, "MacOSDevice::~MacOSDevice(). Number of instances: %u", count);
}

HidDeviceRef MacOSDevice::hidHandle() {
  std::lock_guard lock(m_stateMutex);
  return m_hidDeviceRef;
}

std::string MacOSDevice::textProperty(std::string_view key) {
  HidDeviceRef h = hidHandle();
  if (!h) {
    VUROV_TRACE(kTag, 3,
                "MacOSDevice::getStringProperty(): cannot retrieve %.*s property because device handle has not been set.",
                static_cast<int>(key.size()), key.data());
    return {};
  }
  auto v = HIDDeviceGetProperty(*h, key);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

std::optional<int64_t> MacOSDevice::numberProperty(std::string_view key) {
  HidDeviceRef h = hidHandle();
  if (!h) return std::nullopt;
  auto v = HIDDeviceGetProperty(*h, key);
  if (auto* n = std::get_if<int64_t>(&v)) return *n;
  return std::nullopt;
}

std::string MacOSDevice::transport() { return textProperty(hid::kKeyTransport); }

void MacOSDevice::getHidProperties() {
  HidDeviceRef h = hidHandle();
  if (!h) return;
  bool ble = isBleTransport(transport());
  auto maxInput = numberProperty(hid::kKeyMaxInputReportSize).value_or(0);
  std::string serialNumber = textProperty(hid::kKeySerialNumber);
  auto pid = static_cast<int32_t>(numberProperty(hid::kKeyProductId).value_or(0));
  auto pairs = HIDDeviceGetProperty(*h, hid::kKeyUsagePairs);
  std::optional<PellarCollection> pellar;
  if (auto bus = m_bus.lock()) {
    const auto& table = bus->pellar_devices();
    if (auto it = table.find(pid); it != table.end()) pellar = PellarCollection{it->second.usage_page, it->second.usage};
  }
  std::lock_guard lock(m_stateMutex);
  if (ble) m_isBle = true;  // set, never cleared
  if (maxInput != 0) m_maxInputReportSize = static_cast<uint32_t>(maxInput);
  if (!serialNumber.empty()) m_serial = serialNumber;
  m_pid = pid;
  auto* list = std::get_if<std::vector<hid::UsagePair>>(&pairs);
  if (!list) return;
  VUROV_TRACE(kTag, 3, "nb_usage_pairs = %d", static_cast<int>(list->size()));
  for (const auto& p : *list)
    VUROV_TRACE(kTag, 3, "    UsagePage=0x%04x, Usage=0x%04x", p.usagePage, p.usage);
  auto caps = capabilitiesFromUsagePairs(*list, pellar);
  m_kinds.shortSupported |= caps.kinds.shortSupported;
  m_kinds.longSupported |= caps.kinds.longSupported;
  m_kinds.veryLongSupported |= caps.kinds.veryLongSupported;
  if (caps.pellpp) {
    m_featureProtocol = FeatureProtocol::Pellpp;
    VUROV_TRACE(kTag, 3, "set feature_protocol to %d", static_cast<int>(FeatureProtocol::Pellpp));
  }
}

void MacOSDevice::storeServicePath() {
  HidDeviceRef h = hidHandle();
  if (!h) return;
  std::string address = textProperty(hid::kKeyDeviceAddress);
  bool bluetooth = isBluetoothDevice();
  std::lock_guard lock(m_stateMutex);
  if (!m_path.empty()) {
    VUROV_TRACE(kTag, 3, "  -- MacOSDevice::storeServicePath... path already set for device: %p",
                static_cast<const void*>(h.get()));
    return;
  }
  m_path = h->path;
  VUROV_TRACE(kTag, 3, "  -- MacOSDevice::storeServicePath... HID service path for %p is %s",
              static_cast<const void*>(h.get()), m_path.c_str());
  if (!bluetooth) return;
  m_btAddress = address;
  if (!address.empty()) {
    m_path = "/Bluetooth/" + address;
    VUROV_TRACE(kTag, 3, "using BT address for path: %s", m_path.c_str());
  } else {
    VUROV_TRACE(kTag, 3, "no physical device key, will use HID path: %s", m_path.c_str());
  }
}

bool MacOSDevice::isBluetoothDevice() {
  {
    std::lock_guard lock(m_stateMutex);
    if (m_isBluetooth) return *m_isBluetooth;
    if (m_blueToothDevice || m_bleDevice) {
      m_isBluetooth = true;
      return true;
    }
    if (!m_hidDeviceRef) return false;
  }
  std::string t = transport();
  bool answer;
  if (!t.empty()) {
    answer = isBluetoothTransport(t);
  } else {
    VUROV_TRACE(kTag, 3, "MacOSDevice::isBluetoothDevice null transport, so using PID value to detect bluetooth.");
    answer = isBluetoothProductId(static_cast<int32_t>(numberProperty(hid::kKeyProductId).value_or(0)));
  }
  if (answer)
    VUROV_TRACE(kTag, 3, "MacOSBus::isBluetoothDevice (IOHIDDeviceRef=%p) - device is BlueTooth.",
                static_cast<const void*>(hidHandle().get()));
  std::lock_guard lock(m_stateMutex);
  m_isBluetooth = answer;
  return answer;
}

std::string MacOSDevice::getBTAddress() {
  std::lock_guard lock(m_stateMutex);
  return m_btAddress;
}

std::string MacOSDevice::serial() {
  std::lock_guard lock(m_stateMutex);
  return m_serial;
}

std::string MacOSDevice::path() {
  std::lock_guard lock(m_stateMutex);
  return m_path;
}

int32_t MacOSDevice::pid() {
  std::lock_guard lock(m_stateMutex);
  return m_pid;
}

std::string MacOSDevice::name() {
  {
    std::lock_guard lock(m_stateMutex);
    if (!m_btName.empty()) return m_btName;
  }
  return textProperty(hid::kKeyProduct);
}

future<std::string> MacOSDevice::name_async() { return make_ready_future(name()); }

std::shared_ptr<IHardwareBus> MacOSDevice::bus() { return m_bus.lock(); }

PlatformHandle MacOSDevice::handle() { return hidHandle().get(); }

FeatureProtocol MacOSDevice::feature_protocol() {
  FeatureProtocol p = m_featureProtocol.load();
  VUROV_TRACE(kTag, 2, "pid %04x feature_protocol=%d", static_cast<unsigned>(pid()), static_cast<int>(p));
  return p;
}

BusType MacOSDevice::bus_type() {
  {
    std::lock_guard lock(m_stateMutex);
    if (m_bleDevice) return BusType::BLE;
    if (m_blueToothDevice) return m_isBle ? BusType::BLE : BusType::Bluetooth;
    if (!m_hidDeviceRef) return BusType::USB;
  }
  std::string t = transport();
  if (t.empty())
    VUROV_TRACE(kTag, 3, "MacOSDevice::bus_type null transport, so using PID value to detect bluetooth.");
  return busTypeFromTransport(t, static_cast<int32_t>(numberProperty(hid::kKeyProductId).value_or(0)));
}

bool MacOSDevice::isRef(const std::string& hidPath) {
  HidDeviceRef h = hidHandle();
  VUROV_TRACE(kTag, 2, "device %p comparing to %s", static_cast<const void*>(h.get()), hidPath.c_str());
  return h && h->path == hidPath;
}

void MacOSDevice::setHandle(HidDeviceRef handle) {
  VUROV_TRACE(kTag, 2, "pid %04x hid=%p", static_cast<unsigned>(pid()), static_cast<const void*>(handle.get()));
  HidDeviceRef old = hidHandle();
  if (old && handle && old->path != handle->path) {
    VUROV_TRACE(kTag, 0, "  -- stale handle (%p), meaning we are likely getting a mismatched arrival",
                static_cast<const void*>(old.get()));
    VUROV_TRACE(kTag, 0, "  -- closing stale handle (%p)", static_cast<const void*>(old.get()));
    close();
  } else if (old && handle) {
    VUROV_TRACE(kTag, 3, "  -- existing device already has this handle (%p)", static_cast<const void*>(old.get()));
    // A device that arrives again gets a fresh node: the open device is stale.
    if (old != handle) close();
  }
  {
    std::lock_guard lock(m_stateMutex);
    m_hidDeviceRef = std::move(handle);
  }
  getHidProperties();
  storeServicePath();
  checkConnection();
}

void MacOSDevice::invalidateHandle() {
  DEVICE_ENTRY();
  {
    std::lock_guard lock(m_stateMutex);
    m_hidDeviceRef.reset();
  }
  checkConnection();
}

bool MacOSDevice::connected_hw() {
  DEVICE_ENTRY();
  if (auto peripheral = bleDevice()) return m_ravlo && m_ravlo->peripheralState(*peripheral) == bluetooth::PeripheralState::Connected;
  HidDeviceRef h = hidHandle();
  if (!h) {
    VUROV_TRACE(kTag, 2, "pid %04x not connected due to nil hidDeviceRef", static_cast<unsigned>(pid()));
    return false;
  }
  if (isDriverSupportedBTDevice()) {
    VUROV_TRACE(kTag, 2,
                "Reporting device %04x as not connected since the Corvane driver is currently loaded for this device",
                static_cast<unsigned>(pid()));
    return false;
  }
  std::string address;
  bool bound;
  {
    std::lock_guard lock(m_stateMutex);
    bound = m_blueToothDevice.has_value();
    address = m_btAddress;
  }
  if (bound) {
    VUROV_TRACE(kTag, 3, "PID: 0x%04x : Asking IOBluetoothDevice if it is connected.", static_cast<unsigned>(pid()));
    auto record = systemBluetoothRecord(address);
    if (!record || !record->connected) {
      VUROV_TRACE(kTag, 3,
                  "MacOSDevice::connected() - PID: 0x%04x : BT framework reports device as disconnected. Returning false.",
                  static_cast<unsigned>(pid()));
      return false;
    }
    if (!hidHandle()) {
      VUROV_TRACE(kTag, 3,
                  "MacOSDevice::connected() - PID: 0x%04x : BT framework reports device as connected, but no underlying "
                  "HID device exists yet. Returning false.",
                  static_cast<unsigned>(pid()));
      return false;
    }
    VUROV_TRACE(kTag, 3,
                "MacOSDevice::connected() - PID: 0x%04x : BT framework reports device as connected, and we have a HID "
                "device for it. Returning true.",
                static_cast<unsigned>(pid()));
    return true;
  }
  if (isBluetoothDevice()) {
    VUROV_TRACE(kTag, 2, "isBluetoothDevice without m_blueToothDevice %04x always", static_cast<unsigned>(pid()));
  } else {
    VUROV_TRACE(kTag, 2, "non bluetooth device %04x always connected", static_cast<unsigned>(pid()));
  }
  return true;
}

std::optional<bluetooth::PairedDevice> MacOSDevice::systemBluetoothRecord(const std::string& address) {
  auto bus = m_bus.lock();
  auto* paired = bus ? bus->pairedDevices() : nullptr;
  if (!paired || address.empty()) return std::nullopt;
  std::lock_guard api(bus->pairedDevicesMutex());
  return paired->find(address);
}

bool MacOSDevice::isDriverSupportedBTDevice() {
  HidDeviceRef h = hidHandle();
  if (!h) return false;
  auto service = HIDDeviceDriverService(*h);
  if (!service) return false;
  VUROV_TRACE(kTag, 2,
              "Device with service: %s is handled by our Bluetooth HID driver. If you want this device supported in "
              "vurov, please unload the driver.",
              service->c_str());
  return true;
}

bool MacOSDevice::checkDriverSupportedBTDevice() {
  if (!isDriverSupportedBTDevice()) return false;
  VUROV_TRACE(kTag, 2, "  -- device is currently handled by the Corvane Bluetooth HID driver. We cannot write to this device.");
  return true;
}

void MacOSDevice::bindBluetoothDeviceOnOpen() {
  if (!isBluetoothDevice()) return;
  if (!hasBluetoothDeviceObject()) {
    VUROV_TRACE(kTag, 3, "  -- this is a BlueTooth device. IOBluetoothDevice object has not been set yet.");
    std::string address = getBTAddress();
    if (auto record = systemBluetoothRecord(address)) {
      VUROV_TRACE(kTag, 3, "setting m_bluetoothDevice in devices()");
      std::lock_guard lock(m_stateMutex);
      m_blueToothDevice = *record;
      m_btAddress = record->address;
      VUROV_TRACE(kTag, 3, "  -- setting BT device address to: %s", m_btAddress.c_str());
      if (m_btName.empty()) m_btName = record->name;
    } else {
      VUROV_TRACE(kTag, 1, "Failed to retrieve IOBluetoothDevice, fetching device address");
    }
  }
  VUROV_TRACE(kTag, 3, "  -- BT device address: %s", getBTAddress().c_str());
}

void MacOSDevice::checkConnectionInJob() {
  std::weak_ptr<MacOSDevice> weak = m_weakSelf;
  m_executor
      .run_impl(
          [weak] {
            if (auto self = weak.lock()) self->checkConnection();
          },
          "MacOSDevice::checkConnection")
      .ignore();
}

void MacOSDevice::onBTConnected(const std::string& address) {
  DEVICE_ENTRY();
  VUROV_TRACE(kTag, 3, "MacOSDevice::onBTConnected() - %s", address.c_str());
  checkConnectionInJob();
}

void MacOSDevice::onBTDisconnected(const std::string& address) {
  DEVICE_ENTRY();
  VUROV_TRACE(kTag, 3, "MacOSDevice::onBTDisconnected() - is_main_thread=%d", isMainThread() ? 1 : 0);
  VUROV_TRACE(kTag, 3, "MacOSDevice::onBTDisconnected() - %s", address.c_str());
  checkConnectionInJob();
}

bool MacOSDevice::connected() {
  if (m_exclusiveAccessCode.load() != 0) {
    VUROV_TRACE(kTag, 2, "not connected due to exclude access recovery mode");
    return false;
  }
  return connected_hw();
}

uint64_t MacOSDevice::denied() {
  return uint64_t{m_exclusiveAccessCode.load()} | (uint64_t{m_lastOpenResult.load()} << 32);
}

void MacOSDevice::checkConnection() {
  DEVICE_ENTRY();
  bool hw = connected_hw();
  bool publishRestored = false;
  std::shared_ptr<ITimer> staleTimer;
  bool changed = false;
  bool nowConnected = false;
  {
    std::lock_guard lock(m_stateMutex);
    if (hw != m_hwConnected) {
      m_hwConnected = hw;
      if (!hw && (m_recoveryTimer || m_exclusiveAccessCode.load() != 0)) {
        VUROV_TRACE(kTag, 3, "   -- recovery timer active. Killing it.");
        publishRestored = m_exclusiveAccessCode.exchange(0) != 0;
        staleTimer = std::move(m_recoveryTimer);
      }
    }
    bool wanted = hw && m_exclusiveAccessCode.load() == 0;
    if (wanted != m_connected) {
      m_connected = wanted;
      changed = true;
      nowConnected = wanted;
    }
  }
  if (staleTimer) {
    staleTimer->stop();
    Subscriber<IITimer::TimerEvent>::unsubscribe(staleTimer);
  }
  if (publishRestored)
    Producer<IIHardwareDevice::Connect>::produce([](IIHardwareDevice::Connect* s) { s->onAccessRestored(); },
                                                 "IHardwareDevice::Connect::onAccessRestored");
  if (!changed) return;
  auto self = std::shared_ptr<MacOSDevice>(m_weakSelf);  // bad_weak_ptr when no shared pointer owns it
  std::shared_ptr<IHardwareDevice> me = self;
  if (nowConnected) {
    VUROV_TRACE(kTag, 2, "pid %04x producing onConnect()", static_cast<unsigned>(pid()));
    Producer<IIHardwareDevice::Connect>::produce([me](IIHardwareDevice::Connect* s) { s->onConnect(me); },
                                                 "IHardwareDevice::Connect::onConnect");
  } else {
    VUROV_TRACE(kTag, 2, "pid %04x producing onFastDisconnect()", static_cast<unsigned>(pid()));
    Producer<IIHardwareDevice::FastDisconnect>::produce(
        [](IIHardwareDevice::FastDisconnect* s) { s->onFastDisconnect(); },
        "IHardwareDevice::FastDisconnect::onFastDisconnect");
    VUROV_TRACE(kTag, 2, "pid %04x producing onDisconnect()", static_cast<unsigned>(pid()));
    Producer<IIHardwareDevice::Connect>::produce([me](IIHardwareDevice::Connect* s) { s->onDisconnect(me); },
                                                 "IHardwareDevice::Connect::onDisconnect");
  }
}

bool MacOSDevice::open() {
  std::lock_guard openClose(m_openCloseMutex);
  DEVICE_ENTRY();
  if (bleDevice()) return true;  // its reports travel through the link
  HidDeviceRef h = hidHandle();
  {
    std::lock_guard lock(m_threadMutex);
    if (h && m_thread) return true;
  }
  if (!h && hasBluetoothDeviceObject()) {
    VUROV_TRACE(kTag, 3, "PID: 0x%04x : Asking IOBluetoothDevice if it is connected.", static_cast<unsigned>(pid()));
    auto record = systemBluetoothRecord(getBTAddress());
    if (!record || !record->connected) {
      VUROV_TRACE(kTag, 3, "MacOSDevice::open(): BT stack says device is disconnected. Cannot open it");
      return true;
    }
    h = hidHandle();
    std::lock_guard lock(m_threadMutex);
    if (h && m_thread) return true;
  }
  VUROV_TRACE(kTag, 3, "MacOSDevice::open(hidDeviceRef = %p) begin...", static_cast<const void*>(h.get()));
  if (!h) {
    VUROV_TRACE(kTag, 0, "m_hidDeviceRef is NULL");
    errcode = ErrorCode::Failure;
    errcode_str = nullptr;
    errcode_sys = 0;
    VUROV_TRACE(kTag, 3, "MacOSDevice::open(hidDeviceRef = %p) ...end", static_cast<const void*>(h.get()));
    return false;
  }
  bindBluetoothDeviceOnOpen();
  checkDriverSupportedBTDevice();  // the opening goes on
  std::string address = getBTAddress();
  if (hasBluetoothDeviceObject() && !address.empty()) {
    if (auto bus = m_bus.lock()) bus->cachePid(address, pid());
  }
  std::weak_ptr<MacOSDevice> weak = m_weakSelf;
  HidDeviceThread::Callbacks callbacks;
  callbacks.report = [weak](std::span<const uint8_t> r) {
    if (auto self = weak.lock()) self->onInputReport(r, static_cast<uint32_t>(r.size()));
  };
  callbacks.gone = [weak, h] {
    if (auto self = weak.lock()) self->onDeviceGone(h);
  };
  VUROV_TRACE(kTag, 3, "  -- waiting for MacOSDevice thread (hidDeviceRef = %p) to be ready...",
              static_cast<const void*>(h.get()));
  auto thread = HidDeviceThread::start(
      [this, h] {
        VUROV_TRACE(kTag, 3, "MacOSDevice::onDeviceThread (hidDeviceRef = %p) started", static_cast<const void*>(h.get()));
        hid::OpenResult r = HIDDeviceOpen(*h);
        m_lastOpenResult = hid::toCode(r.result);
        if (r.result != hid::IoResult::Success) {
          VUROV_TRACE(kTag, 0, " -- IOHIDDeviceOpen(hidDeviceRef = %p) failed! Return code: %0x",
                      static_cast<const void*>(h.get()), hid::toCode(r.result));
          checkHidPermission();
        } else
          VUROV_TRACE(kTag, 2, "device (IOHIDDeviceRef = %p) is ready", static_cast<const void*>(h.get()));
        return r;
      },
      std::move(callbacks));
  {
    std::lock_guard lock(m_threadMutex);
    m_thread = std::move(thread);
  }
  m_ready = true;
  VUROV_TRACE(kTag, 3, "  -- ...MacOSDevice thread (hidDeviceRef = %p) ready.", static_cast<const void*>(h.get()));
  VUROV_TRACE(kTag, 3, "MacOSDevice::open(hidDeviceRef = %p) ...end", static_cast<const void*>(h.get()));
  return true;
}

void MacOSDevice::close() {
  std::lock_guard openClose(m_openCloseMutex);
  DEVICE_ENTRY();
  std::unique_ptr<HidDeviceThread> thread;
  {
    std::lock_guard lock(m_threadMutex);
    thread = std::move(m_thread);
  }
  if (thread) {
    VUROV_TRACE(kTag, 2, "MacOSDevice::close(hidDeviceRef = %p) stopping runloop", handle());
    m_ready = false;
    thread->stop();  // joins, or on the device thread itself lets it end alone
    VUROV_TRACE(kTag, 2, "MacOSDevice::close(hidDeviceRef = %p) thread joined", handle());
    m_lastOpenResult = 0;
  }
  VUROV_TRACE(kTag, 3, "MacOSDevice::close(hidDeviceRef = %p) end", handle());
}

void MacOSDevice::on_subscribe(IIHardwareDevice::Read* subscriber) {
  VUROV_TRACE(kTag, 3, "MacOSDevice::on_subscribe(dev = %p).", static_cast<void*>(subscriber));
  if (!m_ready.load()) open();
}

void MacOSDevice::on_unsubscribe(IIHardwareDevice::Read* subscriber) {
  VUROV_TRACE(kTag, 3, "MacOSDevice::on_unsubscribe(dev = %p).", static_cast<void*>(subscriber));
  if (Producer<IIHardwareDevice::Read>::subscriptions_total() == 0) close();
}

void MacOSDevice::onDeviceGone(HidDeviceRef gone) {
  VUROV_TRACE(kTag, 2, "pid %04x: the HID device went away", static_cast<unsigned>(pid()));
  if (auto bus = m_bus.lock(); bus && gone) bus->deviceGone(std::move(gone));
}

void MacOSDevice::onInputReport(std::span<const uint8_t> report, uint32_t length) {
  if (runtime_log::enabled()) {
    // Reports 2 (pointer motion) are not traced at all; of any other report that is not a
    // Vextor message only the id and length are, so no keystroke reaches a log.
    if (report.empty() || report[0] != 2) {
      const bool vextor = !report.empty() && isVextorReportId(report[0]);
      const std::string text = report_trace_text(report.data(), report.size(), vextor);
      VUROV_TRACE(kTag, 4, "-hid- 0x%x [R]: %s", static_cast<unsigned>(pid()), text.c_str());
    }
  }
  bool pellpp = m_featureProtocol.load() == FeatureProtocol::Pellpp;
  if (!pellpp && !report.empty() && !isVextorReportId(report[0])) return;
  std::vector<Byte> copy(report.begin(), report.end());
  Producer<IIHardwareDevice::Write>::produce(
      [copy](IIHardwareDevice::Write* s) { s->onTrafficRead(copy, ErrorCode::Success, 0); },
      "MacOSDevice::Write::onTrafficRead");
  if (pellpp) copy.insert(copy.begin(), 0x00);
  m_lastReadTime = nowTicks();
  Producer<IIHardwareDevice::Read>::produce(
      [copy = std::move(copy), length](IIHardwareDevice::Read* s) { s->onRead(copy, 0, length); },
      "MacOSDevice::Read::onRead");
}

future<void> MacOSDevice::refuse(ErrorCode code, const char* why) {
  VUROV_TRACE(kTag, 0, "MacOSDevice::write(hidDeviceRef = %p): %s", handle(), why);
  errcode = code;
  errcode_str = nullptr;
  errcode_sys = 0;
  return make_exceptional_future<void>(VurovException::capture());
}

future<void> MacOSDevice::failWrite(ErrorCode code, uint64_t sys) {
  errcode = code;
  errcode_str = nullptr;
  errcode_sys = sys;
  auto systemCode = static_cast<uint32_t>(sys);
  Producer<IIHardwareDevice::Write>::produce(
      [code, systemCode](IIHardwareDevice::Write* s) { s->onWrite({}, code, systemCode); },
      "MacOSDevice::Write::onWrite");
  VUROV_TRACE(kTag, 3, "MacOSDevice::write exit, dev=%s", path().c_str());
  auto error = VurovException::capture();
  return make_exceptional_future<void>(error);
}

future<void> MacOSDevice::write(std::vector<Byte> message, bool blocking) {
  std::lock_guard writer(m_writeMutex);
  VUROV_TRACE(kTag, 3, "MacOSDevice::write entry, dev=%s", path().c_str());
  DEVICE_ENTRY();
  HidDeviceRef h = hidHandle();
  std::shared_ptr<hid::ReportChannel> channel;
  bool haveThread = false, onThread = false;
  {
    std::lock_guard lock(m_threadMutex);
    if (m_thread) {
      haveThread = true;
      onThread = m_thread->onDeviceThread();
      channel = m_thread->channel();
    }
  }
  bool hwConnected;
  ReportKinds kinds;
  {
    std::lock_guard lock(m_stateMutex);
    hwConnected = m_hwConnected;
    kinds = m_kinds;
  }
  const bool ble = bleDevice().has_value();
  if ((!ble && (!h || !m_ready.load())) || message.empty()) return refuse(ErrorCode::Failure, "ready = 0 or empty message");
  if (!hwConnected) return refuse(ErrorCode::NotConnected, "device is disconnected, returning NotConnected");
  if (blocking && !ble && !haveThread)
    return refuse(ErrorCode::CannotPerformWriteWithoutReadThreadRunning, "read thread is not running!");
  if (blocking && !ble && onThread)
    return refuse(ErrorCode::CannotPerformBlockingWriteOnReadThread, "cannot write on read thread!");
  registerWithRavloOnce();

  auto report = buildOutputReport(message, kinds, m_featureProtocol.load());
  if (!report) {
    VUROV_TRACE(kTag, 0,
                "MacOSDevice::write(hidDeviceRef = %p) data (size = %d) is bigger than largest output report size "
                "(S%d/L%d/V%d))",
                handle(), static_cast<int>(message.size()), kinds.shortSupported, kinds.longSupported,
                kinds.veryLongSupported);
    return refuse(ErrorCode::Failure, "no report kind holds the message");
  }
  std::vector<Byte> buffer = *report;
  Producer<IIHardwareDevice::Write>::produce(
      [buffer](IIHardwareDevice::Write* s) { s->onWrite(buffer, ErrorCode::Success, 0); },
      "MacOSDevice::Write::onWrite");

  if (m_ravlo) {
    auto self = std::shared_ptr<MacOSDevice>(m_weakSelf);  // bad_weak_ptr when no shared pointer owns it
    std::vector<Byte> offered = buffer;
    if (m_ravlo->dowrite(self, offered)) {
      Producer<IIHardwareDevice::Write>::produce(
          [buffer](IIHardwareDevice::Write* s) { s->onWrite(buffer, ErrorCode::Success, 0); },
          "MacOSDevice::Write::onWrite");
      return make_ready_future();
    }
  }
  if (!h) return failWrite(ErrorCode::CannotOpenHandleToDevice, 0);
  if (runtime_log::enabled()) {
    std::string text = hex_bytes_lowercase(buffer.data(), buffer.size());
    VUROV_TRACE(kTag, 3, "-hid- 0x%x [W]: %s", static_cast<unsigned>(pid()), text.c_str());
  }
  // A device whose system open failed has no open node: the write finds it not open.
  hid::IoResult result = channel ? HIDDeviceSetReport(*channel, buffer) : hid::IoResult::NotOpen;
  if (result == hid::IoResult::Success) {
    if (m_exclusiveAccessCode.load() != 0) {
      Producer<IIHardwareDevice::Connect>::produce([](IIHardwareDevice::Connect* s) { s->onAccessRestored(); },
                                                   "IHardwareDevice::Connect::onAccessRestored");
      stopBTExclusiveAccessRecoveryMode();
    }
    VUROV_TRACE(kTag, 3, "MacOSDevice::write exit, dev=%s", path().c_str());
    return make_ready_future();
  }

  uint32_t code = hid::toCode(result);
  VUROV_TRACE(kTag, 3, "WARNING: MacOSDevice::write(hidDeviceRef = %p) failed (IOReturn = 0x%x)", handle(), code);
  checkHidPermission();
  WriteFailure failure = classifyWriteFailure(result);
  switch (failure.kind) {
    case WriteFailureKind::Spurious:
      VUROV_TRACE(kTag, 1, "    (hidDeviceRef = %p) Spurious write error.", handle());
      return failWrite(failure.code, code);
    case WriteFailureKind::AccessDenied: {
      VUROV_TRACE(kTag, 1, "    (hidDeviceRef = %p) Exclusive Access write error.", handle());
      uint64_t sys = code;
      if (result == hid::IoResult::NotOpen && m_lastOpenResult.load() != 0) sys = m_lastOpenResult.load();
      uint32_t expected = 0;
      if (!m_exclusiveAccessCode.compare_exchange_strong(expected, 0)) {
        m_exclusiveAccessCode = code;  // recovery already on: the new result replaces the code
      } else {
        Producer<IIHardwareDevice::Connect>::produce([](IIHardwareDevice::Connect* s) { s->onAccessDenied(); },
                                                     "IHardwareDevice::Connect::onAccessDenied");
        startBTExclusiveAccessRecoveryMode(code);
      }
      return failWrite(failure.code, sys);
    }
    case WriteFailureKind::Unexpected: {
      VUROV_TRACE(kTag, 1, "    (hidDeviceRef = %p, BT address = %s) unexpected write error 0x%x.", handle(),
                  getBTAddress().c_str(), code);
      if (!m_reportedWriteErrors.count(code)) {
        if (auto manager = m_manager.lock()) {
          manager->sentry_event(static_cast<IIDeviceManager::SentryEvent::Severity>(3),
                                static_cast<IIDeviceManager::SentryEvent::Category>(2),
                                "device pid 0x" + hex(static_cast<uint32_t>(pid()) & 0xFFFF, 4) + " write error 0x" +
                                    hex(code, 8),
                                true);
          m_reportedWriteErrors.insert(code);
        }
      }
      return failWrite(failure.code, code);
    }
  }
  return failWrite(ErrorCode::WriteError, code);
}

void MacOSDevice::startBTExclusiveAccessRecoveryMode(uint32_t code) {
  VUROV_TRACE(kTag, 3, "MacOSDevice::startBTExclusiveAccessRecoveryMode - is_main_thread=%d", isMainThread() ? 1 : 0);
  DEVICE_ENTRY();
  m_exclusiveAccessCode = code;
  auto bus = m_bus.lock();
  std::shared_ptr<ITimer> timer = ITimer::create(0, bus ? bus->timerClock() : TimerClock::steady());
  std::shared_ptr<ITimer> previous;
  {
    std::lock_guard lock(m_stateMutex);
    previous = std::exchange(m_recoveryTimer, timer);
  }
  if (previous) {
    previous->stop();
    Subscriber<IITimer::TimerEvent>::unsubscribe(previous);
  }
  // The event reaches the device on its executor, which holds it weakly.
  Subscriber<IITimer::TimerEvent>::subscribe(timer, m_executor);
  timer->start(kRecoveryIntervalMs);
  checkConnection();
}

void MacOSDevice::stopBTExclusiveAccessRecoveryMode() {
  VUROV_TRACE(kTag, 3, "MacOSDevice::stopBTExclusiveAccessRecoveryMode - is_main_thread=%d", isMainThread() ? 1 : 0);
  DEVICE_ENTRY();
  std::shared_ptr<ITimer> timer;
  {
    std::lock_guard lock(m_stateMutex);
    timer = std::move(m_recoveryTimer);
  }
  if (timer) {
    timer->stop();
    Subscriber<IITimer::TimerEvent>::unsubscribe(timer);
  }
  m_exclusiveAccessCode = 0;
  checkConnection();
}

bool MacOSDevice::recoveryTimerPending() {
  std::shared_ptr<ITimer> timer;
  {
    std::lock_guard lock(m_stateMutex);
    timer = m_recoveryTimer;
  }
  auto* t = dynamic_cast<Timer*>(timer.get());
  return t && t->active();
}

void MacOSDevice::restartRecoveryTimer() {
  std::shared_ptr<ITimer> timer;
  {
    std::lock_guard lock(m_stateMutex);
    timer = m_recoveryTimer;
  }
  if (timer) timer->start(kRecoveryIntervalMs);
}

void MacOSDevice::onTimerEvent(int32_t id) {
  VUROV_TRACE(kTag, 3, "MacOSDevice::onTimerEvent(id = %d)", static_cast<int>(id));
  DEVICE_ENTRY();
  if (id != 0) return;
  const std::vector<Byte> ping = {0x10, 0xFF, 0x00, 0x1F, 0x00, 0x00, 0x00};
  try {
    if (uint32_t last = m_lastOpenResult.load(); last != 0) {
      VUROV_TRACE(kTag, 2, "last open result was 0x%x, trying to open again", last);
      // The device thread owns the open node: opening again is a new device thread.
      close();
      open();
      if (uint32_t result = m_lastOpenResult.load(); result != 0) {
        VUROV_TRACE(kTag, 0, " -- IOHIDDeviceOpen(hidDeviceRef = %p) failed! Return code: %0x", handle(), result);
        checkHidPermission();
        restartRecoveryTimer();
        return;
      }
    }
    write(ping, true).get();
    VUROV_TRACE(kTag, 3, "   -- successfully PINGed the device. Getting out of recovery mode.");
  } catch (const VurovException&) {
    restartRecoveryTimer();
  }
}

void MacOSDevice::storeCommandTime() { m_commandTime = nowTicks(); }

int32_t MacOSDevice::commandTimeoutInMs() { return m_commandTimeoutMs.load(); }

int32_t MacOSDevice::lastResponseTimeMs() {
  int64_t elapsed = m_lastReadTime.load() - m_commandTime.load();
  if (elapsed < 0) {
    VUROV_TRACE(kTag, 3, "MacOSDevice::lastResponseTimeMs(): elapsed negative, setting to zero");
    elapsed = 0;
  }
  return static_cast<int32_t>(elapsed / 1000000);
}

void MacOSDevice::setActualResponseTimeMs(int32_t ms) {
  VUROV_TRACE(kTag, 3, "MacOSDevice::setActualResponseTimeInMs() - last command took %d [ms]", ms);
  int32_t initial = 3000;
  if (ms > 3000 && m_commandTimeoutMs.compare_exchange_strong(initial, ms * 3 / 2))
    VUROV_TRACE(kTag, 3, "  -- slow device... setting command timeout to %d ms", ms * 3 / 2);
}

bool MacOSDevice::verify_connection_following_timeout() {
  DEVICE_ENTRY();
  checkHidPermission();
  checkConnection();
  std::lock_guard lock(m_stateMutex);
  return m_connected;
}

void MacOSDevice::setBluetoothDeviceObject(const bluetooth::PairedDevice& device, int32_t pid, bool lowEnergy) {
  VUROV_TRACE(kTag, 2, "pid %04x hid=%p (pid was %04x)", static_cast<unsigned>(pid), handle(),
              static_cast<unsigned>(this->pid()));
  std::lock_guard lock(m_stateMutex);
  if (m_blueToothDevice) {
    VUROV_TRACE(kTag, 0, "ASSERT FAILURE m_blueToothDevice == nil");
    return;
  }
  m_blueToothDevice = device;
  m_btAddress = device.address;
  m_pid = pid;
  if (lowEnergy) m_isBle = true;
  if (!device.name.empty()) m_btName = device.name;
  m_isBluetooth = true;
  m_path = "/Bluetooth/" + m_btAddress;
  VUROV_TRACE(kTag, 3, "MacOSDevice::setBluetoothDeviceObject() - service path = %s", m_path.c_str());
}

void MacOSDevice::setBleDeviceObject(const bluetooth::PeripheralId& peripheral, int32_t pid, const std::string& serial) {
  std::string name = m_ravlo ? m_ravlo->peripheralName(peripheral) : std::string();
  std::lock_guard lock(m_stateMutex);
  if (m_bleDevice) {
    VUROV_TRACE(kTag, 0, "ASSERT FAILURE m_bleDevice == nil");
    return;
  }
  m_bleDevice = peripheral;
  m_pid = pid;
  m_serial = serial;
  m_kinds.longSupported = true;
  if (!name.empty()) m_btName = name;
  m_path = peripheral;
  m_isBluetooth = true;
}

std::optional<bluetooth::PeripheralId> MacOSDevice::bleDevice() {
  std::lock_guard lock(m_stateMutex);
  return m_bleDevice;
}

void MacOSDevice::registerWithRavloOnce() {
  if (m_ravloRegistered.exchange(true) || !m_ravlo) return;
  HidDeviceRef h = hidHandle();
  std::string t = transport();
  bool registers = false;
  if (t.empty()) {
    VUROV_TRACE(kTag, 3, "MacOSDevice::write(hidDeviceRef = %p): null transport, so using PID to detect if device type is BT",
                static_cast<const void*>(h.get()));
    registers = h && (numberProperty(hid::kKeyProductId).value_or(0) & 0xF000) == 0xB000;
  } else {
    registers = isBleTransport(t);
  }
  if (registers) m_ravlo->addDevice(m_weakSelf);
}

void MacOSDevice::onRavloReport(const unsigned char* bytes, int count) {
  VUROV_TRACE(kTag, 2, "MacOSDevice::onRavloReport length=%d", count);
  if (count >= 19) {
    VUROV_TRACE(kTag, 0, "ravlo report too long");
    return;
  }
  if (count < 0) count = 0;
  std::vector<uint8_t> report(20, 0);
  report[0] = 0x11;
  report[1] = 0xFF;
  std::copy(bytes, bytes + count, report.begin() + 2);
  if (!m_ravloEventReported.load()) {
    if (auto manager = m_manager.lock(); manager && !m_ravloEventReported.exchange(true)) {
      manager->sentry_event(static_cast<IIDeviceManager::SentryEvent::Severity>(3),
                            static_cast<IIDeviceManager::SentryEvent::Category>(0),
                            "device pid 0x" + hex(static_cast<uint32_t>(pid()) & 0xFFFF, 4) +
                                " received ravlo event on feature index 0x" + hex(report[2], 2),
                            false);
    }
  }
  onInputReport(report, static_cast<uint32_t>(count + 2));
}

bool MacOSDevice::hasBluetoothDeviceObject() {
  std::lock_guard lock(m_stateMutex);
  return m_blueToothDevice.has_value();
}

bool MacOSDevice::isPairedBluetoothDevice() {
  if (!isBluetoothDevice()) {
    VUROV_TRACE(kTag, 2, "not a bluetooth device");
    return false;
  }
  if (auto peripheral = bleDevice()) {
    // A peripheral whose pairing the system cannot tell counts as paired.
    return !m_ravlo || m_ravlo->peripheralPaired(*peripheral).value_or(true);
  }
  std::string address = getBTAddress();
  auto bus = m_bus.lock();
  auto* paired = bus ? bus->pairedDevices() : nullptr;
  if (!paired || address.empty()) return false;
  std::lock_guard api(bus->pairedDevicesMutex());
  return paired->isPaired(address);
}

void MacOSDevice::checkHidPermission() {
  VUROV_TRACE(kTag, 2, "Unable to load IOKit");
  std::string owner = secure_input_app();
  if (owner.empty())
    VUROV_TRACE(kTag, 2, "Secure input not enabled");
  else
    VUROV_TRACE(kTag, 2, "Secure input enabled by: %s", owner.c_str());
}

void MacOSDevice::onPowerChange(bool standBy) {
  VUROV_TRACE(kTag, 3, "MacOSDevice::onPowerChange(standBy: %d) - hidDeviceRef = %p", standBy ? 1 : 0, handle());
  DEVICE_ENTRY();
}

}  // namespace vurov
