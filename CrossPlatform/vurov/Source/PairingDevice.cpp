#include "CrossPlatform/vurov/Source/PairingDevice.h"

#include <utility>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/PairingBus.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"

namespace vurov {
namespace {

constexpr const char* kTag = "PairingDevice";

// A Low Energy device speaks ravlo when the bus made it for a hardware device of bus type
// Unknown (the ravlo link's) and blevextor otherwise.
bool speaks_ravlo(const std::shared_ptr<IBluetoothDevice>& btdev, BusType given) {
  return btdev && btdev->bus_type() == BusType::BLE && given == BusType::Unknown;
}

}  // namespace

std::shared_ptr<PairingDevice> PairingDevice::create(std::shared_ptr<PairingBus> bus,
                                                     std::shared_ptr<IHardwareDevice> hwdev, std::string path,
                                                     int32_t pid, std::string name,
                                                     std::shared_ptr<IBluetoothDevice> btdev, std::string radio,
                                                     BusType bus_type) {
  std::shared_ptr<PairingDevice> device(new PairingDevice(std::move(bus), std::move(hwdev), std::move(path), pid,
                                                          std::move(name), std::move(btdev), std::move(radio),
                                                          bus_type));
  device->init();
  return device;
}

PairingDevice::PairingDevice(std::shared_ptr<PairingBus> bus, std::shared_ptr<IHardwareDevice> hwdev, std::string path,
                             int32_t pid, std::string name, std::shared_ptr<IBluetoothDevice> btdev, std::string radio,
                             BusType bus_type)
    : m_bus(bus),
      m_path(std::move(path)),
      m_pid(pid),
      m_btdev(std::move(btdev)),
      m_bus_type(m_btdev ? m_btdev->bus_type() : bus_type),
      m_ravlo(speaks_ravlo(m_btdev, bus_type)),
      m_queue(bus->internal_job_queue()),
      m_hwdev(std::move(hwdev)),
      m_name(std::move(name)),
      m_radio(std::move(radio)) {
  share_internal_job_queue(m_queue);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice constructor (pid = 0x%x)", static_cast<unsigned>(m_pid));
  if (!m_btdev)
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice constructor, non bluetooth bus type %d",
                static_cast<int>(m_bus_type));
  else if (m_bus_type == BusType::BLE)
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice constructor, is bluetooth low energy (%s)",
                m_ravlo ? "ravlo" : "blevextor");
  else
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice constructor, is bluetooth classic");
}

void PairingDevice::init() {
  if (!m_btdev) {
    {
      std::lock_guard lock(m_mutex);
      m_bt_connected = true;
    }
    m_realtime_bt_connected.store(true);
    VUROV_TRACE(kTag, runtime_log::kInfo, "device is not bluetooth so treating device the same as if bt_connected were true");
    return;
  }
  Subscriber<IIBluetoothDevice::BtFastConnect>::subscribe(m_btdev, immediateExecutor());
  Subscriber<IIBluetoothDevice::BtConnect>::subscribe(m_btdev, queueExecutor());
  Subscriber<IIBluetoothDevice::BtUnpair>::subscribe(m_btdev, queueExecutor());
  bool unknown;
  {
    std::lock_guard lock(m_mutex);
    unknown = m_radio == IIBluetoothBus::unknown_radio;
  }
  if (unknown && m_btdev->connected()) {
    std::string radio = m_btdev->connected_radio(m_path, m_bus_type);
    std::lock_guard lock(m_mutex);
    m_radio = std::move(radio);
  }
  if (runtime_log::enabled()) {
    std::lock_guard lock(m_mutex);
    VUROV_TRACE(kTag, runtime_log::kInfo, "device is bluetooth, m_bt_connected = %d, radio=%s", m_bt_connected ? 1 : 0,
                m_radio.c_str());
  }
}

