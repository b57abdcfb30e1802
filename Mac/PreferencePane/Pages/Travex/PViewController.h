#pragma once
// The cross-computer tab's view and its controller. PView is the tab's content; it makes
// its PViewController, which builds two inner views: the normal view (tab index 0: the
// on/off switch, the screen-arrangement editor over its dark background, the linked
// keyboard, clipboard, screen-corner and Ctrl-key choices and the menu-bar checkbox) and
// the landing page (tab index 2: the enable button that asks the owning page to start).
// The owning mouse page takes the controls from the controller and drives them.

#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

#include <QLabel>
#include <QVariantAnimation>

#include <cstdint>
#include <functional>
#include <memory>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/CorvanePopupButtonView.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/RMSkinnedView.h"
#include "Mac/PreferencePane/Controls/QBUIThumbSwitch.h"
#include "Mac/PreferencePane/Pages/OnboardingOpener.h"
#include "Mac/PreferencePane/Pages/Travex/QBUIMonitorConfigurationView.h"
#include "Platform/plist/Value.h"

namespace prefpane {

class DeviceViewController;
class PaneResources;
class QBUIDaemonInterface;
class SlidingTabBaseViewController;
class PViewController;

class PViewControllerDelegate {
 public:
  virtual ~PViewControllerDelegate() = default;
  // The user asked on the landing page to turn the feature on.
  virtual void startDiscoveryProcess(QObject* sender) = 0;
  // The set-up page's choices; a delegate takes those it wants. Each reaches it on the turn
  // after the control changed, so that the control has finished its own update.
  virtual void linkedKeyboardSelectionChanged(CorvanePopupButtonView* /*popup*/) {}
  virtual void clipboardSyncSelectionChanged(PViewController* /*tab*/) {}
  virtual void ctrlKeyEnabledSelectionChanged(PViewController* /*tab*/) {}
  virtual void hotCornersSelectionChanged(PViewController* /*tab*/) {}
  virtual void showTravexIconOnMenuBarChanged(PViewController* /*tab*/) {}
  // The page the window shows now (null: none, or no window): the device the tab asks
  // about before it has a page of its own.
  virtual const DeviceViewController* pageShownByWindow() const { return nullptr; }
};

class PViewController {
 public:
  static constexpr int kNormalViewTab = 0;
  static constexpr int kLandingPageTab = 2;

  static constexpr std::int32_t kOnboardingFeatureTravex = 1;
  static constexpr std::int32_t kOnboardingFeatureNotOnCable = 3;
  static constexpr int kPointerLegMs = 3000;

  // The arrangement editor reads the agent's preferences through `link`, the page's; the
  // tab's texts are the window's, from `resources`.
  PViewController(QWidget* view, const QBUIDaemonInterface& link, const PaneResources& resources);
  ~PViewController();

  QPointer<QBUIThumbSwitch> enableEdgeSwitching;
  QPointer<QBUIMonitorConfigurationView> monitorConfigurationView;
  QPointer<CorvanePopupButtonView> linkToKeyboardOutlet;
  QPointer<CorvanePopupButtonView> clipboardSyncOutlet;
  QPointer<CorvanePopupButtonView> hotCornersOutlet;
  QPointer<CorvanePopupButtonView> ctrlKeyEnabledOutlet;
  QPointer<CorvaneCheckboxView> showTravexInMenuBarOutlet;
  QPointer<RMSkinnedView> darkConfigurationViewBackgroundOutlet;
  QPointer<QLabel> switchBtwComputersLabel, screenCornersLabel, linkKeyBoardLabel, cplabel, toggleSwitchLabel;
  QPointer<QWidget> cordedView;
  QPointer<QLabel> travexLandingPageHeading, travexLandingPageBlurb;
  QPointer<QLabel> travexLandingPageAnimatedMousePointer, travexLandingPageLeftLaptop, travexLandingPageRightLaptop;
  QPointer<CorvaneRoundedButtonView> howToEnableTravexButton;

