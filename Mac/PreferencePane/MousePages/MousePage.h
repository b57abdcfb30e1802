#pragma once
// What every mouse page does the same way over its framework base, from its catalogue
// row: its hotspot map and order, which label shows a tag's assignment, where the popup
// opens, the side picture's places, its UI properties, whether it offers the swap check
// box and the cross-computer tab; its view; and the settings cycle: while received
// settings are put into the controls nothing is sent, and before the page has read any
// settings it sends nothing at all (a write then would store a dictionary that never held
// the device's settings). Behaviour classes give the mapping: fillControls and
// collectSettings. Main thread.

#include <QAbstractButton>
#include <QPointer>
#include <QSlider>

#include <type_traits>

#include "Mac/Common/Settings/PointerSpeedDefault.h"
#include "Mac/CorvUIControls/NamedImages.h"
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/CorvUIControls/CorvaneImageHotspotView.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/MousePages/FnGesturePopupAdapter.h"
#include "Mac/PreferencePane/MousePages/MousePageAddresses.h"
#include "Mac/PreferencePane/MousePages/MousePageClass.h"
#include "Mac/PreferencePane/MousePages/MousePageView.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/Pages/SettingsMerge.h"
#include "Mac/PreferencePane/Pages/PMouseSharedBaseController.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Pages/PageShell.h"

namespace prefpane::mousepages {

// The cross-computer tab button's answer, which only the shared bases ask for.
template <class Base>
class TravexAnswer : public Base {
 public:
  using Base::Base;

 protected:
  virtual bool travexSupportedByRow() const = 0;
};
template <class Base>
  requires std::is_base_of_v<PMouseSharedBaseController, Base>
class TravexAnswer<Base> : public Base {
 public:
  using Base::Base;
  bool isTravexSupported() override { return travexSupportedByRow(); }

 protected:
  virtual bool travexSupportedByRow() const = 0;
};

template <class Base>
class MousePage : public TravexAnswer<Base> {
  static_assert(std::is_base_of_v<MouseWithHotspotsBaseController, Base>);

 public:
  static constexpr bool kOnSharedBase = std::is_base_of_v<PMouseSharedBaseController, Base>;

  MousePage(std::string nib, std::uint32_t modelId, std::shared_ptr<PrefDeviceModel> model,
            const ControllerClass& pageClass, const EditorServices& services)
      : TravexAnswer<Base>(std::move(nib), modelId, std::move(model), pageClass, services),
        row_(static_cast<const MousePageClass&>(pageClass).page()) {
    this->dictHotspotTagToControlID = row_.hotspotMap;
  }

  MousePageOutlets outlets;
  QLabel* labelAssignmentTopViewOutlet() const { return outlets.labelAssignmentTopViewOutlet; }
  QLabel* labelAssignmentSideViewOutlet() const { return outlets.labelAssignmentSideViewOutlet; }
  CorvaneRoundedButtonView* appSpecificSettingsButtonOutlet() const { return outlets.appSpecificSettingsButtonOutlet; }

  const ResolvedMousePage& catalogueRow() const { return row_; }
  const char* className() const { return row_.name.c_str(); }
  // Settings have been put into the controls at least once.
  bool hasReadSettings() const { return hasReadSettings_; }
  bool settingValues() const { return settingValues_; }