PairingDevice::~PairingDevice() {
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::~PairingDevice (pid = 0x%x)", static_cast<unsigned>(m_pid));
  if (m_monitor)
    VUROV_TRACE(kTag, runtime_log::kWarning, "PairingDevice::~PairingDevice there is still an attached monitor, pid = 0x%x",
                static_cast<unsigned>(m_pid));
}

safe_executor PairingDevice::immediateExecutor() {
  return weak_executor(immediate(), std::weak_ptr<void>(weak_from_this()));
}

safe_executor PairingDevice::queueExecutor() { return weak_executor(m_queue, std::weak_ptr<void>(weak_from_this())); }

std::shared_ptr<IHardwareDevice> PairingDevice::self() { return shared_from_this(); }

future<void> PairingDevice::notConnected() {
  errcode = ErrorCode::NotConnected;
  errcode_str = nullptr;
  errcode_sys = 0;
  return make_exceptional_future<void>(VurovException::capture());
}

void PairingDevice::produceConnect() {
  auto device = self();
  Producer<IIHardwareDevice::Connect>::produce([device](IIHardwareDevice::Connect* s) { s->onConnect(device); },
                                               "PairingBus::Connect::onConnect");
}

void PairingDevice::produceDisconnect() {
  auto device = self();
  Producer<IIHardwareDevice::Connect>::produce([device](IIHardwareDevice::Connect* s) { s->onDisconnect(device); },
                                               "PairingBus::Connect::onDisconnect");
}

// ---- IIHardwareDevice ----------------------------------------------------------------------------

bool PairingDevice::connected() {
  if (!m_btdev) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::connected returning true (corded device always connected)");
    return true;
  }
  const bool now = m_btdev->connected();
  const bool before = m_realtime_bt_connected.exchange(now);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::connected realtime state was %d", before ? 1 : 0);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::connected realtime state now %d", now ? 1 : 0);
  bool changed;
  {
    std::lock_guard lock(m_mutex);
    changed = m_bt_connected != now;
  }
  if (changed) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::connected handling state change");
    if (now)
      onBtConnect(m_btdev->connected_radio(m_path, m_bus_type));
    else
      onBtDisconnect();
    {
      std::lock_guard lock(m_mutex);
      m_bt_connected = now;
    }
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::connected setting m_bt_connected to %d", now ? 1 : 0);
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::connected done handling state change");
  }
  std::lock_guard lock(m_mutex);
  const bool answer = m_hwdev && m_bt_connected;
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::connected returning (m_hwdev=%d && radio=%d) = %d",
              m_hwdev ? 1 : 0, m_bt_connected ? 1 : 0, answer ? 1 : 0);
  return answer;
}

bool PairingDevice::open() {
  std::shared_ptr<IHardwareDevice> hwdev, monitor;
  {
    std::lock_guard lock(m_mutex);
    if (m_hwdev && m_bt_connected) {
      hwdev = m_hwdev;
      monitor = m_monitor;
    }
  }
  if (!hwdev) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::open exit (true)");
    return true;
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::open m_bt_connected is true, so opening m_hwdev");
  const bool opened = hwdev->open();
  if (opened) {
    if (monitor) monitor->open();
    std::lock_guard lock(m_mutex);
    m_open = true;
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::open exit (%d)", opened ? 1 : 0);
  return opened;
}

void PairingDevice::close() {
  std::shared_ptr<IHardwareDevice> hwdev, monitor;
  {
    std::lock_guard lock(m_mutex);
    m_open = false;
    hwdev = m_hwdev;
    monitor = m_monitor;
  }
  if (hwdev) hwdev->close();
  if (monitor) monitor->close();
}

future<void> PairingDevice::write(std::vector<Byte> report, bool blocking) {
  if (m_btdev && !m_realtime_bt_connected.load()) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::write not m_realtime_bt_connected so returning NotConnected");
    return notConnected();
  }
  std::shared_ptr<IHardwareDevice> hwdev;
  {
    std::lock_guard lock(m_mutex);
    if (m_bt_connected) hwdev = m_hwdev;
  }
  if (hwdev) return hwdev->write(std::move(report), blocking);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::write exit (false, NotConnected)");
  return notConnected();
}

