#pragma once
// What the device manager and the device objects ask of the agent application: its
// settings-interface server (device list, notifications to the settings window, setup
// rounds) and its application delegate (update checks), beside what the feature
// implementations report (FeatureReportSink). The application installs its
// implementation at start-up; until then, and in tests that install none, the defaults
// below stand: the notices go nowhere and a setup round runs locally with the stored
// settings.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Daemon/features/FeatureReportSink.h"
#include "Platform/plist/Value.h"

class QBDravikDevice;

class QBDeviceAgentServices : public FeatureReportSink {
 public:
  virtual ~QBDeviceAgentServices() = default;

  // The installed services, or the defaults when none was installed.
  static QBDeviceAgentServices& shared();
  // Replaces the installed services (null restores the defaults).
  static void install(std::shared_ptr<QBDeviceAgentServices> services);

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

  // ---- application delegate ----
  virtual void checkForSWUpdates(bool /*silent*/) {}
  virtual void checkIfUserIsVerified() {}
};
