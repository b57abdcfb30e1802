/*
 * Builds a keyboard's settings page from two tables: one row per check box with its key and
 * context, and one row per page class with the boxes it has. The first call of view() creates the
 * widgets, fills in the device's information and loads the settings into the boxes. From then on
 * the boxes themselves hold the page's state: a click schedules a write, and the dictionary for
 * each context is read back from the boxes. A settings notification for the keyboard's product id
 * loads them again.
 */
#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeyboardFamily.h"

#include "Mac/CorvUIControls/UIStrings.h"

#include <stdexcept>

#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeys.h"
#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "MoreSettingsKeyboard";
using Family = MoreSettingsKeyboardFamilyViewController;

// rowOf() indexes this table by the enum value, so the rows must stand in the order of
// Family::Box. An inverse row holds the opposite of its box: with "Disable backlight" checked,
// false is written under kDaemonKeyBacklight.
constexpr Family::BoxRow kBoxes[] = {
    {Family::alwaysKeepKeyboardInMacLayout, kDaemonKeyAlwaysStayInMacKeyboardLayout, false, false,
     "Always keep keyboard in Mac layout"},
    {Family::disableBacklightOutlet, kDaemonKeyBacklight, false, true, "Disable backlight"},
    {Family::deviceBatteryLowOutlet, kDaemonGlobalKeyLowBatteryOsd, true, false, "Show low battery notifications"},
    {Family::showCapsLockStatusInMenuBar, kDaemonKeyCapsLockMenuBarIcon, false, false,
     "Show Caps Lock status in menu bar"},
    {Family::showCapsLockNotificationOnScreen, kDaemonKeyCapsLockOsd, false, false, "Caps Lock on screen"},
    {Family::automicallyEnableBatterySavingMode, kDaemonKeyAllowedBatterySavingMode, false, false,
     "Automatically enable battery saving mode"},
    {Family::showBacklightAdjustmentsOnScreen, kDaemonKeyBacklightOsd, false, false,
     "Show backlight adjustments on screen"},
    {Family::showMuteMicrophoneNotificationOnScreen, kDaemonKeyMuteMicrophoneOsd, false, false,
     "Show microphone mute notification on screen"},
};

std::bitset<Family::kBoxCount> boxesOf(std::initializer_list<Family::Box> boxes) {
  std::bitset<Family::kBoxCount> out;
  for (Family::Box box : boxes) out.set(box);
  return out;
}

// This set and the next start from every bit, so a box added to the enum joins the pages that use
// them without further change. The two sets after them name their boxes one by one and would not
// pick it up.
const std::bitset<Family::kBoxCount> kAllBoxes = std::bitset<Family::kBoxCount>().set();
const std::bitset<Family::kBoxCount> kWithoutMicrophone =
    std::bitset<Family::kBoxCount>().set().reset(Family::showMuteMicrophoneNotificationOnScreen);
const std::bitset<Family::kBoxCount> kFiveBoxes =
    boxesOf({Family::deviceBatteryLowOutlet, Family::showCapsLockStatusInMenuBar,
             Family::showCapsLockNotificationOnScreen, Family::disableBacklightOutlet,
             Family::alwaysKeepKeyboardInMacLayout});
const std::bitset<Family::kBoxCount> kMultihostBoxes =
    boxesOf({Family::deviceBatteryLowOutlet, Family::showCapsLockStatusInMenuBar,
             Family::showCapsLockNotificationOnScreen, Family::alwaysKeepKeyboardInMacLayout});

// class, boxes, serial, battery-saving rule, battery block hidden without battery, support key
// by nib for the listed models, cyan name, hide operation
const Family::Member kMembers[] = {
    {"X_2B365_MoreSettingsViewController", kAllBoxes, true, true, false, false, true, "hideCopiedTextLabel"},
    {"X_2b363_MoreSettingsViewController", kAllBoxes, true, true, false, false, true, "hideLabel"},
    {"X_6b35b_MoreSettingsViewController", kWithoutMicrophone, true, true, false, false, true, "hideLabel"},
    {"X_6b361_MoreSettingsViewController", kWithoutMicrophone, false, true, false, false, true, "hideLabel"},
    {"MoreSettingsKeyboardNewViewController", kFiveBoxes, false, false, true, true, false, "hideLabel"},
    {"MoreSettingsMultihostKeyboardViewController", kMultihostBoxes, true, false, true, false, true, "hideLabel"},
    {"MoreSettingsMultihostKeyboardViewControllerv2",
     std::bitset<Family::kBoxCount>(kMultihostBoxes).set(Family::showMuteMicrophoneNotificationOnScreen), true, false,
     true, false, true, "hideLabel"},
};

