#include "Mac/PreferencePane/Assignment/Editors/MouseSensitivityViewController.h"

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/CorvUIControls/Deferred.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Assignment/AssignmentModalNotice.h"
#include "Mac/PreferencePane/Assignment/AssignmentPage.h"
#include "Mac/PreferencePane/Assignment/AssignmentWindow.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeEditorParts.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "MouseSensitivityViewController";
constexpr const char* kTrackingSpeed = "trackingSpeed";
constexpr const char* kToggle = "DPISwitchToggle";
constexpr const char* kAlternate = "DPISwitchAlternateValue";
constexpr const char* kLastControl = "DPILastSwitchControlID";
constexpr const char* kLastDirection = "DPILastSwitchDirection";
constexpr int kMaximumSpeed = 4000;

std::int64_t integerIn(const plist::Dictionary& d, const char* key) {
  const plist::Value* v = d.get(key);
  return v ? v->readInteger().value_or(0) : 0;
}
std::string stringIn(const plist::Dictionary& d, const char* key, const char* fallback) {
  const plist::Value* v = d.get(key);
  return v && v->asString() ? *v->asString() : fallback;
}
}  // namespace

MouseSensitivityViewController::MouseSensitivityViewController(std::shared_ptr<PrefDeviceModel> model,
                                                               std::int32_t controlId, QBUIDaemonInterface& link,
                                                               const PaneResources& resources, runloop::RunLoop& loop,
                                                               corv::QBAnalytics* analytics)
    : controlId_(controlId), link_(link), loop_(loop), analytics_(analytics) {
  if (model) {
    devicePid_ = model->modelId;
    extendedId_ = model->extendedModelId;
    unitId_ = model->unitId;
  }
  profileContext_ = [this] {
    const AssignmentPage* page = shownPage();
    return page ? std::make_pair(page->configuredProfilePath(), page->configuredSettingsGroup())
                : std::make_pair(std::string(), std::string());
  };
  view_ = new QWidget;
  view_->setObjectName("MouseSensitivityOptions");
  caption_ = new QLabel(QString::fromStdString(resources.XlocalizedStringForKey(
                            "Click the button to toggle between the two pointer speed presets.")),
                        view_);
  caption_->setWordWrap(true);
  caption_->setGeometry(12, 8, 280, 36);
  masterIcon_ = new QPushButton("1", view_);
  masterIcon_->setObjectName("masterIconOutlet");
  masterIcon_->setGeometry(12, 52, 32, 32);
  customIcon_ = new QPushButton("2", view_);
  customIcon_->setObjectName("customIconOutlet");
  customIcon_->setGeometry(12, 100, 32, 32);
  master_ = new QSlider(Qt::Horizontal, view_);
  master_->setRange(0, kMaximumSpeed);
  master_->setGeometry(56, 56, 236, 24);
  custom_ = new QSlider(Qt::Horizontal, view_);
  custom_->setRange(0, kMaximumSpeed);
  custom_->setGeometry(56, 104, 236, 24);
  bottom_ = new QLabel(view_);
  bottom_->setWordWrap(true);
  bottom_->setGeometry(12, 140, 280, 36);
  QObject::connect(masterIcon_, &QPushButton::clicked, this, [this] { masterSliderChanged(); });
  QObject::connect(customIcon_, &QPushButton::clicked, this, [this] { customSliderChanged(); });
  QObject::connect(master_, &QSlider::sliderReleased, this, [this] { masterSliderChanged(); });
  QObject::connect(custom_, &QSlider::sliderReleased, this, [this] { customSliderChanged(); });
  QObject::connect(master_, &QSlider::actionTriggered, this, [this](int) {
    if (!master_->isSliderDown()) corv::ui::performLater(this, [this] { masterSliderChanged(); });
  });
  QObject::connect(custom_, &QSlider::actionTriggered, this, [this](int) {
    if (!custom_->isSliderDown()) corv::ui::performLater(this, [this] { customSliderChanged(); });
  });
  view_->resize(300, 184);
  link_.addDelegate(this);
  registered_ = true;
}

MouseSensitivityViewController::~MouseSensitivityViewController() {
  deInit();
  delete view_.data();
}