  // The tab about to show and shown, and gone.
  void viewWillAppear();
  void viewDidAppear();
  void viewDidDisappear();
  // Cable attached: the settings are disabled and greyed and the arrangement gives way to
  // the corded view.
  void enableDisableTravexSettingsOnUSBAttach(bool attached);
  void enableTravexSettings(bool enable) { enableDisableTravexSettingsOnUSBAttach(!enable); }
  bool cableConnected() const { return cableConnected_; }
  // An agent device notification: device added (1) and removed (2) refresh the cable state.
  void dataFromDaemonViaVC(const plist::Dictionary& notification);
  // The landing page's buttons.
  void onEnableTravex();
  void onLearnMore();
  // An onboarding sheet the tab opened closes: the button of the next step is emphasised.
  void simpleSheetWillClose(bool presentationCompleted);
  // The onboarding sheet the tab opened last; it is closed with the tab.
  OnboardingSheet* onboarder() const { return onboarder_.get(); }
  void animateMousePointerForTravex();
  bool pointerAnimationRunning() const;
  // The tab's own opener of its presentations; without one, that of the window showing
  // the tab's page (PageShell::featureTourOpener()).
  void setOnboardingOpener(OnboardingOpener opener) { openOnboarding_ = std::move(opener); }

  void setDelegate(PViewControllerDelegate* delegate) { delegate_ = delegate; }
  PViewControllerDelegate* delegate() const { return delegate_; }
  void setCorrespondingDeviceViewController(SlidingTabBaseViewController* page) { page_ = page; }
  SlidingTabBaseViewController* correspondingDeviceViewController() const { return page_; }

  void setKeyboardLinkSupported(bool supported);
  bool keyboardLinkSupported() const { return keyboardLinkSupported_; }
  void setTravexButtonEnabled(bool enabled);
  bool travexButtonEnabled() const { return travexButtonEnabled_; }
  void setTabIndex(int index);
  int tabIndex() const { return tabs_ ? tabs_->currentIndex() : kNormalViewTab; }
  // Its own learn-more button shows on the cross-computer tab only once the feature is set up.
  void updateButtonsVisibility(std::uint64_t tabIdentifier);
  void viewWillSlideOnScreenFromController(void* /*previous*/) {}

  CorvaneRoundedButtonView* enableButton() const { return enableButton_; }
  CorvaneRoundedButtonView* enableTravexButton() const { return enableButton_; }
  CorvaneRoundedButtonView* learnMoreButton() const { return learnMoreButton_; }

 private:
  void buildNormalView(QWidget* normal, const QBUIDaemonInterface& link);
  void buildLandingPage(QWidget* landing);
  bool askCableAttached();
  void wireChoices();
  void onNextTurn(std::function<void(PViewControllerDelegate&)> call);
  void openOnboardingFeature(std::int32_t feature);

  const PaneResources& resources_;
  PViewControllerDelegate* delegate_ = nullptr;
  SlidingTabBaseViewController* page_ = nullptr;
  QPointer<QStackedWidget> tabs_;
  QPointer<CorvaneRoundedButtonView> enableButton_;
  QPointer<CorvaneRoundedButtonView> learnMoreButton_;
  bool keyboardLinkSupported_ = false;
  bool travexButtonEnabled_ = true;
  bool cableConnected_ = false;
  QPointer<QWidget> view_;
  QPointer<QVariantAnimation> pointerAnimation_;
  OnboardingOpener openOnboarding_;
  std::shared_ptr<OnboardingSheet> onboarder_;
  // Dropped first when the tab goes, so that its closing sheet no longer calls it.
  std::shared_ptr<PViewController*> self_ = std::make_shared<PViewController*>(this);
};

// The tab's place in a mouse page's layout. Once the page that built it has placed it (when
// it is first polished or first asked for its controller), a PView with no children of its
// own makes its PViewController, takes its content and a height of kContentHeight at the
// same origin and width; a PView the page filled with children of its own is left as it is,
// without a controller.
class PView : public QWidget {
 public:
  // The content's size: the arrangement, the four choices, the menu-bar checkbox and the
  // learn-more button, above the page's own button row.
  static constexpr int kContentWidth = 660;
  static constexpr int kContentHeight = 434;

  // The controller it makes works over `link`, the page's link to the agent, with the page's
  // resources.
  PView(const QBUIDaemonInterface& link, const PaneResources& resources, QWidget* parent = nullptr);
  ~PView() override;
  // None for a PView that came with children of its own.
  PViewController* myViewController();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void awakeFromPlacement();

  const QBUIDaemonInterface& link_;
  const PaneResources& resources_;
  bool awoken_ = false;
  std::unique_ptr<PViewController> controller_;
};

}  // namespace prefpane
