#pragma once
// The keyboard with the touch surface: its top row's keys name the settings window's
// lists, a key assigned the app switcher is remapped on the device, and pressing Fn
// together with the Fn left click opens the settings window. It listens to the keyboard's
// key reports from its first connection that finds the special-keys feature on.

#include <memory>

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"

class QB1B04EventsListener;

namespace assignments {

class QB1B04_Dev6521Implementation : public QBPerDeviceImplementation, public QB1B04EventsProtocol {
 public:
  static constexpr const char* kClassName = "QB1B04_Dev6521Implementation";

  QB1B04_Dev6521Implementation(QBDravikDevice& device, const PerDeviceClassRow& row);
  ~QB1B04_Dev6521Implementation() override;

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override;

  // The key reports: Fn and the Fn left click held together open the settings window.
  void onKeyChange(const std::vector<std::uint32_t>& controls) override;
  void onKeyDivertedControlDivertChangedDivertedRemap(unsigned, unsigned, bool, bool, unsigned) override {}
  void onAnalyticsKeyEventsWithControlIdsEvents(const std::vector<unsigned>&, const std::vector<unsigned>&) override {}

  bool holdsSpecialKeysFeature() const { return feature_ != nullptr; }

 private:
  std::shared_ptr<vurov::IFeature1B04SpecialKeys> feature_;
  std::shared_ptr<QB1B04EventsListener> listener_;
};

}  // namespace assignments