std::shared_ptr<IHardwareBus> PairingDevice::bus() { return m_bus.lock(); }

void PairingDevice::paths(std::vector<std::string>* list) {
  std::shared_ptr<IHardwareDevice> hwdev;
  {
    std::lock_guard lock(m_mutex);
    hwdev = m_hwdev;
  }
  if (hwdev)
    hwdev->paths(list);
  else
    list->push_back(m_path);
}

std::string PairingDevice::name() {
  bool ask;
  {
    std::lock_guard lock(m_mutex);
    ask = !m_name_from_btdev && m_btdev;
  }
  if (ask) {
    std::string given = m_btdev->name();
    if (!given.empty()) {
      std::lock_guard lock(m_mutex);
      m_name = std::move(given);
      m_name_from_btdev = true;
    }
  }
  std::lock_guard lock(m_mutex);
  return m_name;
}

int PairingDevice::bus_port() {
  if (m_bus_type != BusType::BLE) return 0;
  return m_ravlo ? 2 : 1;
}

bool PairingDevice::verify_connection_following_timeout() {
  std::shared_ptr<IHardwareDevice> hwdev;
  {
    std::lock_guard lock(m_mutex);
    hwdev = m_hwdev;
  }
  if (!hwdev) {
    VUROV_TRACE(kTag, runtime_log::kWarning, "PairingDevice::verify_connection_following_timeout() exit, false, m_hwdev is null");
    return false;
  }
  if (!m_realtime_bt_connected.load()) {
    VUROV_TRACE(kTag, runtime_log::kWarning,
                "PairingDevice::verify_connection_following_timeout() exit, false, m_realtime_bt_connected is false");
    return false;
  }
  if (!hwdev->verify_connection_following_timeout()) {
    if (m_btdev) data_disconnect(hwdev);
    VUROV_TRACE(kTag, runtime_log::kWarning,
                "PairingDevice::m_hwdev->verify_connection_following_timeout(hwdev) exit, false, result from lower layer");
    return false;
  }
  if (m_btdev && !m_btdev->verify_connection_following_timeout()) {
    VUROV_TRACE(kTag, runtime_log::kWarning,
                "PairingDevice::m_btdev->verify_connection_following_timeout() result from btdev is false");
    data_disconnect(hwdev);
    return false;
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::verify_connection_following_timeout() exit, returning %d", 1);
  return true;
}

FeatureProtocol PairingDevice::feature_protocol() {
  std::shared_ptr<IHardwareDevice> hwdev;
  {
    std::lock_guard lock(m_mutex);
    hwdev = m_hwdev;
  }
  const FeatureProtocol protocol = hwdev ? hwdev->feature_protocol() : FeatureProtocol::Vxr20;
  VUROV_TRACE(kTag, runtime_log::kInfo, "returning feature protocol %s", feature_protocol_name(protocol));
  return protocol;
}

// ---- for the pairing bus -------------------------------------------------------------------------

std::string PairingDevice::pairing() {
  std::lock_guard lock(m_mutex);
  return m_radio;
}

bool PairingDevice::visible() {
  if (!m_btdev) {
    VUROV_TRACE(kTag, runtime_log::kError, "PairingDevice::visible not a bt device");
    return true;
  }
  const std::string radio = pairing();
  if (radio.empty()) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::visible returning false, not paired");
    return false;
  }
  const bool answer = m_btdev->paired_on_radio(radio);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::visible returning %d", answer ? 1 : 0);
  return answer;
}

bool PairingDevice::detect_device_unpaired() {
  const std::string radio = pairing();
  if (radio.empty()) return true;
  if (!m_btdev || radio == IIBluetoothBus::unknown_radio) return false;
  // A known radio on which the object is paired no more.
  return !m_btdev->paired_on_radio(radio);
}

