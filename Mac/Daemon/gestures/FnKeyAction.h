#pragma once
// Task 129, the Fn key of a keyboard linked with the maker's mice: while Fn is held every
// linked mouse uses its "Fn" settings group, so its buttons run other tasks (Fn+button),
// and moving it starts its virtual gesture button (Fn+gesture).
//
// The keyboard's device object keeps a QBFnKeyAction from the Fn press to its release.
// The state lives in an FnKeyLink shared with the special-keys implementations of the
// keyboard and the mice, whose key events and raw movement it receives; a mouse whose
// buttons are still held when Fn is released keeps it until they are let go.
//
//   mode  0 idle        Fn held, nothing running
//         1 gesture     the movement locked on an axis and pressed the virtual gesture button
//         2 button      a mouse button runs its Fn-group task
//
// Times are nanoseconds of the main loop's monotonic clock.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Daemon/actions/QBActionBase.h"
#include "Mac/Daemon/buttons/QB1B04KeyEventsProtocol.h"
#include "Mac/Daemon/features/DeviceNotificationCenter.h"

class LiveDeviceObjects;
class QB1B04FeatureImplementation;

class FnKeyLink final : public QB1B04KeyEventsProtocol,
                        public QB1B04EventsProtocol2,
                        public std::enable_shared_from_this<FnKeyLink> {
 public:
  enum FnFeatureMode { FNFeatureNotStarted = 0, FnFeatureGesture = 1, FnFeatureButton = 2 };

  static constexpr std::uint32_t kVirtualGestureButton = 215;
  static constexpr std::uint8_t kDivertWithRawXY = 0xF3;
  static constexpr std::uint8_t kUndivertWithoutRawXY = 0xA2;
  static constexpr std::int32_t kLockDistance = 80;
  static constexpr std::int64_t kButtonToGestureNs = 750'000'000;
  static constexpr std::int64_t kMovementPauseNs = 250'000'000;

  FnKeyLink();
  ~FnKeyLink() override;

  // Fn press or release on `keyboard`.
  void executeFnKeyPressed(QBDravikDevice* keyboard, bool pressed);

  // QB1B04KeyEventsProtocol
  bool onKeyPressedForDravikDevice(QBDravikDevice* device, std::uint32_t controlId) override;
  bool onKeyReleasedForDravikDevice(QBDravikDevice* device, std::uint32_t controlId) override;
  void onAllKeysReleasedForDravikDevice(QBDravikDevice* device) override;
  // QB1B04EventsProtocol2
  void onRawXYFromDravikDevice(std::int32_t dx, std::int32_t dy, QBDravikDevice* device) override;

  bool virtualGestureButtonRequiredDivertState() const { return requiredDivertState_; }
  FnFeatureMode featureMode() const { return mode_; }
  // Movement reports received, whether they counted or not.
  std::size_t movementReportsReceived() const { return movementReports_; }

  // |d| to the power 1.6, truncated, with the sign of d.
  static std::int32_t applyAcceleration(std::int32_t delta);

 private:
  void listenForKeyboardKeys(bool listen);
  void setCurrentSettingsGroupForDevice(const std::string& group, QBDravikDevice& device);
  void determineFnGestureEnabledStateForDevice(const plist::Dictionary& currentSettings);
  void configureDevice(QBDravikDevice& device, const plist::Dictionary& currentSettings);
  // Group switch, settings read and re-application of one mouse.
  plist::Dictionary switchToGroup(QBDravikDevice& device, const std::string& group);
  void enableVirtualGestureButtonRawXYForDravikDevice(QBDravikDevice* device, bool enable);
  void startButtonActionForDravikDevice(QBDravikDevice* device);
  void stopCurrentFnGesture();
  void onKeyPressedOnKeyboardWithCtrlId(std::uint32_t controlId);
  void setKeyEventsReceiver(QBDravikDevice& device, bool receive);
  bool isKeyboard(const QBDravikDevice* device) const;
  bool isCurrentMouse(const QBDravikDevice* device) const;
  void resetSums() { sigmaDx_ = sigmaDy_ = 0; }
  // Now on the loop `device` runs on, in nanoseconds.
  static std::int64_t now(const QBDravikDevice& device);

  void onDravikDeviceConnected(const plist::Dictionary& userInfo);
  void onDravikDeviceDisconnected(const plist::Dictionary& userInfo);
  void observeConnections(DeviceNotificationCenter& center);
  void stopObservingConnections();

  FnFeatureMode mode_ = FNFeatureNotStarted;
  bool pressed_ = false;
  std::weak_ptr<QBDravikDevice> currentKeyboardInUse_;
  std::weak_ptr<QBDravikDevice> currentMouseInUse_;
  bool keyboardFKeyPressed_ = false;
  bool fnGestureDisabled_ = false;
  std::int32_t sigmaDx_ = 0;
  std::int32_t sigmaDy_ = 0;
  // None until the first Fn+button ends, resp. the first movement arrives.
  std::optional<std::int64_t> lastButtonEventTime_;
  std::optional<std::int64_t> lastRawXYEventTime_;
  bool requiredDivertState_ = false;
  std::size_t movementReports_ = 0;
  // The centre of the keyboard whose Fn press started the link; none before.
  DeviceNotificationCenter* deviceNotifications_ = nullptr;
  // The live objects of the keyboard last pressed (its siblings: the mice it links);
  // none before.
  std::shared_ptr<LiveDeviceObjects> liveObjects_;
  DeviceNotificationCenter::ObserverId connectedObserver_ = 0;
  DeviceNotificationCenter::ObserverId disconnectedObserver_ = 0;
};

class QBFnKeyAction : public QBActionBase, public QBFnKeyDivertState {
 public:
  static std::string_view className() { return "QBFnKeyAction"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }
  static bool allowMultipleStatefulHandler() { return true; }
  static constexpr std::int32_t kFnKeyControl = 52;

  // The mice linked with Fn keyboards.
  static bool mouseHasColvetSupport(std::uint32_t modelId);

  QBFnKeyAction();
  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override;
  std::int32_t ctrlID() const override { return kFnKeyControl; }
  bool virtualGestureButtonRequiredDivertState() const override { return link_->virtualGestureButtonRequiredDivertState(); }
  const FnKeyLink& link() const { return *link_; }

 private:
  std::shared_ptr<FnKeyLink> link_;
};
