#pragma once
// How a special-keys device handles each of its controls, from the user's settings:
// left to the device, remapped on the device to another control, or diverted to the
// agent (with raw pointer movement and raw wheel reports while held).
//
// A control that an earlier pass set from the settings and that the settings in force no
// longer name (an application profile that leaves it out, where the device-level settings
// do not name it either) goes back to its default: the device's own function, undiverted,
// unremapped, raw reporting off; on a keyboard whose keys take their default actions from
// the agent, that default action.
//
// A settings pass runs only when the controls' preferences or the horizontal-scroll
// settings changed since the last pass that the device took whole: a pass with a failed
// write (logged at error level with the library's error) is run again by the next setup.
// Each diverted or remapped control costs one reporting write; inside a write-cached pass a write that the cache shows to be applied
// already is skipped. The cache holds the last reporting read from or written to each
// control and is emptied when a device connects without its settings kept.
//
// Reporting bytes written (value/valid bit pairs): reporting 0x02 undivert (with a remap),
// 0x03 divert, 0x23 divert with raw XY off, 0x33 divert with raw XY on, 0xA2 undivert
// with raw XY and the last pair off; reporting2 0x00, 0x08 raw wheel off, 0x0C raw wheel
// on, plus 0x03 where the device reports analytics key events of the control itself.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "Mac/Daemon/buttons/DivertedControlsFeatureAccess.h"
#include "Platform/plist/Value.h"

class QB1B04KeyChangeHandler;

class QB1B04ControlConfiguration {
 public:
  using Reporting = DivertedControlsFeatureAccess::Reporting;
  using ControlInfo = DivertedControlsFeatureAccess::ControlInfo;

  static constexpr std::uint8_t kCapabilityRawXY = 0x01;
  static constexpr std::uint8_t kCapabilityAnalytics = 0x04;
  static constexpr std::uint8_t kCapabilityRawWheel = 0x08;
  static constexpr std::uint32_t kVirtualGestureButton = 0xD7;

  // How a held control plus the wheel scrolls (horizontally, without acceleration).
  struct WheelSettings {
    bool naturalScrolling = false;
    double scrollingSpeed = 0;
    bool operator==(const WheelSettings&) const = default;
  };

  explicit QB1B04ControlConfiguration(QB1B04KeyChangeHandler& keys);

  // The device's feature; nullptr while the device has none.
  void setFeature(DivertedControlsFeatureAccess* feature);
  // A connection: without kept settings the next pass writes every control again.
  void onConnected(bool settingsRetained);
  void enableWriteCaching(bool enabled) { writeCaching_ = enabled; }
  bool haveAnalyticsSupport() const { return haveAnalyticsSupport_; }

  // Settings pass over the device settings being applied and the task type table
  // ("buttonTaskAssignments" of the device properties). The wheel settings when the pass
  // ran; nullopt when nothing changed or there is no feature.
  std::optional<WheelSettings> setupDevice(const plist::Value& pidDict, const plist::Value& buttonTaskAssignments);

  bool getCtrlIdReporting(std::uint32_t controlId, Reporting* out);
  bool setCtrlIdReporting(std::uint32_t controlId, std::uint8_t reporting, std::uint8_t reporting2,
                          std::uint32_t remap = 0);
  // With writeCaching false the control's cache entry is dropped first: the write always
  // reaches the device.
  bool setCtrlIdReportingWriteCaching(std::uint32_t controlId, std::uint8_t reporting, std::uint8_t reporting2,
                                      bool writeCaching);
  // False when there is no feature or the device refused the write.
  bool remapButtonToButton(std::uint32_t controlId, std::uint32_t target);

  bool controlIDHasCapability(std::uint32_t controlId, std::uint8_t capability);
  bool isButtonRemappable(std::uint32_t controlId);
  std::optional<unsigned> featureVersion() const;
  bool isButtonDiverted(std::uint32_t controlId);
  bool isButtonRemapped(std::uint32_t controlId);
  bool isButtonRemappedToControl(std::uint32_t controlId, std::uint32_t target);
  bool isThereAButtonRemappedTo(std::uint32_t target);
  bool isThereAButtonWithTask(std::int32_t taskId);

  // Diverts every control whose own function has an action (one keyboard's defaults).
  void configureDefaultActions();
  // Undiverts the virtual gesture button, unless a running Fn-key action needs it
  // diverted; written twice, past the cache.
  void configureVirtualGestureButton(bool fnKeyNeedsItDiverted);

  // The gesture task of a gesture-button control (task 156 with raw XY).
  std::optional<std::int32_t> gestureTaskForControl(std::uint32_t controlId) const;
  const std::map<std::uint32_t, Reporting>& reportingCache() const { return reportingCache_; }

  // The models whose button clicks are counted for analytics.
  static bool analyticsSupportedByModel(std::uint32_t modelId, int deviceType);
  // The horizontal-scroll speed of a settings value ("scrollingSpeed", 0-100).
  static double scrollingSpeedFactor(const plist::Value* scrollingSpeed);

  // The device's control table, read once per connection.
  const std::vector<ControlInfo>& controls();

 private:
  std::optional<ControlInfo> controlInfo(std::uint32_t controlId);
  void configureControl(std::uint32_t controlId, const plist::Value& preferences, const plist::Value& pidDict,
                        const plist::Value& buttonTaskAssignments);
  // Diverts the control to the action of its own function; false when the write failed.
  bool configureDefaultAction(const ControlInfo& info);
  // The controls set from earlier settings that `named` leaves out go back to their defaults.
  void restoreControlsNotNamed(const std::set<std::uint32_t>& named);
  bool restoreControl(std::uint32_t controlId);
  // One reporting write to the device; a failure is logged with the library's error and
  // marks the pass as not applied.
  bool writeReporting(std::uint32_t controlId, const Reporting& wanted);

  QB1B04KeyChangeHandler& keys_;
  DivertedControlsFeatureAccess* feature_ = nullptr;
  std::optional<std::vector<ControlInfo>> controls_;
  std::map<std::uint32_t, Reporting> reportingCache_;
  std::map<std::uint32_t, std::int32_t> ctrlIdToGestureTaskId_;
  std::set<std::uint32_t> controlsFromSettings_;    // set by a settings pass, not yet restored
  std::set<std::uint32_t> defaultActionControls_;  // diverted to their own function's action
  std::optional<plist::Value> appliedSettings_;
  bool writeCaching_ = false;
  bool writeFailed_ = false;  // a write of the running pass failed
  // The controls whose refused write has been logged: a retry of the same refusal is not
  // logged again until a write of the control succeeds.
  std::set<std::uint32_t> refusalLogged_;
  bool haveAnalyticsSupport_ = false;
};
