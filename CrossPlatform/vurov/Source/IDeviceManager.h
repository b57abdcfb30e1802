#pragma once
// The device-manager interface: its operations (IIDeviceManager), its five event kinds,
// and the object interface (IDeviceManager) with one producer per event kind. The device
// manager (DeviceManager) and the library's facade (CVurov) implement it; the platform
// back end and the device objects reach their manager through it.
//
// Each waiting form calls its asynchronous form and waits with get_and_catch: on a
// library failure it returns false, an empty list or a null pointer and leaves the error
// in the calling thread's last error. A waiting form must never be called on the
// manager's internal job queue.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/ErrorCode.h"
#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/LibraryEnums.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IDevice;

// The record of a device reached through the Pellar packet transport.
struct PellarDevice {
  uint32_t usage_page = 0;   // HID usage page added to the HID bus's device matching
  uint32_t usage = 0;        // matched together with the page; 0 matches the page alone
  std::vector<Byte> header;  // header bytes given to the Pellar transport
  bool transport_flag = false;
  uint32_t packet_size = 0;  // first size of the Pellar packet layer (the second is 2)
};

class IIDeviceManager {
 public:
  using DeviceList = std::vector<std::shared_ptr<IDevice>>;

  struct ArrivalRemoval {
    virtual ~ArrivalRemoval() = default;
    virtual void onDeviceArrival(std::shared_ptr<IDevice>) {}
    virtual void onDeviceRemoval(std::shared_ptr<IDevice>) {}
  };
  struct ActiveChanged {
    virtual ~ActiveChanged() = default;
    virtual void onActiveChanged(bool) {}
  };
  struct ConfigChanged {
    virtual ~ConfigChanged() = default;
    virtual void onConfigChanged(ConfigItem, bool) {}
  };
  struct UnreportedError {
    virtual ~UnreportedError() = default;
    // The reporter's text, then the reporting thread's last error: code, text, system code.
    virtual void onUnreportedError(const char* /*text*/, ErrorCode, const char* /*detail*/,
                                   unsigned long /*sys*/) {}
  };
  struct SentryEvent {
    enum class Severity : int32_t {};
    enum class Category : int32_t {};
    virtual ~SentryEvent() = default;
    virtual void onSentryEvent(Severity, Category, std::string, bool) {}
  };

  virtual ~IIDeviceManager() = default;

  // The operations below up to set_active_async return at once and do their work on the
  // manager's internal job queue. A manager that serves only a platform back end (a test
  // double) may leave them: they then fail with Failure "not provided by this manager".
  virtual future<void> shutdown_async();
  virtual future<DeviceList> devices_async();
  // The devices hanging on `device` when it is itself a bus; otherwise none.
  virtual future<DeviceList> devices_on_bus_async(std::shared_ptr<IDevice> device);
  virtual future<void> set_persistent_data_directory_async(std::string directory);
  virtual uint32_t swid();
  // 1 to 15 is kept; any other value is replaced by a random id from 10 to 14.
  virtual void swid(uint32_t id);
  // The share (1 to 100 percent) of their standard retry delays that the request engines of
  // the manager's devices wait; a manager made without one: 100.
  virtual uint32_t retry_delay_percent();
  virtual bool config_default(ConfigItem item);
  virtual bool config_get(ConfigItem item);
  virtual future<void> config_set_async(ConfigItem item, bool value);
  virtual future<void> config_add_pellar_device(int32_t pid, PellarDevice device);
  virtual std::map<int32_t, PellarDevice> config_get_pellar_devices() = 0;
  virtual bool is_active();
  virtual future<void> set_active_async(bool active);
  // Publishes an UnreportedError when the calling thread has a last error.
  virtual void report_unreported_error(const char* text);
  virtual void sentry_event(SentryEvent::Severity severity, SentryEvent::Category category, std::string text,
                            bool logfile) = 0;
  virtual DeviceList devices();
  virtual DeviceList devices_on_bus(std::shared_ptr<IDevice> device);
  virtual bool persistent_data_directory(std::string directory);
  virtual bool set_active(bool active);
  // Write the item's value through `value` and return true.
  virtual bool config_default(ConfigItem item, bool* value);
  virtual bool config_get(ConfigItem item, bool* value) = 0;
  virtual bool config_set(ConfigItem item, bool value);
};

class IDeviceManager : public IIDeviceManager,
                       public virtual IJobQueueAccess,
                       public Producer<IIDeviceManager::ArrivalRemoval>,
                       public Producer<IIDeviceManager::ActiveChanged>,
                       public Producer<IIDeviceManager::ConfigChanged>,
                       public Producer<IIDeviceManager::UnreportedError>,
                       public Producer<IIDeviceManager::SentryEvent> {
 public:
  // A new serial lane for the work of one device object or bus: its jobs run one at a
  // time in order, beside other lanes, never behind another device's work. A manager
  // without lanes of its own hands out its internal job queue.
  virtual executor device_lane() { return internal_job_queue(); }
};

}  // namespace vurov