  std::vector<std::int64_t> hotspotTags() const override { return row_.hotspotOrder; }
  QLabel* labelTextFieldForHotspotTag(std::int32_t tag) const override {
    if (row_.labels.isSide(tag) && outlets.labelAssignmentSideViewOutlet) return outlets.labelAssignmentSideViewOutlet;
    return outlets.labelAssignmentTopViewOutlet;
  }
  bool showSwapButtonsCheckbox() const override { return row_.showSwapButtonsCheckbox; }
  double imageLeadingSpaceForTabIndex(std::int64_t index) override { return row_.sideImage.forTab(index); }
  std::optional<plist::Dictionary> UIProperties() const override {
    return row_.uiPropertiesDictionary(
        [window = this->shell()](const std::string& setting) { return MousePageAddresses::address(window, setting); });
  }
  double assignmentPopupXOriginForHotspot(CorvaneHotspotProtocol* hotspot) const override {
    if (row_.popupOrigin.fixedX) return *row_.popupOrigin.fixedX;
    if (hotspot && hotspot->HotspotTag && takesFnLabelAndPlace(*hotspot->HotspotTag)) return kFnPopupXOrigin;
    return Base::assignmentPopupXOriginForHotspot(hotspot);
  }
  // From the Fn limit on the Fn-gesture popup, below it the assignment popup (unless the
  // window names another class for its mouse pages' popups).
  AssignmentPopupViewControllerClass AssignmentPopupViewControllerClassForHotspotTag(std::int64_t tag) override {
    if (row_.isFnTag(tag)) return FnGesturePopupAdapter::popupClass(this->editorServices());
    if (PageShell* pane = this->shell(); pane && pane->mousePagePopupClass()) return pane->mousePagePopupClass();
    return Base::AssignmentPopupViewControllerClassForHotspotTag(tag);
  }
  // An Fn-and-gesture hotspot's label names the gesture, not a control's task.
  void showLabelTextFieldForHotspotTagShow(std::int64_t tag, bool show) override {
    if (!takesFnLabelAndPlace(tag)) {
      Base::showLabelTextFieldForHotspotTagShow(tag, show);
      return;
    }
    QLabel* label = labelTextFieldForHotspotTag(static_cast<std::int32_t>(tag));
    if (!label) return;
    if (show) {
      Base::showWholeLabelText(*label, paneLocalizedString(this->resources(), "FN + Gesture"));
    } else {
      label->hide();
    }
  }
  // The gesture arrows light up and go dark together while one is pointed at.
  void hotspotEntered(CorvaneHotspotProtocol* hotspot) override {
    Base::hotspotEntered(hotspot);
    if (hotspot && hotspot->HotspotTag && *hotspot->HotspotTag >= MousePageView::kFirstArrowTag) selectArrowHotspots(true);
  }
  void hotspotExited(CorvaneHotspotProtocol* hotspot) override {
    Base::hotspotExited(hotspot);
    if (hotspot && hotspot->HotspotTag && *hotspot->HotspotTag >= MousePageView::kFirstArrowTag) selectArrowHotspots(false);
  }
  void selectArrowHotspots(bool selected) {
    QWidget* tab = this->firstTabView();
    if (!tab) return;
    for (QObject* child : tab->children())
      if (auto* arrow = qobject_cast<CorvaneImageHotspotView*>(child); arrow && arrow->hoverable())
        arrow->setSelected(selected);
  }
  static constexpr double kFnPopupXOrigin = 11.0;
  QWidget* appSpecificSettingsButton() const override { return outlets.appSpecificSettingsButtonOutlet; }

  // A touch sends what it changed alone: the controls' other values are the agent's already.
  void valueChanged(QObject*) override { send(true); }

 protected:
  // A change that stands for the page's whole state (the point & scroll switch of a
  // profile, which puts values aside and brings others back) sends every setting shown.
  void sendEverySettingShown() { send(false); }

 public:

  void setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) override {
    if (!this->loadedView()) {
      // Filled when its view is made, as the view's loading reads the settings.
      paneLog(className(), 3, "[%s setAllPreferences:forProfilePath:] the view is not loaded yet", className());
    }
    if (!mayFill()) return;
    settingValues_ = true;
    // The values in force: what the agent stores, else the device's defaults.
    fillControls(withDefaultsForMissing(settings, deviceDefaults()), path);
    hasReadSettings_ = true;
    shown_ = shownSettings(path);
    settingValues_ = false;
    if constexpr (kOnSharedBase) Base::setAllPreferencesForProfilePath(settings, path);
  }

