#include "CrossPlatform/vurov/Source/Vxr10Command.h"

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

constexpr const char* kTag = "Vxr10Command";
const std::vector<uint32_t> kNoEcho;
const std::vector<uint32_t> kEchoSubRegister{0};

future<std::vector<Byte>> send(const std::shared_ptr<IDevice>& device, const std::vector<Byte>& request,
                               const std::vector<uint32_t>& echo = kNoEcho) {
  return device->send(request, Cached::No, echo, MergeFunction{}, 0, RequestOptions::None);
}

void set_error(ErrorCode code, const char* text = nullptr) {
  errcode = code;
  errcode_str = text;
  errcode_sys = 0;
}

bool null_device(const std::shared_ptr<IDevice>& device) {
  if (device) return false;
  set_error(ErrorCode::Vxr10InvalidParamValue, "null device pointer passed to Vxr10Command!");
  VUROV_TRACE(kTag, runtime_log::kInfo, "Vxr10Command exit (false, null device pointer)");
  return true;
}

// Sends and waits; false with the last error set for a failure or a reply under 7 bytes.
bool send_and_wait(const std::shared_ptr<IDevice>& device, const std::vector<Byte>& request, std::vector<Byte>& reply) {
  reply = get_and_catch(send(device, request));
  if (reply.empty()) return false;
  if (reply.size() < vxr10::kShortSize) {
    set_error(ErrorCode::CommandResponseTooShort);
    return false;
  }
  return true;
}

bool send_and_wait(const std::shared_ptr<IDevice>& device, const std::vector<Byte>& request) {
  std::vector<Byte> reply;
  return send_and_wait(device, request, reply);
}

bool lock_command(const std::shared_ptr<IDevice>& device, const std::vector<Byte>& request, const char* name) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "Vxr10Command::%s enter", name);
  std::vector<Byte> reply;
  reply = get_and_catch(send(device, request));
  if (reply.empty()) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinBus::VXR_DEVICE_CONNECTION_AND_DISCONNECTION exit (false, error)");
    return false;
  }
  if (reply.size() < vxr10::kShortSize) {
    set_error(ErrorCode::CommandResponseTooShort);
    VUROV_TRACE(kTag, runtime_log::kInfo,
                "TavrinBus::VXR_DEVICE_CONNECTION_AND_DISCONNECTION exit (false, CommandResponseTooShort)");
    return false;
  }
  return true;
}

// The judgement of the session, password and feature-mask commands: a failed request is
// NoResponse, a short reply CommandResponseTooShort, another register CommandResponseInvalid.
bool checked_register_reply(const std::shared_ptr<IDevice>& device, const std::vector<Byte>& request,
                            std::vector<Byte>& reply) {
  reply = get_and_catch(send(device, request));
  if (reply.empty()) {
    set_error(ErrorCode::NoResponse);
    return false;
  }
  if (reply.size() < vxr10::kShortSize) {
    set_error(ErrorCode::CommandResponseTooShort);
    return false;
  }
  if (reply[vxr10::kRegister] != request[vxr10::kRegister]) {
    set_error(ErrorCode::CommandResponseInvalid);
    return false;
  }
  return true;
}

bool null_device_named(const std::shared_ptr<IDevice>& device, const char* text, const char* line) {
  if (device) return false;
  set_error(ErrorCode::Vxr10InvalidParamValue, text);
  VUROV_TRACE(kTag, runtime_log::kInfo, "%s", line);
  return true;
}

// A future that is already fulfilled with a zeroed result (null device pointer).
template <class T>
future<T> ready(T value) {
  return make_ready_future(std::move(value));
}

}  // namespace

future<void> Vxr10Command::set_receiver_connection_state(std::shared_ptr<IDevice> device, bool reportAll,
                                                         RequestOptions options) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "Vxr10Command::set_receiver_connection_state enter");
  auto reply = device->send(vxr10::set_receiver_connection_state_request(reportAll), Cached::No, kNoEcho,
                            MergeFunction{}, 0, options);
  reply.on(immediate());
  return reply.then([](future<std::vector<Byte>>& f) { f.get(); }, "set_receiver_connection_state");
}

