#include "Mac/PreferencePane/Pages/Travex/PViewController.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Mac/PreferencePane/Pages/PageSettingsKeys.h"
#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"
#include "Mac/PreferencePane/PaneStrings.h"

namespace prefpane {

namespace {

// The choices of the three two-way popups, in item order.
struct PopupItems {
  const char* name;
  const char* first;
  const char* second;
};
constexpr PopupItems kClipboardItems{"clipboardSync", "TravexClipboardShare", "TravexClipboardDontShare"};
constexpr PopupItems kHotCornerItems{"hotCorners", "TravexCornersAllowed", "TravexCornersBlocked"};
constexpr PopupItems kCtrlKeyItems{"ctrlKeyEnabled", "TravexSwitchAlways", "TravexSwitchWithCtrl"};

CorvanePopupButtonView* popup(QWidget* parent, const PopupItems* items, const char* name, QRect frame) {
  auto* button = new CorvanePopupButtonView(parent);
  button->setObjectName(items ? items->name : name);
  button->setGeometry(frame);
  if (items) {
    button->addItemWithTitle(paneLocalizedString(items->first));
    button->addItemWithTitle(paneLocalizedString(items->second));
  }
  return button;
}

QLabel* caption(QWidget* parent, const char* key, QRect frame) {
  auto* label = new QLabel(paneLocalizedString(key), parent);
  label->setGeometry(frame);
  return label;
}

}  // namespace

PViewController::PViewController(QWidget* view) {
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  tabs_ = new QStackedWidget(view);
  tabs_->setObjectName("travexTabs");
  layout->addWidget(tabs_);
  auto* normal = new QWidget;
  normal->setObjectName("travexNormalView");
  auto* unused = new QWidget;
  auto* landing = new QWidget;
  landing->setObjectName("travexLandingPage");
  tabs_->addWidget(normal);
  tabs_->addWidget(unused);
  tabs_->addWidget(landing);
  buildNormalView(normal);
  buildLandingPage(landing);
}

void PViewController::buildNormalView(QWidget* normal) {
  enableEdgeSwitching = new QBUIThumbSwitch(normal);
  enableEdgeSwitching->setObjectName("enableEdgeSwitching");
  enableEdgeSwitching->setGeometry(20, 14, 44, 21);
  caption(normal, "TravexEnable", QRect(74, 12, 300, 24));
  darkConfigurationViewBackgroundOutlet = new RMSkinnedView(normal);
  darkConfigurationViewBackgroundOutlet->setObjectName("darkConfigurationViewBackground");
  darkConfigurationViewBackgroundOutlet->setGeometry(20, 48, 440, 140);
  monitorConfigurationView = new QBUIMonitorConfigurationView(darkConfigurationViewBackgroundOutlet);
  monitorConfigurationView->setGeometry(0, 0, 440, 140);
  caption(normal, "TravexLinkKeyboard", QRect(20, 200, 220, 24));
  linkToKeyboardOutlet = popup(normal, nullptr, "linkToKeyboard", QRect(250, 200, 210, 24));
  caption(normal, "TravexClipboard", QRect(20, 232, 220, 24));
  clipboardSyncOutlet = popup(normal, &kClipboardItems, nullptr, QRect(250, 232, 210, 24));
  caption(normal, "TravexCorners", QRect(20, 264, 220, 24));
  hotCornersOutlet = popup(normal, &kHotCornerItems, nullptr, QRect(250, 264, 210, 24));
  caption(normal, "TravexCtrlKey", QRect(20, 296, 220, 24));
  ctrlKeyEnabledOutlet = popup(normal, &kCtrlKeyItems, nullptr, QRect(250, 296, 210, 24));
  showTravexInMenuBarOutlet = new CorvaneCheckboxView(normal);
  showTravexInMenuBarOutlet->setObjectName("showTravexInMenuBar");
  showTravexInMenuBarOutlet->setTitle(paneLocalizedString("TravexShowInMenuBar"));
  showTravexInMenuBarOutlet->setGeometry(20, 330, 360, 24);
  learnMoreButton_ = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", normal);
  learnMoreButton_->setObjectName("travexLearnMore");
  learnMoreButton_->setTitle(paneLocalizedString("TravexLearnMore"));
  learnMoreButton_->setGeometry(20, 364, 144, 30);
}

void PViewController::buildLandingPage(QWidget* landing) {
  auto* text = caption(landing, "TravexLandingText", QRect(20, 20, 440, 120));
  text->setWordWrap(true);
  enableButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", landing);
  enableButton_->setObjectName("travexEnableButton");
  enableButton_->setTitle(paneLocalizedString("TravexEnableButton"));
  enableButton_->setGeometry(20, 160, 180, 36);
  QObject::connect(enableButton_, &QAbstractButton::clicked, landing, [this] {
    if (delegate_) delegate_->startDiscoveryProcess(enableButton_);
  });
}

void PViewController::setKeyboardLinkSupported(bool supported) {
  keyboardLinkSupported_ = supported;
  if (linkToKeyboardOutlet) linkToKeyboardOutlet->setEnabled(supported);
}

void PViewController::setTravexButtonEnabled(bool enabled) {
  travexButtonEnabled_ = enabled;
  if (enableButton_) enableButton_->setEnabled(enabled);
}

void PViewController::setTabIndex(int index) {
  if (tabs_ && index >= 0 && index < tabs_->count()) tabs_->setCurrentIndex(index);
}

void PViewController::updateButtonsVisibility(std::uint64_t tabIdentifier) {
  if (!learnMoreButton_) return;
  const bool setUp = page_ && page_->dictPreferences.getBool(kDaemonKeyTravexHasBeenSetup);
  learnMoreButton_->setVisible(tabIdentifier != 2 || setUp);
}

PView::PView(QWidget* parent) : QWidget(parent), controller_(std::make_unique<PViewController>(this)) {
  setObjectName("PView");
}

PView::~PView() = default;

}  // namespace prefpane
