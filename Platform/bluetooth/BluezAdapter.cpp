/*
 * Asks BlueZ for its managed objects over a D-Bus connection opened for this one call and closed
 * on return, and reports the first object that is an adapter.
 */
#include "Platform/bluetooth/BluezAdapter.h"

#include <sdbus-c++/sdbus-c++.h>

#include <map>
#include <memory>

namespace bluetooth {

std::optional<AdapterState> readBluezAdapter(const std::string& address, std::string* error) {
  using Properties = std::map<std::string, sdbus::Variant>;
  using Objects = std::map<sdbus::ObjectPath, std::map<std::string, Properties>>;
  try {
    std::unique_ptr<sdbus::IConnection> connection = address.empty()
                                                         ? sdbus::createSystemBusConnection()
                                                         : sdbus::createSessionBusConnectionWithAddress(address);
    auto manager = sdbus::createProxy(*connection, "org.bluez", "/");
    Objects objects;
    manager->callMethod("GetManagedObjects").onInterface("org.freedesktop.DBus.ObjectManager").storeResultsTo(objects);
    for (const auto& [path, interfaces] : objects) {  // in the order of their paths: hci0 first
      auto adapter = interfaces.find("org.bluez.Adapter1");
      if (adapter == interfaces.end()) continue;
      AdapterState state;
      state.path = path;
      // A property that is absent or not a boolean reads as false instead of throwing.
      auto flag = [&](const char* name) {
        auto it = adapter->second.find(name);
        return it != adapter->second.end() && it->second.containsValueOfType<bool>() && it->second.get<bool>();
      };
      state.powered = flag("Powered");
      state.discoverable = flag("Discoverable");
      return state;
    }
  } catch (const sdbus::Error& e) {
    if (error) *error = e.what();
  }
  // Reached with error untouched when BlueZ answered but listed no adapter, and with error filled
  // in, if given, when a D-Bus call threw. That is how a caller can tell the two apart.
  return std::nullopt;
}

}  // namespace bluetooth
