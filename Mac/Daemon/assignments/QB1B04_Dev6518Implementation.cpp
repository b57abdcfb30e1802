// The keyboard with a dial whose dashboard key also carries the launchpad key's task: its
// control settings are copied into every profile after each connection, and stored
// settings get the backlight and lock lists of the current release on every upgrade.

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

namespace assignments {
namespace {

using namespace rows;

constexpr const char* kFKeys = "MirelleFKeyAssignmentList";
// The setup pass the device object runs after the device has connected.
constexpr int kConnectionContext = 1;

// The lists every upgrade writes, by control key.
constexpr std::pair<const char*, const char*> kUpgradedLists[] = {
    {"0xe2", "MirelleFKeyAssignmentListWithBacklightDown"},
    {"0xe3", "MirelleFKeyAssignmentListWithBacklightUp"},
    {"0x6f", "MirelleFKeyAssignmentListWithLockScreen"},
};

ControlRow dashboardKey() {
  ControlRow row = key(0xff, "Launchpad", 110, kFKeys);
  row.members = {{"replicateAssignmentToControlIds", plist::Array{225}}};
  return row;
}

const DeviceDefaultsTable& dev6518Defaults() {
  static const DeviceDefaultsTable table{
      .controls = rowsOf({
          brightnessKeys(kFKeys),
          {
              key(0xe0, "MultiPlatformAppSwitch", 150, kFKeys),
              key(0xe1, "Launchpad", 110, kFKeys),
              dashboardKey(),
              key(0x6e, "ShowDesktop", 67, kFKeys),
              key(0xe2, "BacklightDown", 193, "MirelleFKeyAssignmentListWithBacklightDown"),
              key(0xe3, "BacklightUp", 194, "MirelleFKeyAssignmentListWithBacklightUp"),
          },
          mediaKeys(kFKeys),
          {
              key(0x0a, "Calculator", 10, kFKeys),
              key(0xbf, "MacScreenCapture", 155, kFKeys),
              key(0xea, "LookUp", 160, kFKeys),
              key(0x6f, "ScreenLock", 68, "MirelleFKeyAssignmentListWithLockScreen"),
              fnKey(),
          },
      }),
  };
  return table;
}

class QB1B04_Dev6518Implementation : public QBPerDeviceImplementation {
 public:
  using QBPerDeviceImplementation::QBPerDeviceImplementation;

  void setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int context) override {
    corv::trace(row().tagName().c_str(), 2, "%s::setupDevice context: %d", row().logName().c_str(), context);
    if (context == kConnectionContext) dravikDevice().replicateControlIDSettings();
  }

  bool upgradeSettingsInDictionary(plist::Dictionary& settings) override {
    dravikDevice().replicateControlIDSettingsInDictionary(&settings);
    plist::Value* preferences = settings.get(kDaemonKeyControlIDPreferences);
    for (const auto& [key, list] : kUpgradedLists) {
      plist::Value* entry = preferences ? preferences->get(key) : nullptr;
      if (entry && entry->isDict()) entry->set("assignmentList", list);
    }
    return true;
  }
};

const PerDeviceClassRow& dev6518Class() {
  static const PerDeviceClassRow row =
      keyboardClass("QB1B04_Dev6518Implementation", 0x6518, 0x6B350, dev6518Defaults());
  return row;
}

}  // namespace

bool enterQB1B04_Dev6518Classes(PerDeviceClasses& classes) {
  return classes.add(dev6518Class(), [](QBDravikDevice& device, const PerDeviceClassRow& row) {
    return std::make_shared<QB1B04_Dev6518Implementation>(device, row);
  });
}

}  // namespace assignments
