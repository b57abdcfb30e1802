// The keyboards whose keys take their default actions from the device: no defaults of
// their own; a connection without retained settings configures every key for its default
// action again.

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

namespace assignments {
namespace {

constexpr const char* kClassName = "QB1B04_Dev6509Implementation";

class QB1B04_Dev6509Implementation : public QBPerDeviceImplementation {
 public:
  using QBPerDeviceImplementation::QBPerDeviceImplementation;

  void onConnected(bool settingsRetained) override {
    corv::trace(kClassName, 2, "%s::onConnected(settingsRetained = %d)", kClassName, settingsRetained ? 1 : 0);
    if (settingsRetained) {
      corv::trace(kClassName, 3, "  -- settings already retained.");
      return;
    }
    corv::trace(kClassName, 3, "  -- settings not retained. Configuring keys for default actions");
    auto* keys =
        dynamic_cast<QB1B04FeatureImplementation*>(dravikDevice().getFeatureImplementationForFeatureID(0x1B04));
    if (keys && keys->specialKeys()) keys->specialKeys()->configuration().configureDefaultActions();
  }

  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override {
    corv::trace(kClassName, 2, "%s::defaultFeatureSettings - applying default settings for device: 0x%08x",
                kClassName, dravikDevice().modelId());
    return std::nullopt;
  }
};

const PerDeviceClassRow& dev6509Class() {
  static const PerDeviceClassRow row{
      .className = kClassName,
      .pseudoId = 0x6509,
      .modelIds = {0xB330, 0xB33C, 0x1B33D},
      .connectsOnInit = false,
      .publishesTaskTypes = false,
  };
  return row;
}

}  // namespace

bool enterQB1B04_Dev6509Classes(PerDeviceClasses& classes) {
  return classes.add(dev6509Class(), [](QBDravikDevice& device, const PerDeviceClassRow& row) {
    return std::make_shared<QB1B04_Dev6509Implementation>(device, row);
  });
}

}  // namespace assignments
