#pragma once
// The page of the keyboard with the dial: the family's hotspot page with the dial's tab
// between the keys and the host channels, to whose controller the page hands its settings,
// its bulk state and its tab changes; the right Fn key's hotspot only, and not while the
// successor product lists devices it supports beside its own; the dial keyboard's guided
// tour; and a restore that tells the plug-ins' tool options changed for the profile edited.
// Main thread.

#include "Mac/PreferencePane/KeyboardPages/HotspotKeyboardPage.h"
#include "Mac/PreferencePane/Onboarding/OnboardingViewController.h"
#include "Mac/PreferencePane/Pages/Dial/CTView.h"
#include "Mac/PreferencePane/Pages/Dial/CTViewController.h"

namespace prefpane::keyboardpages {

class DialKeyboardPage final : public HotspotKeyboardPage {
 public:
  static constexpr int kDialTab = 1;
  static constexpr int kChannelTab = 2;
  static constexpr const char* kToolOptionsChangedNotification = "com.corvane.manager.daemon.tool.options.changed";
  static constexpr const char* kLightroomPluginGUID = "e9710460-cf66-49a2-80ed-5ee8a1b267e5";
  static constexpr const char* kOnBoardingHasRunKey = "onBoardingHasRun";
  static constexpr std::int32_t kTutorialsState = 9;

  using HotspotKeyboardPage::HotspotKeyboardPage;

  CTView* ctView() const { return ctView_; }
  CTViewController* dial() const { return ctView_ ? ctView_->myViewController() : nullptr; }
  bool isCrossSupportedDevicePresent() const;

  bool hoplineTabIsOpen() override { return currentTabIndex == kChannelTab; }
  void setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) override;
  void setBackgroundUIElementsEnabled(bool enabled) override;
  void currentTabViewDidFadeOutGoingToIndex(std::int64_t index) override;
  void tabTransitionWillEnd(std::int64_t index) override;
  void viewWillSlideOnScreenFromController(DeviceViewController* previous) override;
  void deviceAdded(const PrefDeviceModel& device) override;
  void newSoftwareInstallNotification(const ipc::Notification& notification) override;
  void viewDidSlideOnScreen() override;
  void showOnboardingClicked();
  void restoreDefaultSettings() override;
  const char* pluginRestoreConfirmationKey() const override { return "RESTORE_MIRELLE_DEFAULT_SETTINGS"; }

  // The popup right of keys 1 to 7 and left of the others; the tip under the key.
  static constexpr std::int64_t kLastKeyWithPopupOnTheRight = 7;
  static constexpr double kTipAtLeftEdge = 66;
  double assignmentPopupXOriginForHotspot(CorvaneHotspotProtocol* hotspot) const override;
  void placeAssignmentPopupForHotspot(CorvaneHotspotProtocol* hotspot, QWidget& tab) override;
  QRect hoverTipFrameForHotspot(CorvaneHotspotProtocol* hotspot, double textWidth) override;

 protected:
  std::vector<const char*> tabTitles() const override { return {"KEYS", "DIAL", "CHANNELS"}; }
  int channelTabIndex() const override { return kChannelTab; }
  bool hasLeftFnHotspot() const override { return false; }
  void addOwnParts(QWidget& view) override;

 private:
  std::shared_ptr<OnboardingViewController> makeDialTour(std::int32_t state);
  // The successor's own list takes the right Fn key from the page.
  void hideFnHotspotForCrossSupport();

  QPointer<CTView> ctView_;
};

}  // namespace prefpane::keyboardpages
