/*
 * Presents one receiver slot as a device, passing its operations to the shared bus with the slot's
 * index where the call needs one. Operations first obtain the bus through lockBus, and when it is
 * gone they return an error, a null handle or do nothing. The two kinds of pairing record are
 * cached after the first successful answer, each under its own mutex. Continuations hold the
 * device weakly, so a pending answer does not keep it alive.
 */
#include "CrossPlatform/vurov/Source/TavrinDevice.h"

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/TavrinBus.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/Source/Vxr10Message.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"

namespace vurov {
namespace {

constexpr const char* kTag = "TavrinDevice";

// Caches the first record that arrives and hands every caller that first record.
template <class Record>
Record keep_first(std::mutex& mutex, bool& valid, Record& cached, const Record& arrived) {
  // Two callers can both miss the cache and both ask the bus; the answer that gets here second is
  // dropped in favour of the stored one. The return value is copied while the lock is still held.
  std::lock_guard lock(mutex);
  if (!valid) {
    cached = arrived;
    valid = true;
  }
  return cached;
}

}  // namespace

// The bus must not be null, as its path is read at once. The index is appended to keep slots of
// one bus apart: path P with index 2 gives "P:2". The bus is copied into m_bus, not moved, because
// the body still uses it.
TavrinDevice::TavrinDevice(std::shared_ptr<TavrinBus> bus, int32_t index, int32_t pid, DeviceType deviceType,
                           ProtocolType protocolType, bool connected)
    : SharedLinkDevice(bus->path() + ":" + std::to_string(index), pid, connected, kTag),
      m_bus(bus),
      m_index(index),
      m_deviceType(deviceType),
      m_protocolType(protocolType) {
  share_internal_job_queue(bus->internal_job_queue());
  const int32_t count = ++g_instanceCount;
  VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinDevice::TavrinDevice(pid = %04x). Number of instances now: %d", pid,
              count);
}

TavrinDevice::~TavrinDevice() {
  const int32_t count = --g_instanceCount;
  VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinDevice::~TavrinDevice(pid = %04x). Number of instances now: %d", product_id(),
              count);
}

// Needs a shared_ptr to own the device already; in the constructor weak_from_this would be empty.
safe_executor TavrinDevice::weakExecutor() {
  return weak_executor(internal_job_queue(), std::weak_ptr<void>(weak_from_this()));
}

future<void> TavrinDevice::write(std::vector<Byte> report, bool blocking) {
  // Slots count from 0 but the report's device index from 1, so index 2 is sent as 3, over
  // whatever the caller put there. A report too short to hold that byte goes on unchanged.
  if (report.size() > vxr10::kDeviceIndex) report[vxr10::kDeviceIndex] = static_cast<Byte>(m_index + 1);
  auto bus = lockBus();
  // The refusal is asked for even when the bus is null, and a returned future ends the write
  // before the bus is used.
  if (auto refused = refused_write(bus != nullptr)) return std::move(*refused);
  return bus->unsequenced_write(std::move(report), blocking);
}

std::shared_ptr<IHardwareBus> TavrinDevice::bus() { return lockBus(); }

std::string TavrinDevice::name() { return get_and_catch(name_async()); }

future<std::string> TavrinDevice::name_async() {
  auto bus = lockBus();
  if (!bus) return make_exceptional_future<std::string>(VurovExceptionDeviceRemoved());
  auto self = shared_from_this();
  auto name = bus->get_devname(m_index);
  name.on(weakExecutor());
  return name.then([](future<std::string>& f) { return f.get(); }, "TavrinDevice::name_async");
}

PlatformHandle TavrinDevice::handle() {
  auto bus = lockBus();
  return bus ? bus->hardware_device()->handle() : nullptr;
}

void TavrinDevice::follow_link_writes() {
  if (auto bus = lockBus()) bus->want_writes();
}

future<void> TavrinDevice::set_configured_async() {
  auto bus = lockBus();
  if (!bus) return failed_write(ErrorCode::DeviceRemoved);
  // No slot index is passed, so this request goes to the bus as a whole, as does shutdown_async
  // below.
  return bus->set_software_present();
}

future<void> TavrinDevice::shutdown_async() {
  auto bus = lockBus();
  if (!bus) return failed_write(ErrorCode::DeviceRemoved);
  return bus->shutdown_async();
}

future<PairingInfo> TavrinDevice::pairing_info() {
  {
    // The lock ends with this block, before the bus is asked: keep_first locks the same
    // non-recursive mutex when the answer arrives.
    std::lock_guard lock(m_pairingCacheMutex);
    if (m_pairingCacheValid) return make_ready_future(PairingInfo(m_pairingInfo));
  }
  auto bus = lockBus();
  if (!bus) return make_exceptional_future<PairingInfo>(VurovExceptionDeviceRemoved());
  auto self = std::static_pointer_cast<TavrinDevice>(shared_from_this());
  auto answer = bus->get_pairing_info(m_index);
  answer.on(weakExecutor());
  std::weak_ptr<TavrinDevice> weak = self;
  return answer.then(
      [weak](future<PairingInfo>& f) {
        // If get throws, nothing is cached and a later call asks the bus again.
        PairingInfo arrived = f.get();
        auto device = weak.lock();
        // With the device gone there is no cache to fill, but the caller still gets the record.
        if (!device) return arrived;
        return keep_first(device->m_pairingCacheMutex, device->m_pairingCacheValid, device->m_pairingInfo, arrived);
      },
      "TavrinDevice::pairing_info");
}

future<BleTorvPairing::Info> TavrinDevice::ble_torv_pairing_info() {
  {
    // This cache has its own mutex and flag, so filling one kind of record does not mark the other
    // as valid.
    std::lock_guard lock(m_bleTorvCacheMutex);
    if (m_bleTorvCacheValid) return make_ready_future(BleTorvPairing::Info(m_bleTorvPairingInfo));
  }
  auto bus = lockBus();
  if (!bus) return make_exceptional_future<BleTorvPairing::Info>(VurovExceptionDeviceRemoved());
  auto self = std::static_pointer_cast<TavrinDevice>(shared_from_this());
  auto answer = bus->get_ble_torv_pairing_info(m_index);
  answer.on(weakExecutor());
  std::weak_ptr<TavrinDevice> weak = self;
  return answer.then(
      [weak](future<BleTorvPairing::Info>& f) {
        BleTorvPairing::Info arrived = f.get();
        auto device = weak.lock();
        if (!device) return arrived;
        return keep_first(device->m_bleTorvCacheMutex, device->m_bleTorvCacheValid, device->m_bleTorvPairingInfo,
                          arrived);
      },
      "TavrinDevice::ble_torv_pairing_info");
}

}  // namespace vurov
