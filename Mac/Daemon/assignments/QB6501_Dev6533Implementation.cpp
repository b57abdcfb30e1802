// Mice with the gesture feature: the thumb wheel's defaults, and on one model the
// gesture-button settings of three buttons kept under their gesture-settings ids. The
// buttons' own defaults come from the model's special-keys class.

#include "Mac/Daemon/assignments/QB6501_Dev6533Implementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

constexpr const char* kGestureInitFormat = "%s self = 0x%x, model Id = 0x%08x";

// The row is returned by value, so the 0x6533 and 0x6534 tables each hold a wheel of their own.
// The default task 308 is also the first entry of the task list; a new default has to be listed
// there as well.
ControlRow thumbWheel() {
  return {.controlId = 0xff01,
          .form = ControlForm::TaskList,
          .defaultTask = 308,
          .tasks = {308, 301, 303, 302, 304, 305, 306, 307, 405, 501},
          .name = "ThumbWheel"};
}

const plist::Dictionary& thumbWheelSensitivity() {
  static const plist::Dictionary further{{"thumbwheelSensitivity", 50}};
  return further;
}

// This table has the wheel but no gesture settings, which is the difference from
// dev6533Defaults().
const DeviceDefaultsTable& dev6534Defaults() {
  static const DeviceDefaultsTable table{.controls = {thumbWheel()}, .further = thumbWheelSensitivity()};
  return table;
}

// The row keeps a plain pointer to the defaults table. That holds because dev6533Defaults()
// returns a function-local static, built at the first call and at the same address afterwards.
const PerDeviceClassRow& dev6533Class() {
  static const PerDeviceClassRow row{
      .className = "QB6501_Dev6533Implementation",
      .pseudoId = 0x6533,
      .feature = RequiredFeature::Gestures,
      .modelIds = {0x6B012},
      .publishesTaskTypes = false,
      .initFormat = kGestureInitFormat,
      .defaults = &dev6533Defaults(),
  };
  return row;
}

const PerDeviceClassRow& dev6534Class() {
  static const PerDeviceClassRow row{
      .className = "QB6501_Dev6534Implementation",
      .pseudoId = 0x6534,
      .feature = RequiredFeature::Gestures,
      .modelIds = {0x6B017, 0x6B019},
      .publishesTaskTypes = false,
      .initFormat = kGestureInitFormat,
      .defaults = &dev6534Defaults(),
  };
  return row;
}

}  // namespace

// The QB6501_Dev6535Implementation row points at this same table, so a change here reaches both
// models. Each gesture-settings id is 10000 plus the control id: control 0x52 is 82 and gets
// 10082, 0xc3 is 195 and gets 10195. The map, the settings rows and the corrections repeat these
// ids and must agree.
const DeviceDefaultsTable& dev6533Defaults() {
  const std::vector<std::int32_t> customExcluded{156, 196};
  static const DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0x52, 10082}, {0xc4, 10196}, {0xc3, 10195}},
      .controls = {thumbWheel()},
      .gestureSettings =
          {
              {.gestureSettingsId = 10082, .controlId = 82, .name = "MiddleButton", .customExcluded = customExcluded,
               .gestureIdIsSettingsId = true},
              {.gestureSettingsId = 10195, .controlId = 195, .name = "AppSwitchButton",
               .customExcluded = customExcluded, .gestureIdIsSettingsId = true},
              {.gestureSettingsId = 10196, .controlId = 196, .name = "PivexButton", .customExcluded = customExcluded,
               .gestureIdIsSettingsId = true},
          },
      .further = thumbWheelSensitivity(),
      .corrections = {.removed = {{10082, true, 222}, {10195, true, 222}, {10196, true, 222}}},
  };
  return table;
}

// The && stops at the first refusal: if the 0x6533 row is not added, the 0x6534 row is not tried
// and the result is false.
bool enterQB6501_Dev6533Classes(PerDeviceClasses& classes) {
  return classes.add(dev6533Class()) && classes.add(dev6534Class());
}

}  // namespace assignments
