/*
 * Drives a mocked BlueZ over D-Bus for tests. A test waits for ready(), adds an adapter, then a
 * device, then services and characteristics, each built on the object path the step before
 * returned. Calls go through cached proxies that share the mock process's connection.
 * Characteristics keep their state in the mock's own properties, so reading, subscribing and
 * writing all work on the same Value and Notifying that a client sees.
 */
#pragma once
// python3-dbusmock's bluez5 template on a private bus, with the GATT objects a test
// adds below a device (services and characteristics that answer ReadValue, StartNotify
// and WriteValue; a written value is notified back as the characteristic's Value).

#include <sdbus-c++/sdbus-c++.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ipc/tests/DbusMockTemplate.h"

namespace bluetooth::testing {

class BluezMock {
 public:
  explicit BluezMock(const std::string& busAddress) : process_(busAddress, "bluez5") {}

  static std::string unavailableReason() { return ipc::testing::DbusMockTemplate::unavailableReason(); }
  // The other calls address the name org.bluez, so a test checks this before using them.
  bool ready() { return process_.waitForName("org.bluez"); }

  // Comes before addDevice and pair, which refer to the same adapter by the name hci0.
  std::string addAdapter() {
    std::string path;
    root().callMethod("AddAdapter").onInterface("org.bluez.Mock").withArguments("hci0", "computer").storeResultsTo(path);
    return path;
  }
  std::string addDevice(const std::string& address, const std::string& alias) {
    std::string path;
    root().callMethod("AddDevice").onInterface("org.bluez.Mock").withArguments("hci0", address, alias).storeResultsTo(path);
    return path;
  }
  void pair(const std::string& address) {
    // The explicit int32_t fixes the argument's D-Bus type as a signed 32-bit integer.
    root().callMethod("PairDevice").onInterface("org.bluez.Mock").withArguments("hci0", address, int32_t{0x2580});
  }
  // Removes a device from the adapter (its pairing with it).
  void removeDevice(const std::string& device) {
    // Cutting at the last slash gives the parent object: "/org/bluez/hci0/dev_X" becomes
    // "/org/bluez/hci0", where RemoveDevice is offered.
    auto adapter = device.substr(0, device.rfind('/'));
    proxy(adapter).callMethod("RemoveDevice").onInterface("org.bluez.Adapter1").withArguments(sdbus::ObjectPath(device));
  }
  // Sets properties of an object and sends PropertiesChanged.
  void update(const std::string& path, const std::string& interface, std::map<std::string, sdbus::Variant> props) {
    proxy(path).callMethod("UpdateProperties").onInterface("org.freedesktop.DBus.Mock").withArguments(interface, props);
  }

  std::string addService(const std::string& device, int index, const std::string& uuid) {
    // The index becomes four hex digits, so 0x10 below a device gives "/service0010". Two services
    // of one device need different indexes to get different paths.
    std::string path = device + "/service" + hex4(index);
    std::map<std::string, sdbus::Variant> props{{"UUID", sdbus::Variant(uuid)},
                                                {"Device", sdbus::Variant(sdbus::ObjectPath(device))},
                                                {"Primary", sdbus::Variant(true)}};
    addObject(path, "org.bluez.GattService1", props, {});
    return path;
  }
  std::string addCharacteristic(const std::string& service, int index, const std::string& uuid,
                                std::vector<uint8_t> value) {
    std::string path = service + "/char" + hex4(index);
    std::map<std::string, sdbus::Variant> props{{"UUID", sdbus::Variant(uuid)},
                                                {"Service", sdbus::Variant(sdbus::ObjectPath(service))},
                                                {"Value", sdbus::Variant(value)},
                                                {"Notifying", sdbus::Variant(false)},
                                                {"Flags", sdbus::Variant(std::vector<std::string>{"read", "notify",
                                                                                                  "write-without-response"})}};
    // The single quotes belong to the text: it is pasted into the Python bodies below, where it
    // has to be a string literal.
    const std::string iface = "'org.bluez.GattCharacteristic1'";
    using Method = sdbus::Struct<std::string, std::string, std::string, std::string>;
    // Each entry holds a name, the input and output signatures, and a Python body that dbusmock
    // runs; a body returns its result by assigning ret. Setting a property through self.Set also
    // sends PropertiesChanged, which is how a written value comes back as a notification.
    // WriteValue does this whether or not Notifying is set.
    std::vector<Method> methods{
        Method{"ReadValue", "a{sv}", "ay", "ret = self.Get(" + iface + ", 'Value')"},
        Method{"StartNotify", "", "", "self.Set(" + iface + ", 'Notifying', dbus.Boolean(True))"},
        Method{"StopNotify", "", "", "self.Set(" + iface + ", 'Notifying', dbus.Boolean(False))"},
        Method{"WriteValue", "aya{sv}", "",
               "self.Set(" + iface + ", 'Value', dbus.Array(args[0], signature='y', variant_level=1))"}};
    addObject(path, "org.bluez.GattCharacteristic1", props, methods);
    return path;
  }
  // The values written to a characteristic, in order.
  std::vector<std::vector<uint8_t>> writes(const std::string& characteristic) {
    // dbusmock gives each recorded call as a timestamp and its arguments. For WriteValue the first
    // argument is the value and the second the options, which are dropped here.
    std::vector<sdbus::Struct<uint64_t, std::vector<sdbus::Variant>>> calls;
    proxy(characteristic)
        .callMethod("GetMethodCalls")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments("WriteValue")
        .storeResultsTo(calls);
    std::vector<std::vector<uint8_t>> out;
    for (auto& call : calls) {
      auto& args = std::get<1>(call);
      if (!args.empty()) out.push_back(args[0].get<std::vector<uint8_t>>());
    }
    return out;
  }

 private:
  static std::string hex4(int v) {
    char b[8];
    // Pads with zeros to four digits: 0x21 becomes "0021".
    std::snprintf(b, sizeof b, "%04x", v);
    return b;
  }
  void addObject(const std::string& path, const std::string& interface, std::map<std::string, sdbus::Variant> props,
                 std::vector<sdbus::Struct<std::string, std::string, std::string, std::string>> methods) {
    // New objects are created by a call on the root object, with their full path as an argument.
    root()
        .callMethod("AddObject")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments(path, interface, props, methods);
  }
  sdbus::IProxy& root() { return proxy("/"); }
  sdbus::IProxy& proxy(const std::string& path) {
    // The lookup inserts an empty pointer for a new path, which the next line fills, so later
    // calls for that path reuse one proxy.
    auto& p = proxies_[path];
    if (!p) p = sdbus::createProxy(process_.connection(), "org.bluez", path);
    return *p;
  }

  // Declared before proxies_ so that it is destroyed after them: the proxies use this object's
  // connection.
  ipc::testing::DbusMockTemplate process_;
  std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies_;
};

}  // namespace bluetooth::testing