void PairingDevice::add_name(std::string name) {
  if (name.empty()) return;
  std::lock_guard lock(m_mutex);
  if (m_name.empty()) m_name = std::move(name);
}

void PairingDevice::data_connect(std::shared_ptr<IHardwareDevice> hwdev) {
  bool reading, fastDisconnect, btConnected, writes;
  {
    std::lock_guard lock(m_mutex);
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::data_connect enter, hid=%d->1 and bt=%d", m_hwdev ? 1 : 0,
                m_bt_connected ? 1 : 0);
    if (m_hwdev || !hwdev) return;
    m_hwdev = hwdev;
    reading = m_reading;
    fastDisconnect = m_fast_disconnect;
    btConnected = m_bt_connected;
    writes = m_writes;
  }
  if (reading) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::data_connect reading, so subscribing to connected device");
    Subscriber<IIHardwareDevice::Read>::subscribe(hwdev, immediateExecutor());
  }
  if (fastDisconnect) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::data_connect m_fast_disconnect, so subscribing to connected device");
    Subscriber<IIHardwareDevice::FastDisconnect>::subscribe(hwdev, immediateExecutor());
  }
  if (btConnected) produceConnect();
  if (writes) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::data_connect logging writes, so subscribing to connected device");
    Subscriber<IIHardwareDevice::Write>::subscribe(hwdev, immediateExecutor());
  }
}

void PairingDevice::data_disconnect(const std::shared_ptr<IHardwareDevice>& channel) {
  std::shared_ptr<IHardwareDevice> dropped;
  bool btConnected;
  {
    std::lock_guard lock(m_mutex);
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::data_disconnect enter, hid=%d->0 and bt=%d", m_hwdev ? 1 : 0,
                m_bt_connected ? 1 : 0);
    // A channel that is no longer the data channel (a newer one took its place) is not
    // dropped in its name.
    if (channel && channel != m_hwdev) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::data_disconnect exit, not the data channel");
      return;
    }
    dropped = std::exchange(m_hwdev, nullptr);
    btConnected = m_bt_connected;
  }
  if (!dropped) return;
  // What the dropped channel still says (a late fast disconnect, a read) no longer
  // speaks for this device, which may already stand on a new channel.
  Subscriber<IIHardwareDevice::Read>::unsubscribe(dropped);
  Subscriber<IIHardwareDevice::Write>::unsubscribe(dropped);
  Subscriber<IIHardwareDevice::FastDisconnect>::unsubscribe(dropped);
  if (btConnected) produceDisconnect();
}

void PairingDevice::update_pairing(std::string radio) {
  if (radio.empty()) {
    VUROV_TRACE(kTag, runtime_log::kWarning, "PairingDevice::update_pairing asked to update to null radio");
    return;
  }
  {
    std::lock_guard lock(m_mutex);
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::update_pairing was %s now %s", m_radio.c_str(), radio.c_str());
    if (radio == m_radio) return;
    m_radio = std::move(radio);
  }
  if (auto bus = m_bus.lock()) bus->expose_device_if_visible(shared_from_this());
}

void PairingDevice::add_monitor(std::shared_ptr<IHardwareDevice> monitor) {
  if (!monitor) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::add_monitor enter, null hwdev");
    return;
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::add_monitor enter, path=%s", monitor->path().c_str());
  bool open, reading;
  {
    std::lock_guard lock(m_mutex);
    m_monitor = monitor;
    open = m_open;
    reading = m_reading;
  }
  if (open) monitor->open();
  if (reading) {
    Subscriber<IIHardwareDevice::Read>::subscribe(monitor, immediateExecutor());
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::add_monitor successfully subscribed to read monitor");
  }
}