future<Vxr10Command::ReceiverConnectionStateResponse> Vxr10Command::read_receiver_connection_state(
    std::shared_ptr<IDevice> device) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "Vxr10Command::read_receiver_connection_state enter");
  auto reply = send(device, vxr10::read_receiver_connection_state_request());
  reply.on(immediate());
  return reply.then(
      [](future<std::vector<Byte>>& f) {
        const auto state = vxr10::decode_connection_state(f.get());
        VUROV_TRACE(kTag, runtime_log::kInfo,
                    "Vxr10Command::read_receiver_connection_state got connectedDevices=%d remainingSlots=%d",
                    state.connectedDevices, state.remainingSlots);
        return state;
      },
      "read_receiver_connection_state");
}

future<Vxr10Command::ReceiverPairedDeviceNameResponse> Vxr10Command::read_receiver_paired_device_name(
    std::shared_ptr<IDevice> device, int slotIndex, int part, bool bleTorvReceiver) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "Vxr10Command::read_receiver_paired_device_name enter");
  if (part == 0 && bleTorvReceiver) {
    auto first = read_receiver_paired_device_name(device, slotIndex, 1, true);
    return first.then(
        [device, slotIndex](future<ReceiverPairedDeviceNameResponse>& f) {
          ReceiverPairedDeviceNameResponse joined = f.get();
          const int length = joined.device_name_length;
          if (length == 0) {
            VUROV_TRACE(kTag, runtime_log::kError,
                        "Vxr10Command::read_receiver_paired_device_name got device_name_length=0");
            return ReceiverPairedDeviceNameResponse{};
          }
          const int further = vxr10::ble_torv_name_further_parts(length);
          std::vector<future<ReceiverPairedDeviceNameResponse>> parts;
          for (int p = 2; p <= further + 1; ++p)
            parts.push_back(read_receiver_paired_device_name(device, slotIndex, p, true));
          for (auto& next : parts) joined.name += next.get().name;
          joined.name.resize(static_cast<size_t>(length), '\0');
          VUROV_TRACE(kTag, runtime_log::kInfo, "Vxr10Command::read_receiver_paired_device_name got name=%s",
                      joined.name.c_str());
          return joined;
        },
        "read_receiver_paired_device_name");
  }
  auto reply = send(device, vxr10::read_paired_device_name_request(slotIndex, bleTorvReceiver, part), kEchoSubRegister);
  reply.on(device->internal_job_queue());
  return reply.then(
      [bleTorvReceiver, part](future<std::vector<Byte>>& f) {
        const auto bytes = f.get();
        if (bleTorvReceiver) {
          auto result = vxr10::decode_ble_torv_device_name_part(bytes, part);
          VUROV_TRACE(kTag, runtime_log::kInfo, "Vxr10Command::read_receiver_paired_device_name got name=%s, part=%d",
                      result.name.c_str(), part);
          return result;
        }
        auto result = vxr10::decode_tavrin_device_name(bytes);
        VUROV_TRACE(kTag, runtime_log::kInfo, "Vxr10Command::read_receiver_paired_device_name got name=%s",
                    result.name.c_str());
        return result;
      },
      "read_receiver_paired_device_name");
}

future<void> Vxr10Command::short_register_bit_operation_async(std::shared_ptr<IDevice> device, Byte reg, Byte set1,
                                                              Byte set2, Byte set3, Byte clear1, Byte clear2,
                                                              Byte clear3) {
  auto wrote = short_register_bit_operation_wrote_async(std::move(device), reg, set1, set2, set3, clear1, clear2, clear3);
  wrote.on(immediate());
  return wrote.then([](future<bool>& f) { f.get(); }, "short_register_bit_operation_async");
}

