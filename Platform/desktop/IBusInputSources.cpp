#include "Platform/desktop/IBusInputSources.h"

#include "Platform/desktop/GSettingsSchemas.h"

#include <gio/gio.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace desktop {
namespace {

constexpr const char* kService = "org.freedesktop.IBus";
constexpr const char* kPath = "/org/freedesktop/IBus";
constexpr const char* kInterface = "org.freedesktop.IBus";
constexpr const char* kSessionAddress = "session";
constexpr const char* kSettingsSchema = "org.freedesktop.ibus.general";
constexpr const char* kPreloadEngines = "preload-engines";
constexpr const char* kEngineDescType = "IBusEngineDesc";

struct BusCloser {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusCloser>;

struct MessageUnref {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

Bus connect(const std::string& address) {
  if (address.empty()) return nullptr;
  sd_bus* bus = nullptr;
  if (address == kSessionAddress) {
    if (sd_bus_open_user(&bus) < 0) return nullptr;
    return Bus(bus);
  }
  if (sd_bus_new(&bus) < 0) return nullptr;
  Bus owned(bus);
  if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0)
    return nullptr;
  return owned;
}

bool hasOwner(sd_bus* bus) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int called = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "NameHasOwner", &error, &reply, "s", kService);
  sd_bus_error_free(&error);
  Message owned(reply);
  int has = 0;
  return called >= 0 && sd_bus_message_read(reply, "b", &has) >= 0 && has;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string machineId() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::string id = readFile(path);
    id.erase(std::remove_if(id.begin(), id.end(), [](char c) { return c == '\n' || c == ' '; }), id.end());
    if (!id.empty()) return id;
  }
  return {};
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

IBusInputSources::IBusInputSources(std::string address, EngineOrder order)
    : address_(std::move(address)), order_(std::move(order)) {}

std::string IBusInputSources::address() const { return address_.empty() ? findAddress() : address_; }

std::string IBusInputSources::addressInFileText(const std::string& text) {
  std::istringstream lines(text);
  const std::string key = "IBUS_ADDRESS=";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  }
  return {};
}

std::string IBusInputSources::addressFromFile(const std::string& configHome, const std::string& machine,
                                              const std::string& display) {
  if (configHome.empty() || machine.empty() || display.empty()) return {};
  // "host:number.screen": the host ("unix" when empty) and the number.
  std::string host = "unix";
  std::string number = display;
  if (const auto colon = display.rfind(':'); colon != std::string::npos) {
    if (colon > 0) host = display.substr(0, colon);
    number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
  }
  if (host.find('/') != std::string::npos || number.find('/') != std::string::npos) return {};
  return addressInFileText(readFile(configHome + "/ibus/bus/" + machine + "-" + host + "-" + number));
}

std::string IBusInputSources::findAddress() {
  if (std::string address = environment("IBUS_ADDRESS"); !address.empty()) return address;
  std::string configHome = environment("XDG_CONFIG_HOME");
  if (configHome.empty() && !environment("HOME").empty()) configHome = environment("HOME") + "/.config";
  std::string display = environment("DISPLAY");
  if (display.empty()) display = environment("WAYLAND_DISPLAY");
  if (std::string address = addressFromFile(configHome, machineId(), display); !address.empty()) return address;
  Bus session = connect(kSessionAddress);
  return session && hasOwner(session.get()) ? kSessionAddress : "";
}

bool IBusInputSources::available() const {
  Bus bus = connect(address());
  return bus && hasOwner(bus.get());
}

std::optional<std::string> IBusInputSources::globalEngine() const {
  Bus bus = connect(address());
  if (!bus) return std::nullopt;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int called = sd_bus_call_method(bus.get(), kService, kPath, kInterface, "GetGlobalEngine", &error, &reply, "");
  sd_bus_error_free(&error);
  Message owned(reply);
  if (called < 0) return std::nullopt;
  // A variant holding the serialised engine description: its type name, its
  // attachments, then the engine's name.
  char type = 0;
  const char* contents = nullptr;
  if (sd_bus_message_peek_type(reply, &type, &contents) < 0 || type != SD_BUS_TYPE_VARIANT || !contents)
    return std::nullopt;
  if (sd_bus_message_enter_container(reply, SD_BUS_TYPE_VARIANT, contents) <= 0) return std::nullopt;
  if (sd_bus_message_peek_type(reply, &type, &contents) < 0 || type != SD_BUS_TYPE_STRUCT || !contents)
    return std::nullopt;
  if (std::string(contents).rfind("sa{sv}s", 0) != 0) return std::nullopt;
  if (sd_bus_message_enter_container(reply, SD_BUS_TYPE_STRUCT, contents) <= 0) return std::nullopt;
  const char* typeName = nullptr;
  const char* name = nullptr;
  if (sd_bus_message_read(reply, "s", &typeName) < 0 || !typeName || std::string(typeName) != kEngineDescType)
    return std::nullopt;
  if (sd_bus_message_skip(reply, "a{sv}") < 0 || sd_bus_message_read(reply, "s", &name) < 0 || !name)
    return std::nullopt;
  return std::string(name);
}

bool IBusInputSources::selectNext() {
  const std::vector<std::string> order = order_ ? order_() : std::vector<std::string>();
  if (order.empty()) return false;
  const std::optional<std::string> current = globalEngine();
  std::size_t next = 0;
  if (current) {
    auto found = std::find(order.begin(), order.end(), *current);
    if (found != order.end()) next = (static_cast<std::size_t>(found - order.begin()) + 1) % order.size();
  }
  Bus bus = connect(address());
  if (!bus) return false;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int called = sd_bus_call_method(bus.get(), kService, kPath, kInterface, "SetGlobalEngine", &error, &reply, "s",
                                        order[next].c_str());
  sd_bus_error_free(&error);
  Message owned(reply);
  return called >= 0;
}

std::vector<std::string> IBusInputSources::preloadEngines() {
  return gsettingsStrings(kSettingsSchema, kPreloadEngines).value_or(std::vector<std::string>{});
}

}  // namespace desktop
