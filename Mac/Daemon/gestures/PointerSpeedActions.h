#pragma once
// Tasks that change a setting of the device: the pointer speed between the profile's
// tracking speed and a custom speed (601; on devices that can, a held press adjusts the
// speed with the overlay instead), the wheel between ratchet and free spin (157), and the
// precision pointer mode (196). Each writes the active profile's settings; the pointer ones
// let the agent apply the configuration again and tell the settings window, the wheel's
// writes its mode itself.

#include <memory>

#include "Mac/Daemon/actions/QBActionBase.h"
#include "Mac/Daemon/gestures/GestureButtonActions.h"

class GestureDevice;

// The switch shared by 601 and 196 (precision: 196's form). False when there is no data.
bool switchPointerSpeed(GestureDevice& device, const AssignmentData& data, std::int32_t controlId, bool precision);
// 157 on a device: reads the wheel's mode and writes the other one to the wheel, on the
// device's request path without waiting, and stores the mode once the device confirmed it;
// the configuration is not applied again for it, so nothing of the device waits for the
// wheel. A press waits for the device's toggles before it, so that it acts on their result.
// A read or write that fails, or a mode that is neither free spin nor ratchet, changes
// nothing.
void toggleWheelMode(const std::shared_ptr<GestureDevice>& device, const AssignmentData& data);

class QBMouseSensitivityAction : public QBActionBase {
 public:
  static std::string_view className() { return "QBMouseSensitivityAction"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t taskId);
  static AssignmentData defaultAssignmentDataForTaskDevice(std::int32_t taskId, QBDravikDevice* device);
  static AssignmentData defaultAssignmentDataForDirection(const plist::Value& direction);
  static AssignmentData defaultAssignmentDataForDirectionDevice(const plist::Value& direction, QBDravikDevice* device);

  QBMouseSensitivityAction();
  ~QBMouseSensitivityAction() override;
  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override;
  void onRawXY(std::int32_t x, std::int32_t y);

 private:
  std::shared_ptr<RawXYForwarder> forwarder_;
  QB1B04FeatureImplementation* keys_ = nullptr;
  bool gestureButtonAssignment_ = false;
  std::unique_ptr<GestureDevice> gestureDevice_;
  std::unique_ptr<QBGestureHandlerBase> gestureHandler_;
};

// The base of 157 and 196, which take no parameters: their default data is an empty
// dictionary in every form the tables ask for (a press finding none is ignored).
class QBParameterlessDeviceAction : public QBStatelessActionBase {
 public:
  static AssignmentData defaultAssignmentDataForTask(std::int32_t taskId);
  static AssignmentData defaultAssignmentDataForTaskDevice(std::int32_t taskId, QBDravikDevice* device);
  static AssignmentData defaultAssignmentDataForDirection(const plist::Value& direction);
  static AssignmentData defaultAssignmentDataForDirectionDevice(const plist::Value& direction, QBDravikDevice* device);
};

class QBPivexModeAction : public QBParameterlessDeviceAction {
 public:
  static std::string_view className() { return "QBPivexModeAction"; }
  static void executeActionWithData(const AssignmentData& data, QBDravikDevice* device, std::int32_t controlId);
};

class QBPrecisionModeAction : public QBParameterlessDeviceAction {
 public:
  static std::string_view className() { return "QBPrecisionModeAction"; }
  static void executeActionWithData(const AssignmentData& data, QBDravikDevice* device, std::int32_t controlId);
};