future<bool> Vxr10Command::short_register_bit_operation_wrote_async(std::shared_ptr<IDevice> device, Byte reg,
                                                                    Byte set1, Byte set2, Byte set3, Byte clear1,
                                                                    Byte clear2, Byte clear3) {
  VUROV_TRACE(kTag, runtime_log::kInfo,
              "TavrinBus::short_register_bit_operation_async(%02x: set %02x %02x %02x clear %02x %02x %02x ) enter", reg,
              set1, set2, set3, clear1, clear2, clear3);
  const Bytes read = vxr10::short_register_read_request(reg);
  auto reply = send(device, read);
  reply.on(device->internal_job_queue());
  return reply.then(
      [device, read, set = std::array<Byte, 3>{set1, set2, set3},
       clear = std::array<Byte, 3>{clear1, clear2, clear3}](future<std::vector<Byte>>& f) -> future<bool> {
        auto bytes = f.get();
        bytes.resize(std::max(bytes.size(), vxr10::kShortSize), 0);
        Bytes write = read;
        write[vxr10::kSubId] = vxr10::SubId::WriteShort;
        bool changed = false;
        for (size_t i = 0; i < 3; ++i) {
          const Byte old = bytes[vxr10::kParams + i];
          // A bit named in both masks ends up set.
          write[vxr10::kParams + i] = static_cast<Byte>((old & ~clear[i]) | set[i]);
          changed = changed || write[vxr10::kParams + i] != old;
        }
        if (!changed) {
          VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinBus::short_register_bit_operation_async exit (true, no change)");
          return make_ready_future(false);
        }
        auto written = send(device, write);
        written.on(immediate());
        return written.then(
            [](future<std::vector<Byte>>& w) {
              w.get();
              VUROV_TRACE(kTag, runtime_log::kInfo, "TavrinBus::short_register_bit_operation_async exit (true, success)");
              return true;
            },
            "short_register_bit_operation_async 2");
      },
      "short_register_bit_operation_async 1");
}

bool Vxr10Command::short_register_bit_operation(std::shared_ptr<IDevice> device, Byte reg, Byte set1, Byte set2,
                                                Byte set3, Byte clear1, Byte clear2, Byte clear3) {
  VUROV_TRACE(kTag, runtime_log::kInfo,
              "TavrinBus::short_register_bit_operation(%02x: set %02x %02x %02x clear %02x %02x %02x ) enter", reg, set1,
              set2, set3, clear1, clear2, clear3);
  get_and_catch(short_register_bit_operation_async(std::move(device), reg, set1, set2, set3, clear1, clear2, clear3));
  return errcode == ErrorCode::Success;
}

bool Vxr10Command::set_config_pending(std::shared_ptr<IDevice> device, uint32_t bit) {
  std::vector<Byte> reply;
  if (!send_and_wait(device, vxr10::config_pending_read_request(), reply)) return false;
  return send_and_wait(device, vxr10::config_pending_write_request(reply, bit));
}

bool Vxr10Command::open_lock(std::shared_ptr<IDevice> device) {
  return lock_command(device, vxr10::open_lock_request(), "open_lock");
}
bool Vxr10Command::open_lock_Vantrel2(std::shared_ptr<IDevice> device) {
  return lock_command(device, vxr10::open_lock_Vantrel2_request(), "open_lock_Vantrel2");
}
bool Vxr10Command::close_lock(std::shared_ptr<IDevice> device) {
  return lock_command(device, vxr10::close_lock_request(), "close_lock");
}
bool Vxr10Command::unpair(std::shared_ptr<IDevice> device, uint32_t deviceIndex) {
  return send_and_wait(device, vxr10::unpair_request(deviceIndex));
}

std::vector<Byte> Vxr10Command::get_activity(std::shared_ptr<IDevice> device) {
  constexpr size_t kCounters = 6;
  std::vector<Byte> reply = get_and_catch(send(device, vxr10::get_activity_request()));
  if (reply.empty()) return {};
  if (reply.size() < vxr10::kParams + kCounters) {
    set_error(ErrorCode::CommandResponseTooShort);
    return {};
  }
  return std::vector<Byte>(reply.begin() + vxr10::kParams, reply.begin() + vxr10::kParams + kCounters);
}

