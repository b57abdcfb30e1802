#include "Mac/PreferencePane/Onboarding/VantorOnboardingViewController.h"

#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

VantorOnboardingViewController::VantorOnboardingViewController(std::uint32_t modelId, std::uint32_t unitId,
                                                               const PaneResources& resources)
    : OnboardingViewController(resources), resources_(resources), modelId_(modelId), unitId_(unitId) {
  setNotificationText(paneLocalizedString(resources_, "VantorOnboardingText"));
}

void VantorOnboardingViewController::showAppScanAppPage() {
  paneLog("VantorOnboardingViewController", 3, "the tour of 0x%x goes on at the application scan", modelId_);
  onboardingState_ = kStateAppScan;
  setNotificationText(paneLocalizedString(resources_, "VantorOnboardingAppScanText"));
  if (auto* text = sheet() ? sheet()->findChild<CorvaneTextFieldView*>("notificationTextOutlet") : nullptr)
    text->setStringValue(notificationText());
}

}  // namespace prefpane
