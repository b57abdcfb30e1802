/*
 * Shows the active device's information and a low battery checkbox that edits a global setting,
 * not one of the device. view() builds the widgets in loadView() and fills them in awakeFromNib(),
 * which ends by reading the settings through the base class. A click goes through valueChanged()
 * to sendMoreSettingsToDaemon(), which calls back into moreSettingsDictionaryForContext() for the
 * checkbox's value.
 */
#include "Mac/PreferencePane/MoreSettings/MoreSettingsDeviceViewController.h"

#include "Mac/CorvUIControls/UIStrings.h"

#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeys.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "MoreSettingsDeviceViewController";
}

MoreSettingsDeviceViewController::MoreSettingsDeviceViewController(const ControllerClass& pageClass,
                                                                   MoreSettingsServices services)
    : MoreSettingsContextEditor(std::move(services)), viewControllerClass_(pageClass) {}

MoreSettingsDeviceViewController::~MoreSettingsDeviceViewController() {
  delete view_.data();
}

std::string MoreSettingsDeviceViewController::settingsItemName() const {
  return services_.localized("This device").toStdString();
}

// loadView() sets view_ in its first statement, so a view() call made while awakeFromNib() runs
// returns that widget and does not build a second one.
QWidget* MoreSettingsDeviceViewController::view() {
  if (!view_) {
    loadView();
    awakeFromNib();
  }
  return view_;
}

void MoreSettingsDeviceViewController::loadView() {
  view_ = new QWidget;
  view_->setObjectName(QString::fromUtf8(className()));
  corv::ui::UIStrings::attach(*view_, services_.controlTexts);
  auto* layout = new QVBoxLayout(view_);
  information_.build(services_.resources, view_, layout, true);
  QObject::connect(information_.supportURLButtonOutlet, &QAbstractButton::clicked, this,
                   [this] { URLclicked(information_.supportURLButtonOutlet); });
  QObject::connect(information_.copyTextButton, &QAbstractButton::clicked, this, [this] { onCopyTextToClipboard(); });
  noticeBlock_.build(services_.resources, view_, layout);
  deviceBatteryLowOutlet_ = new CorvaneCheckboxView(view_);
  deviceBatteryLowOutlet_->setObjectName("deviceBatteryLowOutlet");
  deviceBatteryLowOutlet_->setTitle(services_.localized("Show low battery notifications"));
  QObject::connect(deviceBatteryLowOutlet_, &QAbstractButton::clicked, this,
                   [this] { valueChanged(deviceBatteryLowOutlet_); });
  layout->addWidget(deviceBatteryLowOutlet_);
  // Called between the battery checkbox and the stretch, so controls added to the layout sit below
  // the checkbox and above the empty space.
  addSettingsControls(view_, layout);
  layout->addStretch(1);
}

void MoreSettingsDeviceViewController::awakeFromNib() {
  std::shared_ptr<PrefDeviceModel> device = services_.activeDevice ? services_.activeDevice() : nullptr;
  std::optional<std::string> key;
  // Without an active device the key stays empty and fill() below receives a null device.
  if (device) key = moresettings::supportKeyFor(viewControllerClass_, *device, supportKeyByVariant());
  deviceSerialNumber_ = information_.fill(services_.resources, device.get(), moresettings::supportURL(services_.resources, key), false);
  // Only a known device that reports no battery gets the short page; with no device the checkbox
  // stays visible. A hidden checkbox still exists, so reading and writing its state keeps working.
  if (device && !moresettings::reportsBattery(*device)) {
    deviceBatteryLowOutlet_->hide();
    noticeBlock_.setHidden(true);
    heightConstraint_ = moresettings::kBatterylessPageHeight;
    view_->setFixedHeight(*heightConstraint_);
  }
  // Comes last because showing the values sets the state of widgets that loadView() has made.
  refreshMoreSettings();
}

std::optional<plist::Dictionary> MoreSettingsDeviceViewController::moreSettingsDictionaryForContext(
    std::uint32_t context) {
  // Returning nullopt makes the sender skip a device context, so this dictionary is written for
  // the global context alone.
  if (context != kDaemonGlobalSettingsKey) return std::nullopt;
  // Makes sure the checkbox exists before its state is read, in case nobody has asked for the view
  // yet.
  view();
  return plist::Dictionary{{kDaemonGlobalKeyLowBatteryOsd, deviceBatteryLowOutlet_->state() == CorvaneCheckboxView::On}};
}

void MoreSettingsDeviceViewController::setAllPreferencesForContext(const std::optional<plist::Dictionary>& settings,
                                                                   std::uint32_t context) {
  if (!settings || context != kDaemonGlobalSettingsKey) return;
  deviceBatteryLowOutlet_->setState(settingReadsOn(*settings, kDaemonGlobalKeyLowBatteryOsd) ? CorvaneCheckboxView::On
                                                                                       : CorvaneCheckboxView::Off);
}

// Any sender leads to a write; only the battery checkbox also records the low battery event.
void MoreSettingsDeviceViewController::valueChanged(QObject* sender) {
  if (sender == deviceBatteryLowOutlet_ && services_.analytics)
    services_.analytics->lowBatteryWarningEnabled(deviceBatteryLowOutlet_->state() == CorvaneCheckboxView::On);
  sendMoreSettingsToDaemon();
}

void MoreSettingsDeviceViewController::URLclicked(CorvaneURLButtonView* sender) {
  // The address is the button's visible title, so changing that text changes the link. A title
  // such as "support/page" parses as a valid relative URL but has no scheme, and the click then
  // does nothing.
  const QUrl url(sender->attributedTitle().string());
  if (!url.isValid() || url.scheme().isEmpty()) return;
  services_.links.openLink(url);
  // The link is already open here; the event also needs a device page on screen, which supplies
  // the two model ids.
  if (DeviceViewController* page = services_.currentView ? services_.currentView() : nullptr; page && services_.analytics)
    services_.analytics->externalLinkOpened(url.toString().toStdString(), page->modelId(), page->extendedModelId());
}

void MoreSettingsDeviceViewController::onCopyTextToClipboard() {
  if (!deviceSerialNumber_) return;
  // The callback may run after this page is gone, so it holds alive_ weakly and tests it before
  // touching the page.
  information_.copySerialNumber(*deviceSerialNumber_, &services_.loop, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) hideLabel();
  });
}

void MoreSettingsDeviceViewController::hideLabel() {
  if (information_.copiedText) information_.copiedText->hide();
}

// Only logs; the view stays until the destructor deletes it.
void MoreSettingsDeviceViewController::deInit() { paneLog(kTag, 3, "%s deInit", className()); }

}  // namespace prefpane