bool Vxr10Command::ble_torv_read_discovery_status(std::shared_ptr<IDevice> device, int32_t* status) {
  if (null_device(device)) return false;
  std::vector<Byte> reply;
  if (!send_and_wait(device, vxr10::ble_torv_read_discovery_status_request(), reply)) return false;
  if (status) *status = reply[vxr10::kParams];
  return true;
}

bool Vxr10Command::ble_torv_perform_discovery(std::shared_ptr<IDevice> device, int32_t first, int32_t second) {
  if (null_device(device)) return false;
  return send_and_wait(device, vxr10::ble_torv_perform_discovery_request(first, second));
}

bool Vxr10Command::ble_torv_pair(std::shared_ptr<IDevice> device, const std::string& address, int32_t first,
                                 int32_t second) {
  if (null_device(device)) return false;
  std::array<Byte, 6> bytes{};
  if (!vxr10::parse_address_text(address, bytes)) {
    set_error(ErrorCode::Vxr10InvalidParamValue, "address is not six hexadecimal parts");
    return false;
  }
  return send_and_wait(device, vxr10::ble_torv_pair_request(bytes, first, second));
}

bool Vxr10Command::ble_torv_cancel_pairing(std::shared_ptr<IDevice> device) {
  if (null_device(device)) return false;
  return send_and_wait(device, vxr10::ble_torv_cancel_pairing_request());
}

bool Vxr10Command::ble_torv_unpair(std::shared_ptr<IDevice> device, uint32_t deviceIndex) {
  if (null_device(device)) return false;
  return send_and_wait(device, vxr10::ble_torv_unpair_request(deviceIndex));
}

future<vxr10::PairingInfo> Vxr10Command::read_pairing_info(std::shared_ptr<IDevice> device, int slotIndex) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "Vxr10Command::read_pairing_info enter");
  if (null_device_named(device, "null device pointer passed to Vxr10Command::read_pairing_info!",
                        "Vxr10Command::read_pairing_info exit (false, null device pointer)"))
    return ready(vxr10::PairingInfo{});
  auto reply = send(device, vxr10::read_pairing_info_request(slotIndex), kEchoSubRegister);
  reply.on(immediate());
  return reply.then([](future<std::vector<Byte>>& f) { return vxr10::decode_pairing_info(f.get()); },
                    "read_pairing_info");
}

future<vxr10::BleTorvPairingInfo> Vxr10Command::ble_torv_read_pairing_info(std::shared_ptr<IDevice> device,
                                                                           int slotIndex) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "Vxr10Command::ble_torv_read_pairing_info enter");
  if (null_device_named(device, "null device pointer passed to Vxr10Command::ble_torv_read_pairing_info!",
                        "Vxr10Command::ble_torv_read_pairing_info exit (false, null device pointer)"))
    return ready(vxr10::BleTorvPairingInfo{});
  auto reply = send(device, vxr10::ble_torv_read_pairing_info_request(slotIndex), kEchoSubRegister);
  reply.on(immediate());
  return reply.then([](future<std::vector<Byte>>& f) { return vxr10::decode_ble_torv_pairing_info(f.get()); },
                    "ble_torv_read_pairing_info");
}

future<std::vector<Byte>> Vxr10Command::read_unique_identifier_async(std::shared_ptr<IDevice> device) {
  if (null_device(device)) return ready(std::vector<Byte>{});
  auto reply = send(device, vxr10::read_unique_identifier_request());
  reply.on(immediate());
  return reply.then([](future<std::vector<Byte>>& f) { return vxr10::decode_unique_identifier(f.get()); }, "");
}

