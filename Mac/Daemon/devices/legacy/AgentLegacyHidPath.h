#pragma once
// The legacy HID path as the agent runs it: the hardware registry and its observer over the
// system's HID registry and the driver host's event services, with the caps-lock and
// battery-notice state the legacy devices share. The application starts and stops the
// observer, removes the nubs and forwards sleep and wake; the settings interface asks it to
// set devices up again after their settings changed.
//
// After each arrival it also sets up the devices that have no Vextor 2.0 features yet: a
// device whose discovery has ended is configured at once, any other starts its discovery
// and is configured when it ends (with its settings and the global settings, when both
// exist). Main loop only.

#include <cstdint>
#include <memory>
#include <string>

#include "Mac/Daemon/devices/legacy/LegacyHidPath.h"
#include "Mac/Daemon/devices/legacy/LegacyContext.h"
#include "Mac/Daemon/devices/legacy/LegacyHIDTasks.h"
#include "Mac/Daemon/devices/legacy/YMHIDObserver.h"
#include "Mac/Daemon/devices/legacy/YMHardwareRegistry.h"
#include "Mac/Driver/EventServiceDirectory.h"
#include "Mac/Driver/HidRegistry.h"
#include "Platform/hid/SimulatedBackend.h"

class AgentLegacyHidPath final : public agent::LegacyHidPath {
 public:
  struct Backends {
    std::unique_ptr<driverclient::HidRegistry> hidRegistry;
    std::unique_ptr<driverclient::EventServiceDirectory> eventServices;
  };
  // udev's HID devices of the vendor, and the event services of the driver host's socket
  // folder (only sockets whose peer is root are used).
  static Backends linuxBackends(runloop::RunLoop& loop, uint32_t vendorId, std::string socketFolder);
  // The simulated mode's: the devices of the folder named by CORV_SIM_HID_DIR, as `devices`
  // (the device library's simulated back end on that folder) has them, and the event
  // services of its "driver" folder, where a driver host of this user serves them.
  static Backends simulatedBackends(runloop::RunLoop& loop, uint32_t vendorId, const std::string& folder,
                                    hid::SimulatedBackend& devices);

  // `context` is completed here with the shared states and the device list; without a
  // configuration call of its own, a device is configured from context.deviceSettings and
  // context.globalSettings.
  AgentLegacyHidPath(LegacyContext context, Backends backends);
  ~AgentLegacyHidPath() override;
  AgentLegacyHidPath(const AgentLegacyHidPath&) = delete;
  AgentLegacyHidPath& operator=(const AgentLegacyHidPath&) = delete;

  void startObserver() override { observer_.start(); }
  void stopObserver() override { observer_.stop(); }
  void removeHIDNubs() override { registry_.removeHIDNubs(); }
  void sleep() override { registry_.sleep(); }
  void wake() override { registry_.wake(); }
  bool hasDevices() override { return !registry_.hidDevices().empty(); }
  // Sets every device of the product id (every device for 0xFFFF) up again.
  void reconfigure(uint32_t productId) override;
  std::optional<std::vector<ServedDevice>> servedDevices() override;

  // Caps lock on at any of the legacy keyboards.
  bool capsLockOn() const { return capsLock_.legacyCapsLockOn(); }
  YMHardwareRegistry& registry() { return registry_; }
  bool observerRunning() const { return observer_.isRunning(); }
  const LegacyContext& context() const { return context_; }

 private:
  void configure(YMLegacyHIDDevice& device);
  void completeDeviceConfiguration(YMLegacyHIDDevice& device);
  void configureNewDevices();

  LegacyContext context_;
  Backends backends_;
  QBHIDGlobalCapsLockStates capsLock_{context_};
  QBHIDGlobalBatteryStates battery_{context_};
  YMHardwareRegistry registry_;
  YMHIDObserver observer_{registry_};
};
