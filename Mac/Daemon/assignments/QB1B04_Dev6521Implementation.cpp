#include "Mac/Daemon/assignments/QB1B04_Dev6521Implementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

#include <algorithm>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/OpenActions.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/buttons/QB1B04EventsListener.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/FeatureFromDravikDevice.h"

namespace assignments {
namespace {

using namespace rows;

constexpr const char* kTag = QB1B04_Dev6521Implementation::kClassName;
constexpr const char* kFKeys = "FKeyAssignmentList6B353";
constexpr std::uint32_t kFnKey = 52;
constexpr std::uint32_t kFnLeftClick = 183;

const DeviceDefaultsTable& dev6521Defaults() {
  static const DeviceDefaultsTable table{
      .controls = rowsOf({
          {key(0xd6, "Launchpad", 179, kFKeys)},
          brightnessKeys(kFKeys),
          mediaKeys(kFKeys),
          {
              key(0xbe, "InputLanguage", 186, kFKeys),
              key(0xd5, "MultiPlatformAppSwitch", 150, kFKeys),
              key(0xbd, "MultiPlatformBack", 153, kFKeys),
              key(0xba, "MacAppSwitch", 197, "FKeyAssignmentList6B353+MacAppSwitch"),
              key(0xd4, "MultiPlatformSearch", 177, kFKeys),
              singleTaskWithData(0xb7, 146),
          },
      }),
  };
  return table;
}

const PerDeviceClassRow& dev6521Class() {
  static const PerDeviceClassRow row = [] {
    PerDeviceClassRow made = keyboardClass(QB1B04_Dev6521Implementation::kClassName, 0x6521, 0x6B353,
                                           dev6521Defaults());
    // The app switcher is carried out by the device: the key is remapped to the
    // multi-platform app-switch control.
    made.taskTypeChanges.added = {{"0xc5", plist::Dictionary{{"type", "remap"}, {"targetControlID", 186}}}};
    return made;
  }();
  return row;
}


std::shared_ptr<vurov::Producer<vurov::IIFeature1B04SpecialKeys::KeyReport>> keyReports(
    const std::shared_ptr<vurov::IFeature1B04SpecialKeys>& feature) {
  return std::static_pointer_cast<vurov::Producer<vurov::IIFeature1B04SpecialKeys::KeyReport>>(feature);
}

}  // namespace

QB1B04_Dev6521Implementation::QB1B04_Dev6521Implementation(QBDravikDevice& device, const PerDeviceClassRow& row)
    : QBPerDeviceImplementation(device, row),
      listener_(std::make_shared<QB1B04EventsListener>(static_cast<QB1B04EventsProtocol*>(this))) {}

QB1B04_Dev6521Implementation::~QB1B04_Dev6521Implementation() = default;

void QB1B04_Dev6521Implementation::onConnected(bool settingsRetained) {
  QBPerDeviceImplementation::onConnected(settingsRetained);
  if (feature_) {
    corv::trace(kTag, 2, "Subscribing to 1B04 key reports !_feature1B04");
  } else {
    corv::trace(kTag, 2, "QB1B04Dev6521Implementation: getting 0x1B04 feature...");
    feature_ = featureFromDravikDevice<vurov::IFeature1B04SpecialKeys>(dravikDevice());
    if (!feature_) {
      corv::trace(kTag, 0, "... error getting 0x1B04 feature.");
      return;
    }
    corv::trace(kTag, 2, "Subscribing to 1B04 key reports");
  }
  subscribeOnMainThread(dravikDevice().featureServices().mainThreadExecutor(), listener_, keyReports(feature_));
}

void QB1B04_Dev6521Implementation::onDisconnected() {
  corv::trace(kTag, 2, "Unsubscribing to 1B04 key reports");
  if (feature_) listener_->unsubscribe(keyReports(feature_));
}

void QB1B04_Dev6521Implementation::onKeyChange(const std::vector<std::uint32_t>& controls) {
  const auto held = [&](std::uint32_t control) {
    return std::find(controls.begin(), controls.end(), control) != controls.end();
  };
  if (!held(kFnLeftClick) || !held(kFnKey)) return;
  // Through the desktop's launcher the device object's feature services were handed.
  desktop::Launcher* launcher = dravikDevice().featureServices().launcher();
  if (!launcher) {
    corv::trace(kTag, 1, "-- no launcher to open the settings window with");
    return;
  }
  launchSettingsWindowWithArguments(*launcher, kTag, {"--initiator", "fn+lmb"});
}

bool enterQB1B04_Dev6521Classes(PerDeviceClasses& classes) {
  return classes.add(dev6521Class(), [](QBDravikDevice& device, const PerDeviceClassRow& row) {
    return std::make_shared<QB1B04_Dev6521Implementation>(device, row);
  });
}

}  // namespace assignments
