#pragma once
// The filter bus that joins the pieces of each device of the bus beneath (the HID bus of a
// host that shows one device as several HID devices) into one CombinerDevice, announced
// once it is whole. A device that is complete on its own (its piece bit equals its
// expected mask) passes through unchanged. Pieces belong together when they name the same
// common ancestor; one combined device per ancestor lives while it holds a piece.
//
//   piece arrives, device not yet whole            nothing announced
//   piece arrives, device becomes whole            onPlug (the combined device)
//   piece goes                                     onUnplug (the piece), then, when the
//                                                  device stops being whole, onUnplug (it)
//   last piece goes                                the combined device is forgotten
//
// Threads: the events of the bus beneath arrive on the manager's job queue (the bus's own)
// through a weak executor; devices() runs there too (from onPlug, and when the manager
// lists the bus). The table of combined devices is touched only there, one job at a time.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/IDeviceManager.h"
#include "CrossPlatform/vurov/Source/IHardwareBus.h"
#include "CrossPlatform/vurov/Source/WeakExecutorFromThis.h"

namespace vurov {

class CombinerDevice;

class CombinerBus : public IHardwareBus,
                    public Subscriber<IIHardwareBus::PlugUnplug>,
                    public std::enable_shared_from_this<CombinerBus>,
                    public weak_executor_from_this<CombinerBus> {
 public:
  // Orders combined devices by path, byte-wise (a shorter prefix first); a text is looked
  // up as a path.
  struct devListCompare {
    using is_transparent = void;
    bool operator()(const std::shared_ptr<CombinerDevice>& a, const std::shared_ptr<CombinerDevice>& b) const;
    bool operator()(const std::shared_ptr<CombinerDevice>& a, const std::string& b) const;
    bool operator()(const std::string& a, const std::shared_ptr<CombinerDevice>& b) const;
  };

  // Must be owned by a shared pointer; subscribes beneath on its first subscriber or listing.
  CombinerBus(std::shared_ptr<IDeviceManager> manager, std::shared_ptr<IHardwareBus> bus);
  ~CombinerBus() override;

  // ---- IIHardwareBus ----
  std::vector<std::shared_ptr<IHardwareDevice>> devices() override;
  std::vector<std::shared_ptr<IBluetoothBus>> hides_pairing() override { return m_bus->hides_pairing(); }
  std::vector<std::shared_ptr<IHardwareBus>> secondary_busses() override { return m_bus->secondary_busses(); }

  // ---- the bus beneath ----
  void onPlug(std::shared_ptr<IHardwareDevice> device) override;
  void onUnplug(std::shared_ptr<IHardwareDevice> device) override;
  void onPowerChange(bool standBy) override;

 protected:
  void on_subscribe(IIHardwareBus::PlugUnplug* subscriber) override;

 private:
  void subscribeBeneath();
  void publishPlug(std::shared_ptr<IHardwareDevice> device);
  void publishUnplug(std::shared_ptr<IHardwareDevice> device);

  const std::shared_ptr<IHardwareBus> m_bus;
  const std::weak_ptr<IDeviceManager> m_deviceManager;
  std::set<std::shared_ptr<CombinerDevice>, devListCompare> m_devices;
};

}  // namespace vurov
