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

#include <cstdint>
#include <memory>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/CorvanePopupButtonView.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/RMSkinnedView.h"
#include "Mac/PreferencePane/Controls/QBUIThumbSwitch.h"
#include "Mac/PreferencePane/Pages/Travex/QBUIMonitorConfigurationView.h"

namespace prefpane {

class SlidingTabBaseViewController;

class PViewControllerDelegate {
 public:
  virtual ~PViewControllerDelegate() = default;
  // The user asked on the landing page to turn the feature on.
  virtual void startDiscoveryProcess(QObject* sender) = 0;
};

class PViewController {
 public:
  static constexpr int kNormalViewTab = 0;
  static constexpr int kLandingPageTab = 2;

  explicit PViewController(QWidget* view);

  QPointer<QBUIThumbSwitch> enableEdgeSwitching;
  QPointer<QBUIMonitorConfigurationView> monitorConfigurationView;
  QPointer<CorvanePopupButtonView> linkToKeyboardOutlet;
  QPointer<CorvanePopupButtonView> clipboardSyncOutlet;
  QPointer<CorvanePopupButtonView> hotCornersOutlet;
  QPointer<CorvanePopupButtonView> ctrlKeyEnabledOutlet;
  QPointer<CorvaneCheckboxView> showTravexInMenuBarOutlet;
  QPointer<RMSkinnedView> darkConfigurationViewBackgroundOutlet;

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
  CorvaneRoundedButtonView* learnMoreButton() const { return learnMoreButton_; }

 private:
  void buildNormalView(QWidget* normal);
  void buildLandingPage(QWidget* landing);

  PViewControllerDelegate* delegate_ = nullptr;
  SlidingTabBaseViewController* page_ = nullptr;
  QPointer<QStackedWidget> tabs_;
  QPointer<CorvaneRoundedButtonView> enableButton_;
  QPointer<CorvaneRoundedButtonView> learnMoreButton_;
  bool keyboardLinkSupported_ = false;
  bool travexButtonEnabled_ = true;
};

class PView : public QWidget {
 public:
  explicit PView(QWidget* parent = nullptr);
  ~PView() override;
  PViewController* myViewController() const { return controller_.get(); }

 private:
  std::unique_ptr<PViewController> controller_;
};

}  // namespace prefpane