const Family::BoxRow& rowOf(Family::Box box) { return kBoxes[box]; }

}  // namespace

std::span<const Family::BoxRow> Family::boxTable() { return kBoxes; }
std::span<const Family::Member> Family::members() { return kMembers; }

// The comparison is exact and case-sensitive, which matters because the class names mix "X_2B" and
// "X_2b". The pointer leads into the static table and stays valid, so a page can hold its row by
// reference. An unknown name gives nullptr.
const Family::Member* Family::memberNamed(std::string_view className) {
  for (const Member& member : kMembers)
    if (className == member.className) return &member;
  return nullptr;
}

// Both the member row and the page class are kept as references and must outlive the page.
Family::MoreSettingsKeyboardFamilyViewController(const Member& member, const ControllerClass& pageClass,
                                                 MoreSettingsServices services)
    : MoreSettingsContextEditor(std::move(services)), member_(member), viewControllerClass_(pageClass) {
  // This checks the number of rows only. A row in the wrong place still compiles, and rowOf()
  // would then return another box's key and title.
  static_assert(std::size(kBoxes) == kBoxCount);
  // moreSettingsContexts() dereferences the registry without a check, so a page without one is
  // refused here. The throw comes before the observer is added, because the destructor that
  // removes it does not run for a constructor that throws.
  if (!services_.registry) throw std::invalid_argument("a keyboard's More Settings page needs the window's page registry");
  if (services_.notifications)
    observer_ = services_.notifications->addObserver(
        kDaemonDeviceNotification, services_.loop,
        [this, alive = std::weak_ptr<bool>(alive_)](const ipc::Notification& notification) {
          // The notification comes through the loop and may arrive after the page is gone. The
          // weak token is tested before the page is touched.
          if (alive.lock()) daemonNotificationHandler(notification.userInfo);
        });
}

Family::~MoreSettingsKeyboardFamilyViewController() {
  paneLog(kTag, 3, "%s released", member_.className);
  // observer_ differs from kNoObserver only if the notifications service was there in the
  // constructor, so the service needs no check of its own.
  if (observer_ != ipc::kNoObserver) services_.notifications->removeObserver(observer_);
  // The QPointer is null if a parent widget has already deleted the view, and deleting null does
  // nothing.
  delete view_.data();
}

std::string Family::settingsItemName() const { return services_.localized("This device").toStdString(); }

// The view is made on first use. loadView() sets view_ in its first statement, so a call of view()
// while awakeFromNib() loads the settings returns the same widget and does not start over.
QWidget* Family::view() {
  if (!view_) {
    loadView();
    awakeFromNib();
  }
  return view_;
}

