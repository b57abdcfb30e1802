#include "Mac/Daemon/gestures/PointerSpeedActions.h"

#include "Mac/Daemon/gestures/GestureActionClasses.h"
#include "Mac/Common/Settings/PointerSpeedDefault.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/pivex/WheelModeSwitch.h"
#include "Mac/Daemon/gestures/DravikGestureDevice.h"
#include "Mac/Daemon/gestures/GestureLog.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

using gesturelog::LogLevel;

namespace {

constexpr std::uint32_t kCustomDefault33Model = 0xEB020;

AssignmentData sensitivityData(int custom, const plist::Value* direction) {
  plist::Value data = plist::Value::dict({{"name", "mouseSensitivity"}, {"custom", custom}});
  if (direction) data.asDict()->set("direction", *direction);
  return data;
}

int customDefaultFor(QBDravikDevice* device) { return device && device->modelId() == kCustomDefault33Model ? 33 : 50; }

std::unique_ptr<GestureDevice> gestureDeviceFor(QBDravikDevice* device) {
  if (!device) return nullptr;
  return std::make_unique<DravikGestureDevice>(*device, device->mainLoop());
}

}  // namespace

bool switchPointerSpeed(GestureDevice& device, const AssignmentData& data, std::int32_t controlId, bool precision) {
  const plist::Dictionary* d = data.asDict();
  if (!d) {
    gesturelog::line(LogLevel::Error, "QBMouseSensitivityAction",
                     precision ? "[QBPrecisionModeAction executeActionWithData] : no assignment data available! Ignoring."
                               : "[QBMouseSensitivityAction executeActionWithData] : no assignment data available! "
                                 "Ignoring.");
    return false;
  }
  const auto settings = device.currentDeviceSettings().value_or(plist::Dictionary{});
  const bool toggle = settings.getInteger("DPISwitchToggle") != 0 || settings.getBool("DPISwitchToggle");
  // Nothing stored: the speed in force is the normal one, as the window shows it.
  const auto trackingSpeed = pointer_speed_default::trackingSpeedInForce(settings);
  const std::string direction = d->contains("direction") ? d->getString("direction") : "none";
  std::int64_t speed;
  plist::Dictionary update;
  if (toggle) {
    update = {{"DPISwitchToggle", 0}, {"DPILastSwitchControlID", controlId}, {"DPISwitchPrecisionMode", precision}};
    speed = trackingSpeed;
  } else if (precision) {
    update = {{"DPISwitchToggle", 1}, {"DPISwitchPrecisionMode", true}, {"DPILastSwitchControlID", controlId},
              {"DPILastSwitchDirection", direction}};
    speed = trackingSpeed;
  } else {
    const auto custom = d->getInteger("custom");
    update = {{"DPISwitchAlternateValue", custom}, {"DPISwitchToggle", 1}, {"DPISwitchPrecisionMode", false},
              {"DPILastSwitchControlID", controlId}, {"DPILastSwitchDirection", direction}};
    speed = custom;
  }
  device.updateCurrentDeviceSettings(update);
  device.completeConfiguration(3);
  device.postDeviceNotification(6, plist::Dictionary{{"controlID", controlId},
                                                     {"direction", direction},
                                                     {"trackingSpeed", speed},
                                                     {"currentActiveApplicationPath", device.currentActiveApplicationPath()},
                                                     {"currentSettingsGroup", settings.getString("currentSettingsGroup")},
                                                     {"DPISwitchToggle", toggle ? 0 : 1}});
  return true;
}

namespace {

constexpr const char* kPivexTag = "QBPivexModeAction";

// One press: the wheel's mode read, the other one written, and stored once the wheel took
// it. `ended` runs when the press is done with the device, whatever it answered.
void toggleOnce(const std::shared_ptr<GestureDevice>& device, const std::function<void()>& ended) {
  device->readWheelMode([device, ended](std::optional<int> current) {
    if (!current) {
      gesturelog::line(LogLevel::Error, kPivexTag, "-- the wheel mode could not be read: the stored mode stays.");
      ended();
      return;
    }
    if (*current != 1 && *current != 2) {
      // No mode to switch from (a mouse without a Pivex wheel reads as 0): the new mode is
      // 0, which leaves the wheel as it is, and nothing is sent.
      if (*current != 0)
        gesturelog::line(LogLevel::Error, kPivexTag, "-- the wheel is in mode %d: nothing to switch.", *current);
      device->updateCurrentDeviceSettings(plist::Dictionary{{wheel_mode_switch::kButtonWheelModeKey, 0}});
      ended();
      return;
    }
    const int next = *current == 1 ? 2 : 1;
    device->writeWheelMode(next, [device, next, ended](bool confirmed) {
      if (confirmed)
        device->updateCurrentDeviceSettings(plist::Dictionary{{wheel_mode_switch::kButtonWheelModeKey, next}});
      else
        gesturelog::line(LogLevel::Error, kPivexTag, "-- the wheel did not take mode %d: the stored mode stays.", next);
      ended();
    });
  });
}

}  // namespace