std::shared_ptr<IHardwareDevice> PairingDevice::remove_monitor(std::shared_ptr<IHardwareDevice> monitor) {
  std::shared_ptr<IHardwareDevice> attached;
  {
    std::lock_guard lock(m_mutex);
    attached = m_monitor;
  }
  if (!attached) return nullptr;
  if (monitor && monitor != attached && monitor->path() != attached->path()) return nullptr;
  bool open;
  {
    std::lock_guard lock(m_mutex);
    if (m_monitor != attached) return nullptr;  // another call took it meanwhile
    m_monitor.reset();
    open = m_open;
  }
  if (open) attached->close();
  return attached;
}

// ---- Bluetooth events ----------------------------------------------------------------------------

void PairingDevice::onBtFastConnect(std::string) {
  const bool before = m_realtime_bt_connected.exchange(true);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::onBtFastConnect m_realtime_bt_connected=%d->1", before ? 1 : 0);
}

void PairingDevice::onBtFastDisconnect() {
  const bool before = m_realtime_bt_connected.exchange(false);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::onBtFastDisconnect realtime_bt_connected=%d->0", before ? 1 : 0);
}

void PairingDevice::onBtConnect(std::string radio) {
  if (runtime_log::enabled()) {
    std::lock_guard lock(m_mutex);
    VUROV_TRACE(kTag, runtime_log::kInfo,
                "PairingDevice::onBtConnect enter, device was m_bt_connected=%d, radio=%s, new radio=%s",
                m_bt_connected ? 1 : 0, m_radio.c_str(), radio.c_str());
  }
  update_pairing(radio);
  std::shared_ptr<IHardwareDevice> hwdev, monitor;
  bool reading;
  {
    std::lock_guard lock(m_mutex);
    if (m_bt_connected) return;
    m_bt_connected = true;
    hwdev = m_hwdev;
    monitor = m_monitor;
    reading = m_reading;
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::onBtConnect setting m_bt_connected to true");
  if (hwdev) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::onBtConnect device now paired to radio %s", radio.c_str());
    if (reading) {
      VUROV_TRACE(kTag, runtime_log::kInfo,
                  "PairingDevice::onBtConnect reading so ensure hwdev is open (should already be open, but we're making sure)");
      if (!hwdev->open())
        VUROV_TRACE(kTag, runtime_log::kWarning, "PairingDevice::onBtConnect reading but could not open device on bt connect");
    } else {
      VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::onBtConnect not reading so no need to open device");
    }
    produceConnect();
  }
  if (monitor && reading && !monitor->open())
    VUROV_TRACE(kTag, runtime_log::kWarning, "PairingDevice::onBtConnect reading but could not open monitor on bt connect");
}

void PairingDevice::onBtPairingResolve(std::string radio) {
  bool unknown;
  {
    std::lock_guard lock(m_mutex);
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::onBtPairingResolve enter, device was radio=%s, now radio=%s",
                m_radio.c_str(), radio.c_str());
    unknown = m_radio == IIBluetoothBus::unknown_radio;
  }
  if (unknown) update_pairing(std::move(radio));
}

void PairingDevice::onBtDisconnect() {
  std::shared_ptr<IHardwareDevice> hwdev, monitor;
  {
    std::lock_guard lock(m_mutex);
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::onBtDisconnect enter, device was m_bt_connected=%d paired to %s",
                m_bt_connected ? 1 : 0, m_radio.c_str());
    if (!m_bt_connected) return;
    m_bt_connected = false;
    hwdev = m_hwdev;
    monitor = m_monitor;
  }
  if (hwdev) {
    hwdev->close();
    Producer<IIHardwareDevice::FastDisconnect>::produce(
        [](IIHardwareDevice::FastDisconnect* s) { s->onFastDisconnect(); }, "PairingBus::FastDisconnect::onFastDisconnect");
    produceDisconnect();
  }
  if (monitor) monitor->close();
}