void Family::loadView() {
  view_ = new QWidget;
  view_->setObjectName(QString::fromUtf8(member_.className));
  corv::ui::UIStrings::attach(*view_, services_.controlTexts);
  auto* layout = new QVBoxLayout(view_);
  information_.build(services_.resources, view_, layout, member_.serialNumber);
  // The address is read from the button at the click, because awakeFromNib() fills it in after
  // this connection is made. Text without a scheme, such as "support/page", is ignored.
  QObject::connect(information_.supportURLButtonOutlet, &QAbstractButton::clicked, this, [this] {
    const QUrl url(information_.supportURLButtonOutlet->attributedTitle().string());
    if (url.isValid() && !url.scheme().isEmpty()) services_.links.openLink(url);
  });
  if (information_.copyTextButton)
    QObject::connect(information_.copyTextButton, &QAbstractButton::clicked, this, [this] { onCopyTextToClipboard(); });
  noticeBlock_.build(services_.resources, view_, layout);
  // Boxes in the order the page shows them: the notices, then the keyboard's own.
  constexpr Box kShown[] = {deviceBatteryLowOutlet,           showCapsLockStatusInMenuBar,
                            showCapsLockNotificationOnScreen, showMuteMicrophoneNotificationOnScreen,
                            showBacklightAdjustmentsOnScreen, disableBacklightOutlet,
                            automicallyEnableBatterySavingMode, alwaysKeepKeyboardInMacLayout};
  // kShown sets only the order on the page, as boxes_ is indexed by the enum value. It has to list
  // every box a member can have: moreSettingsDictionaryForContext() reads the member's boxes
  // without a null check.
  for (Box box : kShown) {
    if (!member_.boxes.test(box)) continue;
    auto* checkbox = new CorvaneCheckboxView(view_);
    checkbox->setObjectName(QString::fromUtf8(rowOf(box).key));
    checkbox->setTitle(services_.localized(rowOf(box).title));
    QObject::connect(checkbox, &QAbstractButton::clicked, this, [this, box] { valueChanged(box); });
    boxes_[box] = checkbox;
    // Under the battery-saving rule this box shares its row with the hotspot, and the tip goes on
    // a line of its own below. Every other box is added to the layout directly.
    if (box != automicallyEnableBatterySavingMode || !member_.batterySavingRule) {
      layout->addWidget(checkbox);
      continue;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(checkbox);
    toolTip_ = new CorvaneImageHotspotView(std::nullopt, view_);
    toolTip_->setObjectName("toolTip");
    toolTip_->setFixedSize(16, 16);
    toolTip_->setDelegate(this);
    row->addWidget(toolTip_);
    row->addStretch(1);
    layout->addLayout(row);
    toolTipText_ = new CorvaneTextFieldView(view_);
    toolTipText_->setObjectName("toolTipText");
    toolTipText_->setStringValue(services_.localized("BatterySavingModeTip"));
    layout->addWidget(toolTipText_);
  }
  layout->addStretch(1);
}

// Runs after loadView(), since it fills and hides widgets made there. With no device selected the
// support key stays unset and the battery block stays visible.
void Family::awakeFromNib() {
  std::shared_ptr<PrefDeviceModel> device = services_.activeDevice ? services_.activeDevice() : nullptr;
  std::optional<std::string> key;
  if (device) {
    const plist::Dictionary& properties = viewControllerClass_.deviceControllerCreationProperties();
    // The support key has two sources. A member with the flag uses the page's nib name for the
    // listed models; in every other case the key is the page's support suffix, if that is present
    // and a string.
    if (member_.supportKeyByNibForListedModels && moresettings::supportKeyIsNibName(device->modelId))
      key = properties.getString(QBUIDeviceNibNameKey);
    else if (const plist::Value* suffix = properties.get(QBUISupportURLSuffix); suffix && suffix->asString())
      key = *suffix->asString();
  }
  deviceSerialNumber_ =
      information_.fill(services_.resources, device.get(), moresettings::supportURL(services_.resources, key), member_.cyanName);
  if (toolTipText_) toolTipText_->hide();
  // Hiding the box does not take it out of the member's set, so its value is still loaded and
  // written with the global settings.
  if (member_.hidesBatteryBlockWithoutBattery && device && !moresettings::reportsBattery(*device)) {
    if (boxes_[deviceBatteryLowOutlet]) boxes_[deviceBatteryLowOutlet]->hide();
    noticeBlock_.setHidden(true);
  }
  // The settings are loaded last, when all the boxes they go into exist.
  refreshMoreSettings();
}

// The product id comes from the page class, not from the device selected, so the contexts stay the
// same when no device is selected.
std::vector<std::uint32_t> Family::moreSettingsContexts() const {
  return {kDaemonGlobalSettingsKey, services_.registry->productIdFromClass(viewControllerClass_)};
}

// Calls view() first so that the boxes exist. Each key belongs to one context: a page with
// kMultihostBoxes gives one key for the global settings and three for the product. Any context
// other than the global one is answered as the product's.
std::optional<plist::Dictionary> Family::moreSettingsDictionaryForContext(std::uint32_t context) {
  view();
  const bool global = context == kDaemonGlobalSettingsKey;
  plist::Dictionary settings;
  for (const BoxRow& row : kBoxes) {
    if (!member_.boxes.test(row.box) || row.global != global) continue;
    const bool on = boxes_[row.box]->state() == CorvaneCheckboxView::On;
    settings.set(row.key, row.inverse ? !on : on);
  }
  return settings;
}

void Family::setBox(Box box, bool on) {
  if (boxes_[box]) boxes_[box]->setState(on ? CorvaneCheckboxView::On : CorvaneCheckboxView::Off);
}

// Without settings the boxes keep their state. A missing key reads as off, which leaves an
// ordinary box unchecked but checks the inverse one: with no backlight key, "Disable backlight" is
// checked and the battery-saving box is then disabled.
void Family::setAllPreferencesForContext(const std::optional<plist::Dictionary>& settings, std::uint32_t context) {
  if (!settings) return;
  const bool global = context == kDaemonGlobalSettingsKey;
  for (const BoxRow& row : kBoxes) {
    if (!member_.boxes.test(row.box) || row.global != global) continue;
    const bool on = settingReadsOn(*settings, row.key);
    setBox(row.box, row.inverse ? !on : on);
  }
  // The rule reads the backlight box, so it is applied only after the loop has set that box. The
  // global settings do not touch it.
  if (!global && member_.batterySavingRule) updatePSMCheckbox();
}

// Reports the click to analytics, applies what must change at once and schedules the write.
// Without a device the model, extended model and unit ids are reported as 0.
void Family::valueChanged(Box box) {
  std::shared_ptr<PrefDeviceModel> device = services_.activeDevice ? services_.activeDevice() : nullptr;
  const std::uint32_t model = device ? device->modelId : 0;
  const std::uint32_t extended = device ? device->extendedModelId : 0;
  const std::uint32_t unit = device ? device->unitId : 0;
  const bool state = boxes_[box] && boxes_[box]->state() == CorvaneCheckboxView::On;
  if (MoreSettingsAnalytics* analytics = services_.analytics) {
    switch (box) {
      case alwaysKeepKeyboardInMacLayout: analytics->keepInMacLayoutEnabled(state, model, extended); break;
      // The analytics call takes whether the backlight is on, while a checked box means it is off,
      // hence the negation.
      case disableBacklightOutlet: analytics->backlightingEnabled(!state, model, extended); break;
      case deviceBatteryLowOutlet: analytics->lowBatteryWarningEnabled(state); break;
      case showCapsLockStatusInMenuBar: analytics->showCapsLockStatusInMenubar(state, model, extended); break;
      case showCapsLockNotificationOnScreen: analytics->showCapsLockNotification(state, model, extended); break;
      case automicallyEnableBatterySavingMode:
        analytics->batterySavingModeEnabled(state, model, extended, unit);
        break;
      case showBacklightAdjustmentsOnScreen:
        analytics->showBacklightingAdjustmentsEnabled(state, model, extended, unit);
        break;
      case showMuteMicrophoneNotificationOnScreen:
        analytics->showMuteMicroPhoneNotification(state, model, extended);
        break;
      case kBoxCount: break;
    }
  }
  if (box == disableBacklightOutlet && member_.batterySavingRule) updatePSMCheckbox();
  // The agent is told of the microphone notice directly, without waiting for the delayed write
  // that also carries its key.
  if (box == showMuteMicrophoneNotificationOnScreen)
    if (MoreSettingsAgentRef agent = services_.agent ? services_.agent() : nullptr)
      agent->toggleMuteMicrophoneNotification(state);
  // Each click its own write; the page stays until its write has run.
  std::shared_ptr<Family> self = weak_from_this().lock();
  noteScheduledWrite();
  // The timer's copy of self keeps the page alive until the write has run. If no shared_ptr owns
  // the page, self is null and the weak token alone guards the call. Two clicks 40 ms apart leave
  // two timers, due 100 and 140 ms after the first click.
  services_.loop.addTimer(kWriteDelay, [this, self, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) sendScheduledMoreSettings();
  });
}

