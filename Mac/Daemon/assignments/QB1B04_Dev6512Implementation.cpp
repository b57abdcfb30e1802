// The multi-platform keyboard with home, menu, back, search, calculator and language keys;
// stored settings of its language key get the list of the current release.

#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

using namespace rows;

constexpr const char* kFKeys = "FKeyAssignmentList6B34C";
constexpr const char* kLanguageKey = "0xdd";
constexpr const char* kLanguageKeyList = "FKeyAssignmentList6B34C-PageDown";

const DeviceDefaultsTable& dev6512Defaults() {
  static const DeviceDefaultsTable table{
      .controls = withRows(multiPlatformKeys(kFKeys),
                           {key(0x0a, "Calculator", 10, kFKeys), key(0xdd, "InputLanguage", 186, kLanguageKeyList)}),
  };
  return table;
}

class QB1B04_Dev6512Implementation : public QBPerDeviceImplementation {
 public:
  using QBPerDeviceImplementation::QBPerDeviceImplementation;

  bool upgradeSettingsInDictionary(plist::Dictionary& settings) override {
    plist::Value* preferences = settings.get(kDaemonKeyControlIDPreferences);
    plist::Value* entry = preferences ? preferences->get(kLanguageKey) : nullptr;
    if (entry && entry->isDict()) entry->set("assignmentList", kLanguageKeyList);
    return true;
  }
};

const PerDeviceClassRow& dev6512Class() {
  static const PerDeviceClassRow row =
      keyboardClass("QB1B04_Dev6512Implementation", 0x6512, 0x6B34C, dev6512Defaults());
  return row;
}

}  // namespace

bool enterQB1B04_Dev6512Classes(PerDeviceClasses& classes) {
  return classes.add(dev6512Class(), [](QBDravikDevice& device, const PerDeviceClassRow& row) {
    return std::make_shared<QB1B04_Dev6512Implementation>(device, row);
  });
}

}  // namespace assignments
