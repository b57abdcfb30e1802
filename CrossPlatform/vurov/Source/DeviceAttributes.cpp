// The device object's attribute queries (receiver, paths, name, handle, the receiver's
// pairing records of its slot) and the tests of where it stands: a receiver itself, paired
// to a receiver of one of three families, or neither. Every answer comes from the hardware
// device; only the name is kept once read.

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/IHardwareBus.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

constexpr const char* kTag = "Device";

}  // namespace

// ---- attribute queries -----------------------------------------------------------------------

future<std::shared_ptr<IReceiver>> Device::receiver_async() {
  Device* device = this;
  return job_executor().run_impl(
      [device]() -> std::shared_ptr<IReceiver> {
        std::shared_ptr<IReceiver> receiver;
        if (auto bus = device->m_link->hwdev()->bus()) receiver = std::dynamic_pointer_cast<IReceiver>(bus);
        VUROV_TRACE(kTag, 2, receiver ? "-api- Device::receiver_async pid=0x%x paired to receiver"
                                      : "-api- Device::receiver_async pid=0x%x not paired to receiver",
                    device->pid());
        return receiver;
      },
      "receiver_async");
}

std::shared_ptr<IReceiver> Device::receiver() { return get_and_catch(receiver_async()); }

future<std::vector<std::string>> Device::paths_async() {
  Device* device = this;
  return job_executor().run_impl(
      [device] {
        std::vector<std::string> list;
        device->m_link->hwdev()->paths(&list);
        VUROV_TRACE(kTag, 2, "Device::paths_async returning %u paths:", static_cast<unsigned>(list.size()));
        for (const auto& path : list) VUROV_TRACE(kTag, 2, "Device::paths_async path %s", path.c_str());
        return list;
      },
      "paths_async");
}

void Device::paths(std::vector<std::string>* list) { *list = get_and_catch(paths_async()); }

future<std::string> Device::name_async() {
  {
    std::lock_guard lock(m_name_mutex);
    if (m_name) return make_ready_future(*m_name);
  }
  Device* device = this;
  return job_executor().run_impl(
      [device]() -> future<std::string> {
        const uint32_t pid = device->pid();
        return device->m_link->hwdev()->name_async().on(device->inline_executor()).then(
            [device, pid](future<std::string> named) {
              std::string name = named.get();
              {
                std::lock_guard lock(device->m_name_mutex);
                device->m_name = name;
              }
              VUROV_TRACE(kTag, 2, "Device::name_async pid=0x%x returning %s", pid, name.c_str());
              return name;
            },
            "");
      },
      "name_async");
}

std::string Device::name() { return get_and_catch(name_async()); }

future<PlatformHandle> Device::handle_async() {
  Device* device = this;
  return job_executor().run_impl([device] { return device->m_link->hwdev()->handle(); }, "");
}

PlatformHandle Device::handle() { return get_and_catch(handle_async()); }

// ---- pairing records of the receiver ---------------------------------------------------------

namespace {

// Asks the receiver, through the paired hardware device, for one of the slot's records on
// the device executor; the job holds the hardware device until it has run.
template <class Record, class Ask>
future<Record> ask_receiver(std::shared_ptr<IHardwareDevice> hwdev, DeviceExecutor jobs, Ask ask,
                            const char* job_name) {
  auto paired = std::dynamic_pointer_cast<IPairedHardwareDevice>(std::move(hwdev));
  if (!paired) return make_exceptional_future<Record>(VurovExceptionWrongType());
  return jobs.run_impl([paired, ask]() -> future<Record> { return ask(*paired); }, job_name);
}

}  // namespace

future<PairingInfo> Device::pairing_info() {
  return ask_receiver<PairingInfo>(
      m_link->hwdev(), job_executor(), [](IPairedHardwareDevice& paired) { return paired.pairing_info(); },
      "pairing_info_async");
}

future<BleTorvPairing::Info> Device::ble_torv_pairing_info() {
  return ask_receiver<BleTorvPairing::Info>(
      m_link->hwdev(), job_executor(), [](IPairedHardwareDevice& paired) { return paired.ble_torv_pairing_info(); },
      "ble_torv_pairing_info_async");
}

// ---- receiver kinds --------------------------------------------------------------------------

bool Device::is_receiver() {
  std::shared_ptr<Device> self = shared_from_this();
  return std::dynamic_pointer_cast<IReceiver>(self) != nullptr;
}

bool Device::has_receiver() { return receiver() != nullptr; }

bool Device::is_receiver_of(uint32_t pairing_method) {
  std::shared_ptr<Device> self = shared_from_this();
  if (!is_receiver()) return false;
  return std::dynamic_pointer_cast<IReceiver>(self)->pairing_method() == pairing_method;
}

bool Device::is_device_of(uint32_t pairing_method) {
  if (m_link->bus_type() != BusType::Tavrin) return false;
  if (!has_receiver()) return false;
  auto paired = receiver();
  return paired && paired->pairing_method() == pairing_method;
}

bool Device::is_ble_torv_receiver() { return is_receiver_of(IIReceiver::kPairingBleTorv); }
bool Device::is_ble_torv_device() { return is_device_of(IIReceiver::kPairingBleTorv); }
bool Device::is_tavrin_receiver() { return is_receiver_of(IIReceiver::kPairingRegister); }
bool Device::is_tavrin_device() { return is_device_of(IIReceiver::kPairingRegister); }
bool Device::is_tavrin_ready_receiver() { return is_receiver_of(IIReceiver::kPairingRegisterOlderReceiver); }
bool Device::is_tavrin_ready_device() { return is_device_of(IIReceiver::kPairingRegisterOlderReceiver); }

}  // namespace vurov
