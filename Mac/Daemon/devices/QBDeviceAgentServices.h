#pragma once
// What the device manager and the device objects ask of the agent application: its
// settings-interface server (device list, notifications to the settings window, setup
// rounds) and its application delegate (update checks), beside what the feature
// implementations report (FeatureReportSink). The agent's composition makes the
// application's (AgentDeviceServices) and hands it to every device object through the
// device manager's wiring (DeviceObjectWiring); a test or a tool hands its own. What a
// subclass leaves as it is here reaches nothing, save a setup round, which runs locally
// with the stored settings.

#include <cstdint>
#include <optional>
#include <string>

#include "Mac/Daemon/features/FeatureReportSink.h"
#include "Platform/plist/Value.h"

class QBDravikDevice;

class QBDeviceAgentServices : public FeatureReportSink {
 public:
  virtual ~QBDeviceAgentServices() = default;

  // ---- settings-interface server ----
  virtual void addDevice(QBDravikDevice& /*device*/) {}
  virtual void removeDevice(QBDravikDevice& /*device*/) {}
  virtual void updateConnectionStateConn(QBDravikDevice& /*device*/, int /*connected*/) {}
  // The library quarantined the device (true) or the quarantine ended (false).
  virtual void updateDeviceUnresponsive(QBDravikDevice& /*device*/, bool /*unresponsive*/) {}
  virtual void updateDeviceCapabilitiesAddRemove(QBDravikDevice& /*device*/, std::uint64_t /*add*/,
                                                 std::uint64_t /*remove*/) {}
  // A receiver found: "name", "pid", "version", "busType".
  virtual void processReceiver(const plist::Dictionary& /*receiver*/) {}
  virtual void maybeShowRestartRequiredNotificationDriverMissing(std::uint32_t /*pid*/, bool /*driverMissing*/) {}
  virtual void checkPackageUpdateForDeviceIdForExtendedModelId(std::uint32_t /*modelId*/,
                                                               std::uint32_t /*extendedModelId*/) {}
  // Reads the device's current settings and the global settings and, when both exist,
  // runs the device's setup round with them. The default does exactly that, locally.
  virtual void completeDravikDeviceConfigurationContext(QBDravikDevice& device, int context);
  // Whether the settings window runs in developer mode.
  virtual bool isDeveloperMode() { return false; }

  // ---- disk-encryption notice ----
  // A device the manager had not listed arrived and has its object.
  virtual void deviceDidArrive() {}

  // ---- application delegate ----
  virtual void checkForSWUpdates(bool /*silent*/) {}
  virtual void checkIfUserIsVerified() {}
};
