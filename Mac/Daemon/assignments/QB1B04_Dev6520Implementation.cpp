// A mouse whose buttons name the settings window's lists; its gesture-settings map names
// five gesture-settings controls it gives no entries for, as the settings window expects.

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

const DeviceDefaultsTable& dev6520Defaults() {
  static const DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0x52, 10082}, {0x53, 20100}, {0x56, 20200}, {0x5b, 20300}, {0x5d, 20301}},
      .controls =
          {
              {.controlId = 91, .form = ControlForm::NamedList, .defaultTask = 63,
               .assignmentList = "4406d_LeftScrollAssignmentList"},
              {.controlId = 93, .form = ControlForm::NamedList, .defaultTask = 64,
               .assignmentList = "4406d_RightScrollAssignmentList"},
              {.controlId = 82, .form = ControlForm::NamedList, .defaultTask = 58,
               .assignmentList = "4406d_MiddleButtonAssignmentList"},
              {.controlId = 83, .form = ControlForm::NamedList, .defaultTask = 153,
               .assignmentList = "4406d_BackButtonAssignmentList"},
              {.controlId = 86, .form = ControlForm::NamedList, .defaultTask = 61,
               .assignmentList = "4406d_ForwardButtonAssignmentList"},
          },
      .further = {{"currentSettingsGroup", ""}},
  };
  return table;
}

const PerDeviceClassRow& dev6520Class() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev6520Implementation",
      .pseudoId = 0x6520,
      .modelIds = {0x4406D},
      .defaults = &dev6520Defaults(),
  };
  return row;
}

// Logs the end of every settings pass.
class QB1B04_Dev6520Implementation : public QBPerDeviceImplementation {
 public:
  using QBPerDeviceImplementation::QBPerDeviceImplementation;
  void postSetupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override {
    corv::trace(row().logName().c_str(), 2, "%s",
                operationText("postSetupDevice", "postSetupDevice:pid_dict:context:").c_str());
  }
};

}  // namespace

bool enterQB1B04_Dev6520Classes(PerDeviceClasses& classes) {
  return classes.add(dev6520Class(), [](QBDravikDevice& device, const PerDeviceClassRow& row) {
    return std::make_shared<QB1B04_Dev6520Implementation>(device, row);
  });
}

}  // namespace assignments
