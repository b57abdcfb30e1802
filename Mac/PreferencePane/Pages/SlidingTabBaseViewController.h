#pragma once
// The base of device pages with a row of tab buttons over a tab view and a side picture
// of the device: a tab change fades the current tab out, slides the side picture to the
// place the new tab wants and fades the new tab in, telling the sliding delegate at each
// step. It keeps the page's settings dictionary (dictPreferences) and tells the text of a
// control's assignment.
//
// Subclasses build their view in loadNib() and set the outlets there; awakeFromNib()
// runs after it. The animations run on Qt's animation timer; each completion holds the
// page weakly, so a page that is gone ends the change. Main thread.

#include <QAbstractAnimation>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>

#include <functional>

#include "Mac/CorvUIControls/ButtonRowView.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Assignment/AssignmentPopupViewControllerProtocol.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/Pages/PageSettingsKeys.h"
#include "Mac/PreferencePane/Pages/SlidingTabBaseViewControllerDelegate.h"

namespace prefpane {

class SlidingTabBaseViewController : public DeviceViewController {
 public:
  // Tab steps' durations, in seconds.
  static constexpr double kTabFadeSeconds = 0.2;
  static constexpr double kPictureSlideSeconds = 0.4;

  using DeviceViewController::DeviceViewController;
  ~SlidingTabBaseViewController() override;

  // Outlets, set by the subclass's loadNib().
  QPointer<ButtonRowView> buttonRowViewOutlet;
  QPointer<QStackedWidget> tabViewOutlet;
  QPointer<QWidget> sideDeviceImage;

  plist::Dictionary dictPreferences;
  std::uint64_t tabIdentifier = 0;
  std::int32_t currentTabIndex = 0;
  bool uiIsDisabled() const { return uiIsDisabled_; }
  bool animationsDisabled() const { return disableAnimations_; }

  // The receiver of the tab-change steps (page bases set themselves); not owned.
  void setSlidingDelegate(SlidingTabBaseViewControllerDelegate* delegate) { slidingDelegate_ = delegate; }
  SlidingTabBaseViewControllerDelegate* slidingDelegate() const { return slidingDelegate_; }

  // Hooks.
  virtual double imageLeadingSpaceForTabIndex(std::int64_t /*index*/) { return 0.0; }
  virtual bool travexTabIsOpen() { return currentTabIndex == 2; }
  virtual bool hoplineTabIsOpen() { return false; }
  virtual void travexTabOpenStateChanged(bool) {}
  virtual void hoplineTabOpenStateChanged(bool) {}

  // Tab change.
  virtual void prepareInitialTabAtIndex(std::int64_t index);
  void buttonRowClicked(QWidget* sender);
  void clickOnButtonRow(std::int64_t index);
  virtual void transitionFromTabToIndex(std::int64_t index);
  virtual void slideDeviceImageBeforeSwitchingToTabAtIndex(std::int64_t index);
  virtual void transitionToTabAtIndex(std::int64_t index);
  virtual void switchToTabAtIndex(std::int64_t index);
  void setImageInitialPosition();

  virtual void setBackgroundUIElementsEnabled(bool enabled);

  // The text of a control's current assignment: the task's standard description from its
  // options editor, else the localized name of the task, then " : " and the editor's
  // custom text when it has one.
  virtual std::string getControlIDAssignment(std::int32_t controlId) const;
  // The window's localized name of a task for a device type, by the window's task table
  // and in the window's texts, then its controls' texts (without a window: the device
  // type's default table); empty for a task it does not know.
  static std::string localizedTaskName(const PaneResources& resources, const PageShell* window,
                                       const corv::ui::UIStrings& texts, std::int64_t task, std::uint32_t deviceType);
  // Takes a closed popup off the page: its task list detached, its view hidden, its
  // options editor closed (told the popup is closing, so what it stores at the close is
  // still read from its fields), then its view deleted.
  static void releasePopup(AssignmentPopupViewControllerProtocol& popup);
  std::optional<std::string> customControlIDTaskDescription(std::int32_t controlId) const;
  // The controls' texts of the window the page's view is in; the labels that show them are
  // in that view, so it is loaded by then (std::logic_error if not).
  const corv::ui::UIStrings& viewTexts() const;
  // The control's entry in dictPreferences, or null.
  const plist::Dictionary* controlEntry(std::int64_t controlId) const;
  plist::Dictionary* mutableControlEntry(std::int64_t controlId);

  // Coming on other than by an ordinary page change, the page of a device the successor
  // product handles shows the successor-support notice.
  void viewWillSlideOnScreenFromController(DeviceViewController* previous) override;
  // The device removed while this page is shown: the notice when the successor handles
  // it; a device arrived that it does not handle: the notice is stopped and the page
  // comes on again.
  void dataFromDaemonViaVC(const plist::Dictionary& userInfo) override;
  void showVelmoraSupportNoticeIfHandled(bool deviceWasRemoved);

  // A settings-changed notification (type 7) for this page's product and unit whose data
  // holds more than the cross-computer discovery report: the page reads its settings again
  // rather than copy single keys, so its next whole write carries nothing stale.
  bool isSettingsChangeToReread(const plist::Dictionary& userInfo) const;

 protected:
  QWidget* loadView() final;
  // Builds the page's view and sets its outlets; the base makes an empty view.
  virtual QWidget* loadNib() { return DeviceViewController::loadView(); }
  virtual void awakeFromNib();

  // Starts `animation` (deleted when it stops) and runs `then` when it finishes, only while
  // the page lives.
  void runThen(QAbstractAnimation* animation, std::function<void()> then);
  // A duration in seconds, or the near-instant one while animations are switched off.
  double stepSeconds(double seconds) const;
  // Fades the popup in `slot` out (0.25 s), then drops it (releasePopup), enables the
  // background controls again and runs `closed`. A popup
  // dropped meanwhile only enables the controls again, and not while another is open.
  void closePopupWithFade(std::unique_ptr<AssignmentPopupViewControllerProtocol>& slot, std::function<void()> closed);
  static constexpr double kPopupCloseSeconds = 0.25;
  // The object animation completions hold the page by.
  QObject* lifeAnchor() { return &anchor_; }

 private:
  QObject anchor_;
  SlidingTabBaseViewControllerDelegate* slidingDelegate_ = nullptr;
  bool disableAnimations_ = false;
  bool uiIsDisabled_ = false;
};

}  // namespace prefpane