future<Vxr10Command::ReceiverFirmwareInfo> Vxr10Command::read_receiver_firmware_info_async(
    std::shared_ptr<IDevice> device, int entryIndex) {
  // Refused like the other commands rather than dereferenced.
  if (null_device(device)) return make_exceptional_future<ReceiverFirmwareInfo>(VurovException(errcode, errcode_str));
  auto reply = send(device, vxr10::read_receiver_firmware_info_request(entryIndex));
  reply.on(immediate());
  return reply.then([](future<std::vector<Byte>>& f) { return vxr10::decode_receiver_firmware_info(f.get()); }, "");
}

bool Vxr10Command::enter_dfu(std::shared_ptr<IDevice> device, int deviceIndex, char c0, char c1, char c2) {
  if (null_device(device)) return false;
  // A failed request is a failure (its error stays in the last error).
  std::vector<Byte> reply;
  return send_and_wait(device, vxr10::enter_dfu_request(deviceIndex, c0, c1, c2), reply);
}

future<Vxr10Command::DfuControlInfo> Vxr10Command::read_dfu_control(std::shared_ptr<IDevice> device) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "Vxr10Command::read_dfu_control enter");
  if (null_device_named(device, "null device pointer passed to Vxr10Command::read_dfu_control!",
                        "Vxr10Command::read_dfu_control exit (false, null device pointer)"))
    return ready(DfuControlInfo{false, 30, 1});
  auto reply = send(device, vxr10::read_dfu_control_request());
  reply.on(immediate());
  return reply.then(
      [](future<std::vector<Byte>>& f) {
        auto bytes = f.get();
        bytes.resize(vxr10::kLongSize, 0);
        return vxr10::decode_dfu_control(bytes);
      },
      "read_dfu_control");
}

future<void> Vxr10Command::set_dfu_control(std::shared_ptr<IDevice> device, bool enable, std::vector<Byte> bytes) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "Vxr10Command::set_dfu_control enter");
  if (null_device_named(device, "null device pointer passed to Vxr10Command::set_dfu_control!",
                        "Vxr10Command::set_dfu_control exit (false, null device pointer)"))
    return make_ready_future();
  return device->sendCommandNoReply(vxr10::set_dfu_control_request(enable, bytes));
}

bool Vxr10Command::start_session(std::shared_ptr<IDevice> device, std::vector<Byte> bytes, Byte* answer) {
  if (null_device(device)) return false;
  std::vector<Byte> reply;
  if (!checked_register_reply(device, vxr10::start_session_request(bytes), reply)) return false;
  if (answer) *answer = reply[vxr10::kParams];
  return true;
}

bool Vxr10Command::set_passwd0(std::shared_ptr<IDevice> device, std::vector<Byte> bytes, Byte* answer) {
  if (null_device(device)) return false;
  std::vector<Byte> reply;
  if (!checked_register_reply(device, vxr10::set_passwd0_request(bytes), reply)) return false;
  if (answer) *answer = reply[vxr10::kParams];
  return true;
}

bool Vxr10Command::mdf_get_info(std::shared_ptr<IDevice> device, Byte* a, Byte* b, Byte* c) {
  if (null_device(device)) return false;
  std::vector<Byte> reply;
  if (!checked_register_reply(device, vxr10::mdf_get_info_request(), reply)) return false;
  if (a) *a = reply[vxr10::kParams];
  if (b) *b = reply[vxr10::kParams + 1];
  if (c) *c = reply[vxr10::kParams + 2];
  return true;
}

bool Vxr10Command::mdf_disable_features(std::shared_ptr<IDevice> device, Byte mask) {
  if (null_device(device)) return false;
  std::vector<Byte> reply;
  return checked_register_reply(device, vxr10::mdf_disable_features_request(mask), reply);
}

bool Vxr10Command::mdf_enable_features(std::shared_ptr<IDevice> device, Byte mask) {
  if (null_device(device)) return false;
  std::vector<Byte> reply;
  return checked_register_reply(device, vxr10::mdf_enable_features_request(mask), reply);
}

}  // namespace vurov
