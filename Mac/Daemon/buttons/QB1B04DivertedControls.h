#pragma once
// The special-keys machinery of one device, as its 0x1B04 implementation drives it:
// the configuration of the controls from the settings, the raw-wheel key-change manager
// that receives the device's key and raw wheel reports, and the key-change handling that
// runs and ends tasks. The implementation feeds it the feature, the connection events,
// the settings passes and the reports; everything runs on the main run loop.

#include <cstdint>
#include <optional>

#include "Mac/Daemon/buttons/QB1B04ControlConfiguration.h"
#include "Mac/Daemon/buttons/QB1B04KeyChangeHandler.h"
#include "Mac/Daemon/buttons/QB1B04V5OnKeyChangeEventsManager.h"

class QB1B04DivertedControls final : public QB1B04V5OnKeyChangeEventsManagerProtocol {
 public:
  // `systemRepeat` is the system key-repeat preference the settings passes read and the
  // presses repeat by (null: the defaults); it must outlive the machinery.
  QB1B04DivertedControls(ControlsFeatureHost& host, runloop::RunLoop& loop, SystemKeyRepeat* systemRepeat);
  ~QB1B04DivertedControls() override;

  // Connection and removal.
  void onConnected(DivertedControlsFeatureAccess* feature, bool settingsRetained);
  void onDisconnected();
  void onDeviceRemoved();

  // A settings pass; the system key-repeat preference is read again first.
  void setupDevice(const plist::Value& pidDict, const plist::Value& buttonTaskAssignments);

  // Reports of the device (through the feature's event bridges).
  void onKeyChange(const ControlIds& report) { manager_.onKeyChange(report); }
  void onRawWheel(bool highResolution, unsigned period, std::int32_t dy) {
    manager_.onRawWheel(highResolution, period, dy);
  }
  void onRawXY(std::int32_t dx, std::int32_t dy) { keys_.onRawXY(dx, dy); }

  QB1B04KeyChangeHandler& keys() { return keys_; }
  QB1B04ControlConfiguration& configuration() { return configuration_; }
  QB1B04V5OnKeyChangeEventsManager& manager() { return manager_; }

  // The manager's calls.
  bool isControlIDHasRawWheel(std::uint32_t controlId) override;
  bool isRawWheelTaskIDForControlID(std::uint32_t controlId) override;
  bool isScrollForControlID(std::uint32_t controlId) override;
  ControlIds lastKeyChangeControlIds() override;
  void onKeyChangePressButtonHandler(std::uint32_t controlId) override;
  void onKeyChangeReleaseButtonHandler(std::uint32_t controlId) override;
  void onKeyChangeHandlerEnd(const ControlIds& report) override;
  void onRawWheelPeriodDy(bool highResolution, unsigned period, std::int32_t dy) override;
  void sendRawWheelUsageAnalytics(const RawWheelUsage& usage) override;

 private:
  ControlsFeatureHost& host_;
  SystemKeyRepeat* systemRepeat_;
  QB1B04KeyChangeHandler keys_;
  QB1B04ControlConfiguration configuration_;
  QB1B04V5OnKeyChangeEventsManager manager_;
  QB1B04ControlConfiguration::WheelSettings wheel_;
};
