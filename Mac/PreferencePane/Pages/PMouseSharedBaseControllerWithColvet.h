#pragma once
// The base of the pages of mice that pair with a linked keyboard: their buttons have a
// default settings group and the group "Fn". On the Mouse tab a pair of group buttons (in
// a cluster that fades with the tabs) selects which group the page edits; the Fn view has
// arrow hotspots and an information button. The first click on the Fn button opens the
// pairing's information once per user. While the mouse is on a USB cable the page's own
// controls keep their state when the background is disabled.
//
// Subclasses build the view in loadPageNib() and set the outlets below. Main thread.

#include <QPointer>

#include "Mac/CorvUIControls/CorvaneImageHotspotView.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/RMSkinnedView.h"
#include "Mac/PreferencePane/Pages/PMouseSharedBaseController.h"

namespace prefpane {

class PMouseSharedBaseControllerWithColvet : public PMouseSharedBaseController {
 public:
  static constexpr const char* kHighlightedStyleSheet = "mainButtonStyleSheet";
  static constexpr const char* kOtherStyleSheet = "secondaryButtonStyleSheet";
  static constexpr double kClusterFadeSeconds = 0.25;

  using PMouseSharedBaseController::PMouseSharedBaseController;

  QPointer<CorvaneRoundedButtonView> defaultGroupButtonOutlet;
  QPointer<CorvaneRoundedButtonView> fnGroupButtonOutlet;
  QPointer<RMSkinnedView> defaultFnButtons;
  QPointer<CorvaneImageHotspotView> upArrowButtonOutlet;
  QPointer<CorvaneImageHotspotView> downArrowButtonOutlet;
  QPointer<CorvaneImageHotspotView> leftArrowButtonOutlet;
  QPointer<CorvaneImageHotspotView> rightArrowButtonOutlet;
  QPointer<CorvaneRoundedButtonView> infoButtonOutlet;
  QPointer<QWidget> colvetButtonCluster;

  void highlightDefaultOrFnButton(bool highlightDefault);
  // Shows the group buttons only while a linked keyboard is in the window, and goes back
  // to the default group.
  void selectDefaultGroup();
  void setConfiguredGroupTo(bool defaultGroup);
  void defaultGroupButtonClicked();
  void fnGroupButtonClicked();
  void colvetInfoButtonClicked();
  bool firstTimeUserClickedOnFn();
  void tabTransitionWillBegin(std::int64_t index) override;
  void fadeInOutColvetButtons(bool fadeIn);
  void setBackgroundUIElementsEnabled(bool enabled) override;

 protected:
  void awakeFromNib() override;
};

}  // namespace prefpane
