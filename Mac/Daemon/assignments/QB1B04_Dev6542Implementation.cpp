#include "Mac/Daemon/assignments/QB1B04_Dev6542Implementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

namespace assignments {
namespace {

constexpr const char* kBaseClass = "QB1B04_Dev6542Implementation";
constexpr const char* kList = "6b01d_CustomGestureAssignmentList";

const DeviceDefaultsTable& dev6542Defaults() {
  static const DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0x52, 10082}, {0x53, 20100}, {0x56, 20200}},
      .controls =
          {
              {.controlId = 82, .form = ControlForm::NamedList, .defaultTask = 58,
               .assignmentList = "6b34e_MiddleButtonAssignmentList"},
              {.controlId = 83, .form = ControlForm::NamedList, .defaultTask = 153,
               .assignmentList = "6b34e_BackButtonAssignmentList"},
              {.controlId = 86, .form = ControlForm::NamedList, .defaultTask = 61,
               .assignmentList = "6b34e_ForwardButtonAssignmentList"},
          },
      .gestureSettings =
          {
              {.gestureSettingsId = 10082, .controlId = 82, .name = "MiddleButton", .customList = kList},
              {.gestureSettingsId = 20100, .controlId = 83, .name = "QBBackAsButton4ControlId", .customList = kList},
              {.gestureSettingsId = 20200, .controlId = 86, .name = "QBForwardAsButton5ControlId",
               .customList = kList},
          },
  };
  return table;
}

std::shared_ptr<QBFeatureImplementationProtocol> make(QBDravikDevice& device, const PerDeviceClassRow& row) {
  return std::make_shared<QB1B04_Dev6542Implementation>(device, row);
}

}  // namespace

const PerDeviceClassRow& dev6542Class() {
  static const PerDeviceClassRow row{
      .className = kBaseClass,
      .pseudoId = 0x6542,
      .modelIds = {0x6B027},
      .logStyle = LogStyle::Method,
      .defaults = &dev6542Defaults(),
  };
  return row;
}

const PerDeviceClassRow& dev6543Class() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev6543Implementation",
      .pseudoId = 0x6543,
      .modelIds = {0x2B02F},
      .logClass = kBaseClass,
      .logStyle = LogStyle::Method,
      .defaults = &dev6542Defaults(),
  };
  return row;
}

void QB1B04_Dev6542Implementation::postSetupDevicePidDictContext(const plist::Dictionary&,
                                                                 const plist::Dictionary& deviceSettings, int) {
  corv::trace(row().logName().c_str(), 2, "%s",
              operationText("postSetupDevice", "postSetupDevice:pid_dict:context:").c_str());
  followDpiSwitch(lamp(), deviceSettings);
}

void QB1B04_Dev6542Implementation::enableLED() {
  if (auto* target = lamp()) target->enableLED();
}

void QB1B04_Dev6542Implementation::enableLEDWithDefaultTimeout() {
  if (auto* target = lamp()) target->enableLEDWithDefaultTimeout();
}

void QB1B04_Dev6542Implementation::disableLED() {
  if (auto* target = lamp()) target->disableLED();
}

DeviceLamp* QB1B04_Dev6542Implementation::lamp() {
  lamp_ = ledControlLamp(dravikDevice());
  return lamp_.get();
}

bool enterQB1B04_Dev6542Classes(PerDeviceClasses& classes) {
  return classes.add(dev6542Class(), make) && classes.add(dev6543Class(), make);
}

}  // namespace assignments