void MouseSensitivityViewController::deInit() {
  for (const auto& timer : pending_)
    if (timer) timer->cancel();
  pending_.clear();
  if (registered_) link_.removeDelegate(this);
  registered_ = false;
}

void MouseSensitivityViewController::updateToggleState(bool enabled) {
  masterIcon_->setEnabled(enabled);
  customIcon_->setEnabled(enabled);
}

void MouseSensitivityViewController::populateContents() {
  if (!delegate_) return;
  plist::Dictionary& settings = delegate_->preferences();
  bottom_->setVisible(settings.getBool("specialKeyGestures") && settings.getBool("highResolutionDPICapability"));
  bool seeded = false;
  const auto direction = delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(kTaskId, "direction", seeded);
  assignmentDirection_ = direction && direction->asString() ? *direction->asString() : "none";
  toggleState_ = static_cast<std::int32_t>(integerIn(settings, kToggle));
  const bool enabled = toggleState_ != 1 || (integerIn(settings, kLastControl) == controlId_ &&
                                             stringIn(settings, kLastDirection, "") == assignmentDirection_);
  updateToggleState(enabled);
  {
    const QSignalBlocker quietMaster(master_), quietCustom(custom_);
    master_->setValue(static_cast<int>(integerIn(settings, kTrackingSpeed)));
    const auto customSpeed = delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(kTaskId, "custom", seeded);
    custom_->setValue(static_cast<int>(customSpeed ? customSpeed->readInteger().value_or(0) : 0));
  }
  if (seeded) delegate_->settingsUpdated();
  if (assignmentDirection_ != "none") bottom_->hide();
}

void MouseSensitivityViewController::tellDelegate() {
  if (delegate_) delegate_->settingsUpdatedWithContext(4);
}

void MouseSensitivityViewController::masterSliderChanged() {
  toggleState_ = 0;
  updateToggleState(true);
  if (!delegate_) return;
  plist::Dictionary& settings = delegate_->preferences();
  settings.set(kTrackingSpeed, master_->value());
  settings.set(kToggle, 0);
  // A mouse page shows the new master speed in its own pointer-speed control.
  if (AssignmentPage* page = shownPage())
    page->masterTrackingSpeedChangeNotification(
        plist::Dictionary{{"TrackingSpeed", master_->value()}, {"DevicePid", static_cast<std::int64_t>(devicePid_)}});
  tellDelegate();
  report(0);
}

AssignmentPage* MouseSensitivityViewController::shownPage() const {
  const AssignmentWindow* window = delegate_ ? delegate_->window() : nullptr;
  return window ? window->currentAssignmentPage() : nullptr;
}

void MouseSensitivityViewController::customSliderChanged() {
  toggleState_ = 1;
  updateToggleState(true);
  const int value = custom_->value();
  pending_.push_back(
      keystrokeparts::startOneShot(loop_, this, kCustomSpeedDelay, [this, value] { sliderChangedAction(value); }));
}

void MouseSensitivityViewController::sliderChangedAction(int) {
  if (!delegate_) return;
  const int value = custom_->value();
  plist::Dictionary& settings = delegate_->preferences();
  settings.set(kAlternate, value);
  settings.set(kToggle, toggleState_);
  settings.set(kLastControl, controlId_);
  settings.set(kLastDirection, assignmentDirection_);
  delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(kTaskId, "custom", value);
  tellDelegate();
  report(1);
}

void MouseSensitivityViewController::report(int changedMode) {
  std::shared_ptr<QBDaemonProxy> proxy = link_.daemonProxy();
  if (!proxy) return;
  // Speeds are reported in the device's own units; a device without the feature reports none.
  const int m = proxy->convertedSpeedForModelIdUnitId(master_->value(), devicePid_, unitId_);
  if (m == 0) return;
  const int c = proxy->convertedSpeedForModelIdUnitId(custom_->value(), devicePid_, unitId_);
  if (c == 0) return;
  const int changed = changedMode == 0 ? m : c, other = changedMode == 0 ? c : m;
  const int otherMode = changedMode == 0 ? 1 : 0;
  WindowAnalytics::record(analytics_,
                          "mouse_sensitivity pointer speed " + std::to_string(changedMode + 1) + " " +
                              std::to_string(changed) + " " + std::to_string(other),
                          [&](corv::QBAnalytics& analytics) {
                            analytics.mouseSensitivityValueChangedForModeValueOtherModeOtherValueProductExtendedUnit(
                                changedMode, static_cast<std::uint32_t>(changed), otherMode,
                                static_cast<std::uint32_t>(other), devicePid_, extendedId_, unitId_);
                          });
}