void toggleWheelMode(const std::shared_ptr<GestureDevice>& device, const AssignmentData& data) {
  if (!data.asDict()) {
    gesturelog::line(LogLevel::Error, kPivexTag, "%s : no assignment data available! Ignoring.",
                     "-[QBPivexModeAction executeActionWithData:withDevice:withControlID:]");
    return;
  }
  device->queueWheelModeToggle([device](std::function<void()> ended) { toggleOnce(device, ended); });
}

// ---- 601 ----

AssignmentData QBMouseSensitivityAction::defaultAssignmentDataForTask(std::int32_t) {
  return sensitivityData(50, nullptr);
}
AssignmentData QBMouseSensitivityAction::defaultAssignmentDataForTaskDevice(std::int32_t, QBDravikDevice* device) {
  return sensitivityData(customDefaultFor(device), nullptr);
}
AssignmentData QBMouseSensitivityAction::defaultAssignmentDataForDirection(const plist::Value& direction) {
  return sensitivityData(50, &direction);
}
AssignmentData QBMouseSensitivityAction::defaultAssignmentDataForDirectionDevice(const plist::Value& direction,
                                                                                 QBDravikDevice* device) {
  return sensitivityData(customDefaultFor(device), &direction);
}

QBMouseSensitivityAction::QBMouseSensitivityAction()
    : forwarder_(std::make_shared<RawXYForwarder>([this](std::int32_t x, std::int32_t y) { onRawXY(x, y); })) {}

QBMouseSensitivityAction::~QBMouseSensitivityAction() {
  if (keys_) keys_->setRawXYDelegate({});
}

void QBMouseSensitivityAction::executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device,
                                                             bool pressed, std::int32_t controlId) {
  if (pressed && data.asDict() && data.asDict()->contains("direction")) gestureButtonAssignment_ = true;
  if (!gestureDevice_) gestureDevice_ = gestureDeviceFor(device);
  if (!gestureDevice_) return;
  bool adjust = false;
  if (!gestureButtonAssignment_) {
    keys_ = specialKeysImplementation(device);
    const auto version =
        keys_ && keys_->specialKeys() ? keys_->specialKeys()->configuration().featureVersion() : std::nullopt;
    adjust = version && *version >= 2 && device->getFeatureImplementationForFeatureID(0x2201) != nullptr;
  }
  if (!adjust) {
    if (!pressed) return;
    ctrlID_ = controlId;
    switchPointerSpeed(*gestureDevice_, data, controlId, false);
    return;
  }
  if (controlId != 0) ctrlID_ = controlId;
  if (pressed) {
    keys_->setRawXYDelegate(forwarder_);
    if (!gestureHandler_) {
      gestureHandler_ = device->gestureHandlers().newHandlerImplementationWithDravikDevice(253, gestureDevice_.get());
      if (gestureHandler_) {
        gestureHandler_->onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(
            0, static_cast<unsigned>(ctrlID_), 1, 1, 0, 0, 0, 0, data);
      }
    } else {
      gestureHandler_->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, static_cast<unsigned>(ctrlID_), 1, 1, 0, 0,
                                                                        0, 0);
    }
    return;
  }
  keys_->setRawXYDelegate({});
  if (!gestureHandler_) {
    gestureHandler_ = device->gestureHandlers().newHandlerImplementationWithDravikDevice(253, gestureDevice_.get());
  }
  if (gestureHandler_) {
    gestureHandler_->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, static_cast<unsigned>(ctrlID_), 3, 1, 0, 0, 0,
                                                                      0);
  }
  gestureHandler_.reset();
}

void QBMouseSensitivityAction::onRawXY(std::int32_t x, std::int32_t y) {
  if (gestureHandler_) {
    gestureHandler_->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, static_cast<unsigned>(ctrlID_), 2, 1, x, y,
                                                                      0, 0);
  }
}

// ---- 157, 196 ----

AssignmentData QBParameterlessDeviceAction::defaultAssignmentDataForTask(std::int32_t) { return plist::Dictionary{}; }
AssignmentData QBParameterlessDeviceAction::defaultAssignmentDataForTaskDevice(std::int32_t, QBDravikDevice*) {
  return plist::Dictionary{};
}
AssignmentData QBParameterlessDeviceAction::defaultAssignmentDataForDirection(const plist::Value&) {
  return plist::Dictionary{};
}
AssignmentData QBParameterlessDeviceAction::defaultAssignmentDataForDirectionDevice(const plist::Value&,
                                                                                    QBDravikDevice*) {
  return plist::Dictionary{};
}

void QBPivexModeAction::executeActionWithData(const AssignmentData& data, QBDravikDevice* device, std::int32_t) {
  if (std::shared_ptr<GestureDevice> gestureDevice = gestureDeviceFor(device)) toggleWheelMode(gestureDevice, data);
}

void QBPrecisionModeAction::executeActionWithData(const AssignmentData& data, QBDravikDevice* device,
                                                  std::int32_t controlId) {
  if (auto gestureDevice = gestureDeviceFor(device)) switchPointerSpeed(*gestureDevice, data, controlId, true);
}

const ActionClassRows& pointerSpeedActionClasses() {
  static const ActionClassRows rows = {
      {actionClass<QBMouseSensitivityAction>(), 601},
      {actionClass<QBPivexModeAction>(), wheel_mode_switch::kTask},
      {actionClass<QBPrecisionModeAction>(), 196},
  };
  return rows;
}