  // Every setting the controls show; for a touch of a control, only what it changed since
  // the controls were filled or last sent (a touched control writes its own key, not the
  // values the others show).
  std::optional<plist::Dictionary> getCurrentUISettingsForProfilePath(const std::string& path) override {
    if (!hasReadSettings_ || !mayFill()) {
      paneLog(className(), 3, "[%s getCurrentUISettingsForProfilePath:] nothing read: nothing to send", className());
      return std::nullopt;
    }
    const plist::Dictionary now = shownSettings(path);
    if (!sendingTouch_) {
      shown_ = now;
      return now;
    }
    plist::Dictionary changed = entriesChangedFrom(now, shown_);
    shown_ = now;
    if (changed.empty()) {
      paneLog(className(), 3, "[%s getCurrentUISettingsForProfilePath:] nothing changed: nothing to send", className());
      return std::nullopt;
    }
    return changed;
  }

  // RESTORE DEFAULTS puts the pointer speed back too: to the device's default speed, or, for a
  // device whose defaults name none (it has no speed of its own to set), to the normal speed
  // the page shows and the agent starts from where none is stored.
  void prepareDefaultSettings(plist::Dictionary& defaults) override {
    Base::prepareDefaultSettings(defaults);
    if (this->trackingSpeedOutlet && !defaults.contains(pointer_speed_default::kTrackingSpeedKey))
      defaults.set(pointer_speed_default::kTrackingSpeedKey, plist::Value(pointer_speed_default::kTrackingSpeed));
  }

  void refreshSettings() override {
    paneLog(className(), 3, "[%s refreshSettings]", className());
    if constexpr (kOnSharedBase) {
      Base::refreshSettings();
    } else {
      this->refreshDeviceSettings();
      DeviceViewController::refreshSettings();
    }
  }

  void reloadDeviceImages() override {
    Base::reloadDeviceImages();
    PageShell* pane = this->shell();
    const auto model = pane ? pane->findDeviceByPidUnitId(this->modelId(), this->unitId()) : nullptr;
    if (!model) {
      const std::string operation = reloadDeviceImagesName();
      paneLog(className(), 0, "%s unable to find device model for PID: 0x%08x unitId: 0x%08x", operation.c_str(),
              this->modelId(), this->unitId());
      return;
    }
    const std::string& side = showsSecondaryImageAtSide() && !model->secondaryImageName.empty()
                                  ? model->secondaryImageName
                                  : model->imageName;
    showImage(qobject_cast<QLabel*>(this->deviceImage.data()), model->imageName);
    showImage(qobject_cast<QLabel*>(this->sideDeviceImage.data()), side);
  }

  // The new-software campaign as the catalogue row says: the notice when the page slides
  // on, the sheet from the information button, the notice on the agent's notification.
  void viewDidSlideOnScreen() override {
    Base::viewDidSlideOnScreen();
    const SlideOnNotice notice = row_.newSoftwareOnSlideOn;
    if (notice == SlideOnNotice::Always ||
        (notice == SlideOnNotice::OwnModelOnly && !row_.registered.empty() && this->modelId() == row_.registered.front()))
      this->showNewSoftwareInappNotification();
  }
  void downloadNewSoftwareInfoButtonAction(QWidget* sender) override {
    if (!row_.newSoftwareHooks) return Base::downloadNewSoftwareInfoButtonAction(sender);
    keyboardpages::showNewSoftwareNoticeSheetFor(*this, className());
  }
  void newSoftwareInstallNotification(const ipc::Notification& notification) override {
    if (!row_.newSoftwareHooks) return Base::newSoftwareInstallNotification(notification);
    this->showNewSoftwareInappNotification();
  }

  // The point-and-scroll controls the page writes, which its view shows: by default the
  // speeds and the scroll direction.
  virtual PointScrollControls pointScrollControls() const { return {}; }

  // The view's own packed nib could not be had: the page shows an error label and sends
  // nothing.
  bool nibMissing() const { return nibMissing_; }

