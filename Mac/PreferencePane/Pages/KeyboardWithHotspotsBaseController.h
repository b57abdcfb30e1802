#pragma once
// The base of keyboard pages whose picture carries a hotspot over each assignable key:
// pointing at one shows a hover tip with the key's assignment, clicking one opens the
// assignment popup for it. It handles the F-keys checkbox itself and, unlike its base,
// keeps the whole settings dictionary and sends it back whole.
//
// The left and right Fn keys carry hotspots too, shown on the first tab of a linked-pair
// keyboard while a linked-pair mouse is listed; clicking one opens the Fn-key choice panel.
//
// Subclasses make the page their sliding delegate, set hoverTip, hoverTipView (its x as
// built is the tip's place at the left edge) and the Fn hotspots, and pass their key
// hotspots, direct children of the page's view, to loadAndConfigureAssignmentHotspots.
// Main thread.

#include <QLabel>

#include <map>
#include <vector>

#include "Mac/CorvUIControls/CorvaneBezierPathHotspotView.h"
#include "Mac/PreferencePane/Assignment/AssignmentPopupDelegate.h"
#include "Mac/PreferencePane/Assignment/AssignmentPopupViewControllerProtocol.h"
#include "Mac/PreferencePane/Assignment/FnKeyboardChooseViewController.h"
#include "Mac/PreferencePane/Pages/HotspotReceiver.h"
#include "Mac/PreferencePane/Pages/KeyboardControllerBase.h"
#include "Mac/PreferencePane/Pages/PopupDismissReceiver.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane {

class KeyboardWithHotspotsBaseController : public KeyboardControllerBase,
                                           public SlidingTabBaseViewControllerDelegate,
                                           public AssignmentPopupDelegate,
                                           public FnKeyboardSelectionDelegate {
 public:
  static constexpr int kHoverTipMaxCharacters = 57;
  static constexpr double kHoverTipPointSize = 14;
  static constexpr double kDefaultHoverTipDeltaY = -17.0;
  static constexpr double kHoverTipHeight = 30.0;
  static constexpr double kHoverTipBelowKeyPos = 2;  // hoverTipPos: the tip below the key
  static constexpr const char* kAssignmentPopupNibName = "AssignmentPopupView";
  // The assignment popup's top below the first tab's.
  static constexpr int kAssignmentPopupTop = 16;
  // The least distance of the assignment popup from its view's edges.
  static constexpr double kPopupEdgeMargin = 11.0;
  // The Fn-key choice panel: its top below the first tab's, its right edge from the tab's
  // centre, and its resize and re-enabling delays.
  static constexpr double kFnPanelTop = 75.0;
  static constexpr double kFnPanelRightOfCentre = 65.0 - 12.0;
  static constexpr double kFnPanelResizeSeconds = 0.25;
  static constexpr std::chrono::milliseconds kFnPanelReenableDelay{250};

  KeyboardWithHotspotsBaseController(std::string nibName, std::uint32_t modelId,
                                     std::shared_ptr<PrefDeviceModel> model, const ControllerClass& pageClass, const EditorServices& services);
  ~KeyboardWithHotspotsBaseController() override;

  std::map<std::int64_t, std::int64_t> dictHotspotTagToControlID;
  std::vector<QPointer<CorvaneHotspotProtocol>> fnHotSpotArray;
  QPointer<QAbstractButton> useFKeysAsStandardOutlet;
  QPointer<QLabel> hoverTip;
  QPointer<QWidget> hoverTipView;
  double hoverTipViewDeltaX = 0;
  double hoverTipViewDeltaY = kDefaultHoverTipDeltaY;
  QPointer<CorvaneHotspotProtocol> currentHotSpot;
  QPointer<CorvaneBezierPathHotspotView> FnLeftHotspotOutlet;
  QPointer<CorvaneBezierPathHotspotView> FnRightHotspotOutlet;
  float keyboardChooserHeightDefaultConstraintConstant = 0;
  AssignmentPopupViewControllerProtocol* assignmentPopupViewController() const { return popup_.get(); }
  FnKeyboardChooseViewController* keyboardChooseViewController() const { return keyboardChooseViewController_.get(); }

  // The text a hover tip shows: 58 characters or more are cut to 57 and "...", never
  // inside a surrogate pair.
  static QString hoverTipText(const QString& text);

  QAbstractButton* getUseFKeysAsStandardOutlet() const override { return useFKeysAsStandardOutlet; }
  virtual plist::Array additionalAssignmentsForControlID(std::int32_t) { return {}; }
  virtual std::map<std::string, std::string> localizedEntries() { return {}; }
  virtual bool applyToAllButtonVisible() { return false; }
  virtual TaskIdMappings taskIdMappings() const;
  virtual double assignmentPopupXOriginForHotspot(CorvaneHotspotProtocol* hotspot) const;
  // Places the popup of `hotspot` once it has been built at its origin, in `tab` (the first
  // tab): beside the key, kept inside the tab.
  virtual void placeAssignmentPopupForHotspot(CorvaneHotspotProtocol* hotspot, QWidget& tab);
  // The popup's left edge beside a key (both in the popup's view): on the side asked for
  // when the popup fits there, else on the other, always inside the view.
  static double popupLeftBesideKey(const QRect& key, double popupWidth, double areaWidth, bool preferRight,
                                   double rightGap, double leftGap);
  // The hover tip's frame over `hotspot` for a text `textWidth` wide, in the tip's parent:
  // above the picture (or below the key), centred on the key, kept inside the key's parent.
  virtual QRect hoverTipFrameForHotspot(CorvaneHotspotProtocol* hotspot, double textWidth);

  void loadAndConfigureAssignmentHotspots(const std::vector<CorvaneHotspotProtocol*>& hotspots);
  void fadeInAllHotspots();
  void hideKeyHotspots();
  void showHideFnHotspotOutlets();

  void hotspotEntered(CorvaneHotspotProtocol* hotspot);
  void hotspotExited(CorvaneHotspotProtocol* hotspot);
  void hotspotSelected(CorvaneHotspotProtocol* hotspot);
  void populateHoverTipWithStringForHotSpot(const QString& text, CorvaneHotspotProtocol* hotspot);
  void showAssignmentPopUpFor(CorvaneHotspotProtocol* hotspot);

  // The Fn-key choice panel.
  void FnHotspotSelected();
  void showFnChoosePanel();
  void moreLessButtonClicked(bool more, float sizeDifference) override;
  void popupDidDismiss(CorvaneRectangularPopupView* panelView);

  plist::Dictionary& preferences() override { return dictPreferences; }
  void settingsUpdated() override { sendCurrentUISettingsToDaemon(); }
  void settingsUpdatedWithContext(std::int32_t context) override { sendCurrentUISettingsToDaemonWithContext(context); }
  void requestPopupClose(std::int32_t reason) override;
  const std::optional<plist::Dictionary>& notificationSettings() const override { return notificationSettings_; }
  void setNotificationSettings(std::optional<plist::Dictionary> s) override { notificationSettings_ = std::move(s); }

  void setAllHotspotsEnabled(bool enabled);
  void setBackgroundUIElementsEnabled(bool enabled) override;
  virtual void userSelectedAllAplicationsOrSpecificProfile(bool allApplications);

  void setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) override;
  std::optional<plist::Dictionary> getCurrentUISettingsForProfilePath(const std::string& path) override;
  void prepareDefaultSettings(plist::Dictionary& defaults) override;
  void dataFromDaemonViaVC(const plist::Dictionary& userInfo) override;

  void currentTabViewDidFadeOutGoingToIndex(std::int64_t index) override;
  // Past the keys tab, a side picture that would cover the tab's content is hidden until the
  // keys tab comes back.
  void tabTransitionWillEnd(std::int64_t index) override;
  void viewWillSlideOnScreenFromController(DeviceViewController* previous) override;
  void viewDidSlideOffScreen() override;
  void deviceAdded(const PrefDeviceModel& device) override;
  void deviceRemoved(const PrefDeviceModel& device) override;

 public:
  // The agent's list of the controls the device reports, in its settings.
  static constexpr const char* kDaemonKeyControlIDs = "controlIDs";
  static constexpr const char* kKeyCannotBeAssigned = "KeyCannotBeAssigned";
  bool controlIsOnDevice(std::int64_t controlId) const;

 private:
  bool sidePictureCoversTabContent() const;
  bool isKeyHotspot(const CorvaneHotspotProtocol* hotspot) const;
  bool isFnHotspot(const CorvaneHotspotProtocol* hotspot) const;
  void setFnHotspotsVisible(bool visible);
  void popupGone();

  std::unique_ptr<HotspotReceiver<KeyboardWithHotspotsBaseController>> hotspotReceiver_;
  std::unique_ptr<AssignmentPopupViewControllerProtocol> popup_;
  std::unique_ptr<PopupDismissReceiver<KeyboardWithHotspotsBaseController>> panelDismissReceiver_;
  std::unique_ptr<FnKeyboardChooseViewController> keyboardChooseViewController_;
  runloop::SourceRef reenableTimer_;
  std::optional<plist::Dictionary> notificationSettings_;
  bool fnAsStandardKeysButtonWasEnabledBeforeBulkUIChange_ = true;
  bool rereadWhenPopupCloses_ = false;
  bool deltaYFromModel_ = false;
};

}  // namespace prefpane
