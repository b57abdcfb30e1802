#pragma once
// The dial keyboard's guided tour: the device tours' pages and installation with its own
// texts, its device tutorial and each plug-in's tutorial as sheets of their own over the
// tour, no dismissal record, and after the installation a list of the applications'
// tutorials, each row with a play button.
//
// Main thread.

#include <QToolButton>

#include "Mac/PreferencePane/Onboarding/Tours/DeviceOnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourTutorialSheet.h"

namespace onboarder::tours {

class VantorOnboardingViewController final : public DeviceOnboardingViewController,
                                             public TourTutorialSheetDelegate {
 public:
  // initWithModelId:withUnitId:
  VantorOnboardingViewController(std::uint32_t modelId, std::uint32_t unitId,
                                 TourServices services);
  ~VantorOnboardingViewController() override;

  // Set by the keyboard's page when the tour is opened only for the applications' tutorials.
  bool skipToTutorials() const { return skipToTutorials_; }
  void setSkipToTutorials(bool skip) { skipToTutorials_ = skip; }
  TourTutorialSheet* onboarder() const { return onboarder_.get(); }

  bool isDialKeyboardTour() const override { return true; }
  std::int32_t dialTourState() const override { return onboardingState_; }
  bool canJumpToAppScan() const override {
    return onboardingState_ == TourStateScanningApps || onboardingState_ == TourStateChooseApps;
  }
  void jumpToAppScan() override { showAppScanAppPage(); }

  void activateSheetWithCompletionBlockWithParentWindow(CompletionBlock completion, QWidget* parent) override;
  void sheetDidEndReturnCodeContextInfo(QWidget* sheet, std::int64_t returnCode, std::optional<bool> context) override;

  void onContinueClicked() override;
  void onLeftButtonClicked() override;
  void onInstallProfilesClicked(Sender sender = Sender::kNone) override;
  void cancelSheetWithSender(Sender sender) override;
  void onPlayButtonClicked(QBUIAppCheckBoxCellView* row);
  void simpleSheetWillCloseNavigationHint(TourTutorialSheet& sheet, std::int32_t hint) override;
  void simpleSheetWillCancel(TourTutorialSheet& sheet) { simpleSheetWillCloseNavigationHint(sheet, 0); }

 private:
  void showAppTutorialsList();
  // Drops the tutorial sheet on a later turn (it may be in the middle of its close).
  void releaseOnboarder();

  bool skipToTutorials_ = false;
  std::unique_ptr<TourTutorialSheet> onboarder_;
};

}  // namespace onboarder::tours