 protected:
  // Puts received settings into the controls (nothing is sent meanwhile).
  virtual void fillControls(const plist::Dictionary& settings, const std::string& path) = 0;
  // The dictionary the page sends for the edited profile.
  virtual plist::Dictionary collectSettings(const std::string& path) = 0;
  bool travexSupportedByRow() const override { return row_.travexSupported.value_or(false); }
  // How the image reload names itself in its error line.
  virtual std::string reloadDeviceImagesName() const { return "[" + row_.name + " reloadDeviceImages]"; }
  // The side picture shows the device from the side (else the main picture).
  virtual bool showsSecondaryImageAtSide() const { return row_.behaviour != Behaviour::Basic || row_.packedNib; }

  QWidget* loadNib() override {
    if constexpr (kOnSharedBase) return Base::loadNib();  // builds through loadPageNib
    else return makeView();
  }
  // The shared bases' hook for the page's own view: an override over a shared base, a
  // new member over the others, so it cannot be marked either way.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
  virtual QWidget* loadPageNib() { return makeView(); }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

  void awakeFromNib() override {
    mapFnHotspots();
    Base::awakeFromNib();
    wireControls();
    if (nibMissing_) return;
    reloadDeviceImages();
    if (QLabel* top = outlets.labelAssignmentTopViewOutlet) top->hide();
    if (QLabel* side = outlets.labelAssignmentSideViewOutlet) side->hide();
    if (this->buttonRowViewOutlet) this->buttonRowViewOutlet->selectButtonWithIndex(0);
    this->prepareInitialTabAtIndex(0);
  }

 private:
  bool mayFill() const { return !nibMissing_; }
  void send(bool onlyChanges) {
    if (settingValues_) return;
    if (!hasReadSettings_) {
      paneLog(className(), 3, "[%s valueChanged:] no settings read yet: nothing is sent", className());
      return;
    }
    sendingTouch_ = onlyChanges;
    this->sendCurrentUISettingsToDaemon();
    sendingTouch_ = false;
    this->updateSwapButtonsImage();
  }
  // Every setting the page's controls show now.
  plist::Dictionary shownSettings(const std::string& path) {
    plist::Dictionary settings = collectSettings(path);
    if constexpr (kOnSharedBase) {
      if (auto travex = Base::getCurrentUISettingsForProfilePath(path))
        for (const auto& key : travex->keys()) settings.set(key, *travex->get(key));
    }
    return settings;
  }
  // The device's default settings as the agent gives them (none without the agent).
  plist::Dictionary deviceDefaults() const {
    const auto agent = this->proxy();
    return agent ? agent->getDefaultDeviceSettings(this->modelId()) : plist::Dictionary();
  }
  bool takesFnLabelAndPlace(std::int64_t tag) const { return row_.isFnTag(tag) && !row_.fnPopupClassOnly; }

  // The layout's hotspots from the Fn limit on (the gesture arrows) stand for the virtual
  // gesture button, which the Fn-gesture popup edits.
  void mapFnHotspots() {
    QWidget* tab = this->firstTabView();
    if (!tab) return;
    for (QObject* child : tab->children())
      if (auto* hotspot = qobject_cast<CorvaneHotspotProtocol*>(child))
        if (hotspot->HotspotTag && row_.isFnTag(*hotspot->HotspotTag))
          this->dictHotspotTagToControlID.emplace(*hotspot->HotspotTag, FnGesturePopupViewController::kVirtualGestureButton);
  }

  QWidget* makeView() {
    if (row_.packedNib && !this->editorServices().packedLayouts.count(row_.creation.nib)) {
      paneLog(className(), 0, "ERROR: [%s prepareViewProgrammatically] unable to load the packed nib %s", className(),
              row_.creation.nib.c_str());
      nibMissing_ = true;
      auto* view = new QWidget;
      view->setObjectName(QString::fromStdString(row_.creation.nib));
      auto* error = new QLabel(view);
      error->setObjectName("nibErrorLabel");
      error->setText(paneLocalizedString(this->resources(), "The page could not be loaded."));
      error->setGeometry(20, 20, 600, 24);
      return view;
    }
    PMouseSharedBaseController* shared = nullptr;
    if constexpr (kOnSharedBase) shared = this;
    return MousePageView::build(*this, shared, row_, pointScrollControls(), outlets);
  }