// Does nothing unless the page has both boxes. Only the enabled state changes: a battery-saving
// box that was checked stays checked while disabled, and its value is still written.
void Family::updatePSMCheckbox() {
  if (!boxes_[disableBacklightOutlet] || !boxes_[automicallyEnableBatterySavingMode]) return;
  const bool allowed = boxes_[disableBacklightOutlet]->state() != CorvaneCheckboxView::On;
  boxes_[automicallyEnableBatterySavingMode]->setEnabled(allowed);
  if (toolTip_) {
    toolTip_->setEnabled(allowed);
    toolTip_->setHoverable(allowed);
  }
}

void Family::hotspotEntered(CorvaneHotspotProtocol*) {
  if (toolTipText_) toolTipText_->show();
}

void Family::hotspotExited(CorvaneHotspotProtocol*) {
  if (toolTipText_) toolTipText_->hide();
}

// Does nothing until a serial number is known. The callback tests the weak token, as the page may
// be gone when it runs.
void Family::onCopyTextToClipboard() {
  if (!deviceSerialNumber_) return;
  information_.copySerialNumber(*deviceSerialNumber_, &services_.loop, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) hideCopiedTextLabel();
  });
}

void Family::hideCopiedTextLabel() {
  paneLog(kTag, 3, "%s %s", member_.className, member_.hideOperation);
  if (information_.copiedText) information_.copiedText->hide();
}

// Compares the announced product id with the page's own contexts. The global context is left out,
// so an announcement for the global settings does not reload this page.
void Family::daemonNotificationHandler(const plist::Dictionary& userInfo) {
  if (userInfo.getInteger("notificationType") != kDeviceNotificationSettingsChanged) return;
  const auto productId = static_cast<std::uint32_t>(userInfo.getInteger("productId"));
  for (std::uint32_t context : moreSettingsContexts()) {
    if (context != productId || context == kDaemonGlobalSettingsKey) continue;
    paneLog(kTag, 3, "Settings changed for model: 0x%08x", productId);
    refreshMoreSettings();
  }
}

}  // namespace prefpane
