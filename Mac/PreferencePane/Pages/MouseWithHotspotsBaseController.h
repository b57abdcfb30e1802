#pragma once
// The base of mouse pages: the first tab shows the device with a hotspot over each
// assignable control; pointing at one shows the control's assignment in its label,
// clicking opens the assignment popup for it. The page keeps the pointer and wheel
// controls (pointer speed, scrolling speed, scroll direction, smooth scrolling, swapped
// buttons), follows speed switches made with a device button, and fades its hotspots in
// one after the other whenever it slides on.
//
// Subclasses fill dictHotspotTagToControlID, place the hotspots (children of the first
// tab's view) and answer hotspotTags and labelTextFieldForHotspotTag. Main thread.

#include <QLabel>
#include <QSlider>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Mac/CorvUIControls/CorvaneHotspotProtocol.h"
#include "Mac/CorvUIControls/CorvanePopupButtonView.h"
#include "Mac/PreferencePane/Assignment/AssignmentPopupDelegate.h"
#include "Mac/PreferencePane/Assignment/AssignmentPopupViewControllerProtocol.h"
#include "Mac/PreferencePane/Pages/HotspotReceiver.h"
#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"

namespace prefpane {

class MouseWithHotspotsBaseController : public SlidingTabBaseViewController,
                                        public SlidingTabBaseViewControllerDelegate,
                                        public AssignmentPopupDelegate {
 public:
  static constexpr double kHotspotFadeSeconds = 0.115;
  static constexpr double kSwapCheckboxFadeSeconds = 0.25;
  static constexpr double kDeviceImageFadeSeconds = 0.4;
  // The popup's top edge below the first tab's top.
  static constexpr int kPopupTopInset = 16;
  static constexpr std::int64_t kGestureButtonTask = 500;
  static constexpr const char* kAssignmentPopupNibName = "AssignmentPopupView";

  MouseWithHotspotsBaseController(std::string nibName, std::uint32_t modelId, std::shared_ptr<PrefDeviceModel> model,
                                  const ControllerClass& pageClass, const EditorServices& services);
  ~MouseWithHotspotsBaseController() override;

  std::map<std::int64_t, std::int64_t> dictHotspotTagToControlID;
  QPointer<CorvaneHotspotProtocol> currentlySelectedHotspot;
  QPointer<CorvaneHotspotProtocol> currentlyHoveredHotspot;
  // Outlets.
  QPointer<QSlider> trackingSpeedOutlet;
  QPointer<QSlider> scrollingSpeedOutlet;
  QPointer<CorvanePopupButtonView> scrollDirectionIndexOutlet;
  QPointer<CorvanePopupButtonView> smoothScrollingPopupOutlet;
  QPointer<QAbstractButton> swapButtonsOutlet;
  QPointer<QWidget> deviceImage;
  QPointer<QWidget> buttonSwappedImage;

  AssignmentPopupViewControllerProtocol* assignmentPopupViewController() const { return popup_.get(); }

  // Hooks.
  virtual std::vector<std::int64_t> hotspotTags() const { return {}; }
  virtual QLabel* labelTextFieldForHotspotTag(std::int32_t /*tag*/) const { return nullptr; }
  virtual std::optional<plist::Dictionary> notificationSettingsForHotspotTag(std::int64_t /*tag*/) { return std::nullopt; }
  virtual bool shouldForceAssignmentsListOpenForHotspotWithTag(std::int64_t /*tag*/) { return false; }
  virtual plist::Array additionalAssignmentsForControlID(std::int32_t /*controlId*/) { return {}; }
  virtual std::map<std::string, std::string> localizedEntries() { return {}; }
  virtual bool applyToAllButtonVisible() { return false; }
  virtual AssignmentPopupViewControllerClass AssignmentPopupViewControllerClassForHotspotTag(std::int64_t tag);
  virtual TaskIdMappings taskIdMappings() const;
  virtual bool showSwapButtonsCheckbox() const { return true; }
  virtual double assignmentPopupXOriginForHotspot(CorvaneHotspotProtocol* hotspot) const;
  double imageLeadingSpaceForTabIndex(std::int64_t index) override { return index == 0 ? 438.0 : 597.0; }
  virtual bool shouldFadeInDeviceImageGoingFromIndexToIndex(std::int64_t, std::int64_t to) { return to == 0; }
  virtual bool shouldFadeOutDeviceImageGoingFromIndexToIndex(std::int64_t from, std::int64_t) { return from == 0; }
  // What a control's action sends: nothing here; pages that write on a change override it.
  virtual void valueChanged(QObject* /*sender*/) {}
  // 5 when the swap checkbox agrees with the desktop's swap setting, else 4.
  std::int64_t secondaryClickValue() const;

  // Hotspots.
  CorvaneHotspotProtocol* findHotspotWithTag(std::int64_t tag) const;
  std::optional<std::int64_t> getNextHotspotTag(std::int64_t tag) const;
  std::vector<CorvaneHotspotProtocol*> hotspots() const;
  void setHiddenHotspot(const std::map<std::int64_t, bool>& hidden);
  void hideAllHotspots();
  void setAnimatableButtonAssignmentsHidden(bool hidden);
  void fadeInHotspotAfterDelay(std::int64_t tag, double delaySeconds);
  void fadeInSwapButtonsCheckbox();
  void setHiddenSwapButtonsCheckbox(bool hidden);
  void updateSwapButtonsImage();
  bool areLeftRightButtonsActuallySwapped() const;
  void clearSelectedHotspot();
  virtual void showLabelTextFieldForHotspotTagShow(std::int64_t tag, bool show);
  // A hotspot's label with its whole text: wrapped at the label's width, as tall as its
  // lines need (never lower than its minimum height).
  static void showWholeLabelText(QLabel& label, const QString& text);
  void setAllHotspotsEnabled(bool enabled);

  // Hotspot messages.
  virtual void hotspotEntered(CorvaneHotspotProtocol* hotspot);
  virtual void hotspotExited(CorvaneHotspotProtocol* hotspot);
  void hotspotSelected(CorvaneHotspotProtocol* hotspot);

  // The popup's delegate.
  plist::Dictionary& preferences() override { return dictPreferences; }
  void settingsUpdated() override { settingsUpdatedWithContext(kDefaultRefreshContext); }
  void settingsUpdatedWithContext(std::int32_t context) override;
  void requestPopupClose(std::int32_t reason) override;
  const std::optional<plist::Dictionary>& notificationSettings() const override { return notificationSettings_; }
  void setNotificationSettings(std::optional<plist::Dictionary> settings) override {
    notificationSettings_ = std::move(settings);
  }

  void setBackgroundUIElementsEnabled(bool enabled) override;
  virtual void userSelectedAllAplicationsOrSpecificProfile(bool allApplications);

  // Control actions.
  void pointerSpeedChanged(QSlider* slider);
  void scrollingSpeedChanged(QSlider* slider);
  void scrollDirectionChanged(CorvanePopupButtonView* popup);
  void smoothScrollingChanged(CorvanePopupButtonView* popup);
  void swapButtonsCheckboxToggled(QAbstractButton* checkbox);
  bool smoothScrolling() const;
  virtual void updateMasterTrackingSpeed(std::int32_t speed);
  // The sensitivity editor moved its master slider ("DevicePid", "TrackingSpeed").
  void masterTrackingSpeedChangeNotification(const plist::Dictionary& userInfo) override;

  void dataFromDaemonViaVC(const plist::Dictionary& userInfo) override;
  void viewDidSlideOnScreen() override;
  void viewDidSlideOffScreen() override;
  void transitionToTabAtIndex(std::int64_t index) override;
  void tabTransitionWillBegin(std::int64_t index) override;
  void currentTabViewDidFadeOutGoingToIndex(std::int64_t index) override;
  void sendCurrentUISettingsToDaemon() override;
  void prepareInitialTabAtIndex(std::int64_t index) override;

  // The first tab's view, where hotspots and the popup live.
  QWidget* firstTabView() const;

 protected:
  void awakeFromNib() override;
  // What the page's hotspots tell their hover and clicks to.
  QObject* hotspotDelegate() const;

 private:
  void dropPopupAtOnce(CorvaneHotspotProtocol* clicked);
  void popupGone();
  void checkAccessibility(std::int32_t occasion);

  std::unique_ptr<HotspotReceiver<MouseWithHotspotsBaseController>> hotspotReceiver_;
  std::unique_ptr<AssignmentPopupViewControllerProtocol> popup_;
  std::optional<plist::Dictionary> notificationSettings_;
  bool swapButtonWasEnabledBeforeBulkUIChange_ = true;
  bool rereadWhenPopupCloses_ = false;
  // The tab a change leaves: by the time the old tab has faded out, currentTabIndex
  // already names the new one.
  std::int64_t tabBeingLeft_ = 0;
};

}  // namespace prefpane
