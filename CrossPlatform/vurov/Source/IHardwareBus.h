#pragma once
// The hardware-bus interface every bus of the library implements: its operations
// (IIHardwareBus), its plug and unplug events, and the object interface.

#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/IBluetoothBus.h"
#include "CrossPlatform/vurov/Source/IHardwareDevice.h"

namespace vurov {

class IHardwareSecondaryBus;

class IIHardwareBus {
 public:
  struct PlugUnplug {
    virtual ~PlugUnplug() = default;
    virtual void onPlug(std::shared_ptr<IHardwareDevice>) {}
    virtual void onUnplug(std::shared_ptr<IHardwareDevice>) {}
    // True when the system goes to sleep, false when it has woken.
    virtual void onPowerChange(bool) {}
  };

  virtual ~IIHardwareBus() = default;
  virtual std::vector<std::shared_ptr<IHardwareDevice>> devices() = 0;
  virtual PlatformHandle handle() { return nullptr; }
  virtual future<void> enumerate_devices() { return make_ready_future(); }
  virtual shared_future<void> enumerating() { return {}; }
  virtual void set_enumerating(shared_future<void>) {}
  // The Bluetooth busses through which the pairings of this bus's devices are known.
  virtual std::vector<std::shared_ptr<IBluetoothBus>> hides_pairing() { return {}; }
  virtual void persistent_data_directory(std::string) {}
  virtual bool reports_pieces() { return false; }
  virtual std::vector<std::shared_ptr<IHardwareBus>> secondary_busses() { return {}; }
  virtual void refresh() {}
};

class IHardwareBus : public IIHardwareBus,
                     public Producer<IIHardwareBus::PlugUnplug>,
                     public virtual IJobQueueAccess {};

}  // namespace vurov