  void wireControls() {
    QObject* anchor = this->lifeAnchor();
    if (QSlider* s = this->trackingSpeedOutlet)
      QObject::connect(s, &QSlider::actionTriggered, anchor, [this] { this->pointerSpeedChanged(this->trackingSpeedOutlet); },
                       Qt::QueuedConnection);
    if (QSlider* s = this->scrollingSpeedOutlet)
      QObject::connect(s, &QSlider::actionTriggered, anchor,
                       [this] { this->scrollingSpeedChanged(this->scrollingSpeedOutlet); }, Qt::QueuedConnection);
    // A popup sends its choice to its target only: the page's anchor, which goes with it.
    if (CorvanePopupButtonView* p = this->scrollDirectionIndexOutlet) {
      p->setTarget(anchor);
      p->setAction([this](CorvanePopupButtonView* sender) { this->scrollDirectionChanged(sender); });
    }
    if (CorvanePopupButtonView* p = this->smoothScrollingPopupOutlet) {
      p->setTarget(anchor);
      p->setAction([this](CorvanePopupButtonView* sender) { this->smoothScrollingChanged(sender); });
    }
    if (QAbstractButton* box = this->swapButtonsOutlet)
      QObject::connect(box, &QAbstractButton::clicked, anchor, [this, box] { this->swapButtonsCheckboxToggled(box); });
    if (CorvaneRoundedButtonView* b = outlets.appSpecificSettingsButtonOutlet)
      QObject::connect(b, &QAbstractButton::clicked, anchor, [this] { appSpecificSettingsButtonClicked(); });
  }

  // Opens the window's application-specific settings popup.
  void appSpecificSettingsButtonClicked() {
    if (PageShell* pane = this->shell()) pane->showAppSpecificSettingsPopup();
    else paneLog(className(), 3, "[%s appSpecificSettingsButtonClicked:] no settings window", className());
  }

  // The controls library's picture of that name, else the window's own (the pictures the
  // build draws for the pages).
  void showImage(QLabel* view, const std::string& name) const {
    if (!view) return;
    view->setProperty("imageName", QString::fromStdString(name));
    const auto picture = windowPictureNamed(this->resources(), name, view->devicePixelRatioF() > 1.0);
    if (!picture) {
      paneLog("MousePage", 1, "no picture %s", name.c_str());
      view->clear();
      return;
    }
    view->setPixmap(*picture);
  }

  const ResolvedMousePage& row_;
  bool settingValues_ = false;
  bool hasReadSettings_ = false;
  // The settings the controls showed when last filled or sent.
  plist::Dictionary shown_;
  bool sendingTouch_ = false;
  bool nibMissing_ = false;
};

// A setting's integer value as the agent's numbers give it (a boolean 0 or 1, a real
// truncated); 0 when missing or not a number.
std::int64_t settingInteger(const plist::Dictionary& settings, const char* key);
// Whether that integer value is non-zero.
bool settingFlag(const plist::Dictionary& settings, const char* key);
// Sets a CorvaneCheckboxView (or plain check box) on or off; whether one is on.
void setCheckbox(QAbstractButton* box, bool on);
bool checkboxOn(const QAbstractButton* box);
// Sets a slider to a value within its range.
void setSlider(QSlider* slider, std::int64_t value);
// The pointer speed (percent) the settings put in force: the stored one, else the normal
// speed the agent starts from too, at which the pointer moves unscaled (a mouse the agent
// sets no speed for).
inline constexpr std::int64_t kNormalPointerSpeed = pointer_speed_default::kTrackingSpeed;
inline std::int64_t pointerSpeedInForce(const plist::Dictionary& settings) {
  return pointer_speed_default::trackingSpeedInForce(settings);
}

}  // namespace prefpane::mousepages
