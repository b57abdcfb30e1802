#pragma once
// A device page of the popup's tests: an application-specific settings button (with a
// second image) and restore-defaults button, and a record of every refresh with the profile
// it was for, and of the ready-made profiles it was asked to install.

#include <QApplication>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Mac/CorvUIControls/CorvaneRoundedDualImageButtonView.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"
#include "testing/Patience.h"

namespace prefpane::testing {

class PopupTestPage : public SlidingTabBaseViewController {
 public:
  PopupTestPage(std::string nib, std::uint32_t modelId, std::shared_ptr<PrefDeviceModel> model,
                const ControllerClass& pageClass, const EditorServices& services)
      : SlidingTabBaseViewController(std::move(nib), modelId, std::move(model), pageClass, services) {
    restoreDefaultsButtonOutlet = new CorvaneRoundedButtonView(view());
    button_ = new CorvaneRoundedDualImageButtonView(view());
  }
  QWidget* appSpecificSettingsButton() const override { return button_; }
  CorvaneRoundedDualImageButtonView* button() const { return button_; }
  void refreshSettings() override { refreshedProfiles.push_back(currentConfiguredProfilePath); }
  void installProfiles(const plist::Array& profiles) override { installedProfiles.push_back(profiles); }

  std::vector<std::string> refreshedProfiles;
  std::vector<plist::Array> installedProfiles;

 private:
  CorvaneRoundedDualImageButtonView* button_ = nullptr;
};

inline std::shared_ptr<PrefDeviceModel> popupTestDevice(std::uint32_t modelId) {
  auto device = std::make_shared<PrefDeviceModel>();
  device->modelId = modelId;
  device->unitId = 0x5A5A0000 + modelId;
  device->extendedModelId = 3;
  return device;
}

// Lets the popup's list computations come back; false when they have not within 30 seconds.
inline bool settleListComputations(const AppSSPopupController& popup) {
  const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
  while (popup.pendingListComputations() > 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  QApplication::processEvents();
  return true;
}

}  // namespace prefpane::testing
