// The multi-platform keyboard with lock and input-language keys; stored settings of
// earlier releases get the two keys' own lists back.

#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

using namespace rows;

constexpr const char* kFKeys = "FKeyAssignmentList6B34D";
constexpr const char* kLockKeyList = "FKeyAssignmentList6B34D-F11";
constexpr const char* kLanguageKeyList = "FKeyAssignmentList6B34D-F12";

const DeviceDefaultsTable& dev6513Defaults() {
  static const DeviceDefaultsTable table{
      .controls = withRows(multiPlatformKeys(kFKeys),
                           {
                               key(0xc2, "ScreenLock", 68, kLockKeyList),
                               key(0xdd, "InputLanguage", 186, kLanguageKeyList),
                               singleTask(0x0a, 10),
                               fnKey(),
                           }),
  };
  return table;
}

class QB1B04_Dev6513Implementation : public QBPerDeviceImplementation {
 public:
  using QBPerDeviceImplementation::QBPerDeviceImplementation;

  // The two keys' entries get their lists back; nothing else changes, nothing is created.
  bool upgradeSettingsInDictionary(plist::Dictionary& settings) override {
    static const std::pair<const char*, const char*> kLists[] = {{"0xc2", kLockKeyList}, {"0xdd", kLanguageKeyList}};
    plist::Value* preferences = settings.get("controlIDPreferences");
    if (!preferences || !preferences->asDict()) return true;
    for (const auto& [control, list] : kLists) {
      plist::Value* entry = preferences->asDict()->get(control);
      if (entry && entry->asDict()) entry->asDict()->set("assignmentList", list);
    }
    return true;
  }
};

const PerDeviceClassRow& dev6513Class() {
  static const PerDeviceClassRow row =
      keyboardClass("QB1B04_Dev6513Implementation", 0x6513, 0x6B34D, dev6513Defaults());
  return row;
}

}  // namespace

bool enterQB1B04_Dev6513Classes(PerDeviceClasses& classes) {
  return classes.add(dev6513Class(), [](QBDravikDevice& device, const PerDeviceClassRow& row) {
    return std::make_shared<QB1B04_Dev6513Implementation>(device, row);
  });
}

}  // namespace assignments
