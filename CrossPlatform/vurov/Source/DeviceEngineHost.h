#pragma once
// What the request engine needs of the device object that owns it: the hardware write,
// closing the hardware handles, the response-time bookkeeping of the hardware device, the
// firmware check, the features by index, the device's events, and its configuration.
// The device object implements it over its hardware device and manager; tests implement
// it over a simulated device.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/ErrorCode.h"
#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov {

class Feature;

class IDeviceEngineHost {
 public:
  virtual ~IDeviceEngineHost() = default;

  // Hands one report to the hardware device (the checks of the device object first); the
  // future completes once the system took it.
  virtual future<void> write_report(const std::vector<Byte>& bytes, bool need_read) = 0;
  // Closes the hardware handles; the next write opens them again.
  virtual void close_handles() = 0;
  virtual void store_command_time() = 0;
  // A response arrived for the command whose time was stored.
  virtual void response_arrived() = 0;
  // Whether the firmware is unchanged (true also when no check is due); false with the
  // error in the calling thread's last error.
  virtual bool firmware_check() = 0;
  // A request got no response: the firmware is checked before the next attempt.
  virtual void request_firmware_check() {}
  virtual void sentry_event(int severity, int category, const std::string& text, bool log_file) = 0;
  // The device's firmware text (empty while unknown).
  virtual std::string fwinfo() { return {}; }
  virtual void start_quarantine_timer(uint32_t milliseconds) = 0;
  virtual void cache_changed() = 0;

  // Events of the device.
  virtual void command_sent(const std::vector<Byte>& bytes) = 0;
  virtual void command_failed(ErrorCode code, uint32_t detail) = 0;
  virtual void unresponsive() = 0;

  // The loaded feature at an index, or null.
  virtual std::shared_ptr<Feature> feature_at(Byte index) = 0;

  virtual bool config_get(ConfigItem item) = 0;
  virtual uint32_t pid() = 0;
  virtual BusType bus_type() = 0;
  virtual std::string path() = 0;
};

}  // namespace vurov
