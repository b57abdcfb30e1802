#pragma once
// The computer's Bluetooth radio as BlueZ describes it: the first org.bluez.Adapter1
// object, with its Powered and Discoverable properties. One synchronous call, made where
// a report is built (never from a loop that serves the same bus).

#include <optional>
#include <string>

namespace bluetooth {

struct AdapterState {
  std::string path;  // "/org/bluez/hci0"
  bool powered = false;
  bool discoverable = false;
  bool operator==(const AdapterState&) const = default;
};

// `address` names the bus; empty: the system bus. None without BlueZ or an adapter; why
// BlueZ could not be asked goes to `error` when given.
std::optional<AdapterState> readBluezAdapter(const std::string& address = {}, std::string* error = nullptr);

}  // namespace bluetooth
