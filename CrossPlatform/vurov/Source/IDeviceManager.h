#pragma once
// What the platform back end uses of the device manager: its configuration, its
// Pellar device records, its sentry events, its configuration-change events,
// its active state and its internal job queue. The device manager implements the rest.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/LibraryEnums.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

// The record of a device of the Pellar packet transport.
struct PellarDevice {
  uint32_t usagePage = 0;  // of the device's Pellar++ HID collection
  uint32_t usage = 0;
  std::vector<Byte> data;
  uint64_t value = 0;
};

class IIDeviceManager {
 public:
  // The library's active state (off while the user's session is not the active one).
  struct ActiveChanged {
    virtual ~ActiveChanged() = default;
    virtual void onActiveChanged(bool /*active*/) {}
  };
  struct ConfigChanged {
    virtual ~ConfigChanged() = default;
    virtual void onConfigChanged(ConfigItem, bool) {}
  };
  struct SentryEvent {
    enum class Severity : int32_t {};
    enum class Category : int32_t {};
    virtual ~SentryEvent() = default;
    virtual void onSentryEvent(Severity, Category, std::string, bool) {}
  };

  virtual ~IIDeviceManager() = default;
  // Writes the item's current value through `value` and returns true.
  virtual bool config_get(ConfigItem item, bool* value) = 0;
  virtual std::map<int32_t, PellarDevice> config_get_pellar_devices() = 0;
  virtual void sentry_event(SentryEvent::Severity severity, SentryEvent::Category category, std::string text,
                            bool logfile) = 0;
  // The library's active state; its changes come as ActiveChanged events.
  virtual bool is_active() { return true; }
};

class IDeviceManager : public IIDeviceManager,
                       public Producer<IIDeviceManager::ActiveChanged>,
                       public Producer<IIDeviceManager::ConfigChanged>,
                       public Producer<IIDeviceManager::SentryEvent>,
                       public virtual IJobQueueAccess {};

}  // namespace vurov