void PairingDevice::onBtUnpair(std::string radio) {
  {
    std::lock_guard lock(m_mutex);
    if (radio == m_radio) {
      m_radio.clear();
    } else {
      VUROV_TRACE(kTag, runtime_log::kWarning, "PairingDevice::onBtUnpair wrong radio unpaired: %s", radio.c_str());
      VUROV_TRACE(kTag, runtime_log::kWarning, "PairingDevice::onBtUnpair device was paired to: %s", m_radio.c_str());
    }
  }
  if (auto bus = m_bus.lock()) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::onBtUnpair telling bus about unpairing");
    bus->process_unpair(shared_from_this());
  }
}

// ---- subscription hooks and the channels' events -------------------------------------------------

void PairingDevice::on_subscribe(IIHardwareDevice::Read*) {
  std::shared_ptr<IHardwareDevice> hwdev, monitor;
  {
    std::lock_guard lock(m_mutex);
    if (m_reading) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::on_subscribe already reading");
      return;
    }
    m_reading = true;
    hwdev = m_hwdev;
    monitor = m_monitor;
  }
  if (hwdev)
    Subscriber<IIHardwareDevice::Read>::subscribe(hwdev, immediateExecutor());
  else
    VUROV_TRACE(kTag, runtime_log::kWarning, "PairingDevice::on_subscribe (read) m_hwdev is nullptr");
  if (monitor)
    Subscriber<IIHardwareDevice::Read>::subscribe(monitor, immediateExecutor());
  else
    VUROV_TRACE(kTag, runtime_log::kWarning, "PairingDevice::on_subscribe (read) m_monitor is nullptr");
}

void PairingDevice::on_subscribe(IIHardwareDevice::Write*) {
  std::shared_ptr<IHardwareDevice> hwdev;
  {
    std::lock_guard lock(m_mutex);
    m_writes = true;
    hwdev = m_hwdev;
  }
  if (hwdev)
    Subscriber<IIHardwareDevice::Write>::subscribe(hwdev, immediateExecutor());
  else
    VUROV_TRACE(kTag, runtime_log::kWarning, "PairingDevice::on_subscribe (write) m_hwdev is nullptr");
}

void PairingDevice::on_subscribe(IIHardwareDevice::FastDisconnect*) {
  std::shared_ptr<IHardwareDevice> hwdev;
  {
    std::lock_guard lock(m_mutex);
    m_fast_disconnect = true;
    hwdev = m_hwdev;
  }
  if (hwdev)
    Subscriber<IIHardwareDevice::FastDisconnect>::subscribe(hwdev, immediateExecutor());
  else
    VUROV_TRACE(kTag, runtime_log::kWarning, "PairingDevice::on_subscribe (FastDisconnnect) hwdev is nullptr");
}

void PairingDevice::on_subscribe(IIHardwareDevice::Connect*) {
  if (m_btdev) connected();
}

void PairingDevice::onRead(std::vector<Byte> report, uint32_t value, uint32_t length) {
  Producer<IIHardwareDevice::Read>::produce(
      [report = std::move(report), value, length](IIHardwareDevice::Read* s) { s->onRead(report, value, length); },
      "PairingDevice::Read::onRead");
}

void PairingDevice::onTrafficRead(std::vector<Byte> report, ErrorCode result, uint32_t value) {
  Producer<IIHardwareDevice::Write>::produce(
      [report = std::move(report), result, value](IIHardwareDevice::Write* s) { s->onTrafficRead(report, result, value); },
      "PairingDevice::Write::onTrafficRead");
}

void PairingDevice::onWrite(std::vector<Byte> report, ErrorCode result, uint32_t value) {
  Producer<IIHardwareDevice::Write>::produce(
      [report = std::move(report), result, value](IIHardwareDevice::Write* s) { s->onWrite(report, result, value); },
      "PairingDevice::Write::onWrite");
}

void PairingDevice::onFastDisconnect() {
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingDevice::onFastDisconnect producing fast disconnect event");
  Producer<IIHardwareDevice::FastDisconnect>::produce([](IIHardwareDevice::FastDisconnect* s) { s->onFastDisconnect(); },
                                                      "PairingBus::FastDisconnect::onFastDisconnect");
}

}  // namespace vurov