void MouseSensitivityViewController::unassignAction() {
  if (toggleState_ == 1) masterSliderChanged();
}

bool MouseSensitivityViewController::unassignActionWithAssignmentData(const plist::Value* data, std::int32_t controlId,
                                                                      plist::Dictionary& preferences) {
  const plist::Value* direction = data ? data->get("direction") : nullptr;
  const std::string d = direction && direction->asString() ? *direction->asString() : "none";
  if (integerIn(preferences, kLastControl) != controlId || integerIn(preferences, kToggle) != 1 ||
      stringIn(preferences, kLastDirection, "") != d)
    return false;
  preferences.set(kToggle, 0);
  return true;
}

std::optional<plist::Dictionary> MouseSensitivityViewController::additionalAssignmentSettings() {
  const std::int64_t speed = delegate_ ? integerIn(delegate_->preferences(), kTrackingSpeed) : 0;
  return plist::Dictionary{{kTrackingSpeed, speed}};
}

void MouseSensitivityViewController::setDelegate(AssignmentOptionsControllerDelegate* delegate) {
  delegate_ = delegate;
  if (!delegate_ || noticeAsked_) return;
  noticeAsked_ = true;
  assignment::showModalNotificationForHost(this, delegate_, kTag);
}

void MouseSensitivityViewController::setModal(bool modal) {
  if (delegate_) delegate_->setModal(modal);
}

void MouseSensitivityViewController::dataFromDaemon(const plist::Dictionary& userInfo) {
  if (integerIn(userInfo, "notificationType") != kPointerSpeedSwitchNotice) return;
  if (static_cast<std::uint32_t>(integerIn(userInfo, "productId")) != devicePid_) {
    paneLog(kTag, 3, "DPI switch occurred but not for this device.");
    return;
  }
  const plist::Dictionary* data = userInfo.getDict("data");
  if (!data || !link_.daemonProxy() || !delegate_) return;
  const auto [path, group] = profileContext_ ? profileContext_() : std::make_pair(std::string(), std::string());
  const std::string switchedPath = stringIn(*data, "currentActiveApplicationPath", "");
  const std::string switchedGroup = stringIn(*data, "currentSettingsGroup", "");
  if (path != switchedPath || group != switchedGroup) {
    paneLog(kTag, 3, "-- switch in %s / %s, editing %s / %s: not shown", switchedPath.c_str(), switchedGroup.c_str(),
            path.c_str(), group.c_str());
    return;
  }
  plist::Dictionary& settings = delegate_->preferences();
  toggleState_ = static_cast<std::int32_t>(integerIn(*data, kToggle));
  settings.set(kToggle, toggleState_);
  const int speed = static_cast<int>(integerIn(*data, kTrackingSpeed));
  const QSignalBlocker quietMaster(master_), quietCustom(custom_);
  if (toggleState_ == 0) {
    updateToggleState(true);
    settings.set(kTrackingSpeed, speed);
    if (master_->value() != speed) master_->setValue(speed);
    return;
  }
  const std::string direction = stringIn(*data, "direction", "none");
  if (integerIn(*data, "controlID") == controlId_ && direction == assignmentDirection_) {
    updateToggleState(true);
    delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(kTaskId, "custom", speed);
    if (custom_->value() != speed) custom_->setValue(speed);
  } else {
    updateToggleState(false);
  }
}

AssignmentOptionsEditorClass MouseSensitivityViewController::editorClass() {
  AssignmentOptionsEditorClass editor;
  editor.unassignActionWithAssignmentData = &unassignActionWithAssignmentData;
  editor.create = [](std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                     const EditorServices& services) -> std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> {
    return std::make_unique<MouseSensitivityViewController>(std::move(model), controlId, services.link,
                                                            services.resources, services.loop, services.analytics);
  };
  return editor;
}

}  // namespace prefpane
