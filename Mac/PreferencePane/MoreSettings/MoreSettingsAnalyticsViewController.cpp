/*
 * Builds the analytics page on demand and keeps its checkbox in line with two sources: the opt-in
 * held by the analytics object and the administrator's policy from the general settings. view()
 * creates the widgets and finishes with loadGlobalPreferences(), which caches the policy in
 * devModeStatus_; apply() turns that flag and the stored opt-in into checkbox state. A click runs
 * the other way, through enableDisableAnalyticsAction() and saveGlobalPreferences() to
 * onUserOptedIn().
 */
#include "Mac/PreferencePane/MoreSettings/MoreSettingsAnalyticsViewController.h"

#include "Mac/CorvUIControls/UIStrings.h"

#include <QEvent>
#include <QVBoxLayout>

#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/PreferencePane/Helpers/GeneralSettings.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeys.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "MoreSettingsAnalyticsViewController";
}

MoreSettingsAnalyticsViewController::MoreSettingsAnalyticsViewController(MoreSettingsServices services)
    : services_(std::move(services)) {}

// view_ is a QPointer: if a parent widget has already deleted the view it reads null and the
// delete does nothing, otherwise the view and its child outlets go here.
MoreSettingsAnalyticsViewController::~MoreSettingsAnalyticsViewController() { delete view_.data(); }

std::string MoreSettingsAnalyticsViewController::settingsItemName() const {
  return services_.localized("Analytics").toStdString();
}

// Built on the first call and returned as is afterwards; should Qt have deleted the widget
// meanwhile, view_ is null again and the page is rebuilt.
QWidget* MoreSettingsAnalyticsViewController::view() {
  if (view_) return view_;
  view_ = new QWidget;
  view_->setObjectName("MoreSettingsAnalytics");
  corv::ui::UIStrings::attach(*view_, services_.controlTexts);
  // This filter is how the page learns that it is shown: eventFilter() turns the view's Show event
  // into viewWillAppear().
  view_->installEventFilter(this);
  auto* layout = new QVBoxLayout(view_);
  analyticsDescriptionOutlet_ = new CorvaneWebKitTextField(view_);
  analyticsDescriptionOutlet_->setObjectName("analyticsDescriptionOutlet");
  analyticsDescriptionOutlet_->setMinimumHeight(60);
  analyticsDescriptionOutlet_->fontName = "CorvText-Regular";
  analyticsDescriptionOutlet_->fontSize = 14;
  analyticsDescriptionOutlet_->fontColor = QColor(Qt::white);
  analyticsDescriptionOutlet_->linkColor = QColor(Qt::white);  // in the bold face: readable on the sheet's grey
  analyticsDescriptionOutlet_->setDelegate(this);
  analyticsDescriptionOutlet_->setText(
      QString::fromStdString(Branded::brandedString(services_.localized("AnalyticsExplanation").toStdString(),
                                                    corv::Locale::current(), services_.resources.brandDomains())));
  layout->addWidget(analyticsDescriptionOutlet_);
  enableAnalyticsOutlet_ = new CorvaneCheckboxView(view_);
  enableAnalyticsOutlet_->setObjectName("enableAnalyticsOutlet");
  enableAnalyticsOutlet_->setTitle(services_.localized("Share usage analytics"));
  QObject::connect(enableAnalyticsOutlet_, &QAbstractButton::clicked, this, [this] { enableDisableAnalyticsAction(); });
  layout->addWidget(enableAnalyticsOutlet_);
  privacyURLButton_ = new CorvaneURLButtonView(view_);
  privacyURLButton_->setObjectName("privacyURLButton");
  privacyURLButton_->setTitle(services_.localized("Privacy Policy"));
  QObject::connect(privacyURLButton_, &QAbstractButton::clicked, this, [this] { privacyURLClicked(); });
  layout->addWidget(privacyURLButton_);
  layout->addStretch(1);
  // Has to follow the creation of the checkbox, because apply() returns early while
  // enableAnalyticsOutlet_ is null.
  loadGlobalPreferences();
  return view_;
}

// A value that is not a dictionary leaves the flag as it was. apply() does not read the flag, so
// no redraw follows.
void MoreSettingsAnalyticsViewController::setStateData(const plist::Value& stateData) {
  if (const plist::Dictionary* record = stateData.asDict())
    developerModeOn_ = record->getBool(kDaemonKeyDeveloperModeOn);
}

void MoreSettingsAnalyticsViewController::loadGlobalPreferences() {
  MoreSettingsAgentRef agent = services_.agent ? services_.agent() : nullptr;
  if (!agent) return;
  if (auto global = agent->getDeviceSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey))
    developerModeOn_ = global->getBool(kDaemonKeyDeveloperModeOn);
  // Both settings are needed for the hold: silent mode on with sharing off gives false, and the
  // checkbox stays the user's to change.
  const GeneralSettings general = GeneralSettings::read(services_.generalSettingsRoot);
  devModeStatus_ = general.silentModeEnabled && general.shareAnalyticsEnabled;
  apply();
}

void MoreSettingsAnalyticsViewController::viewWillAppear() { apply(); }

// Only observes: the base class's result is returned, so the Show event still reaches the view.
bool MoreSettingsAnalyticsViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::Show) viewWillAppear();
  return QObject::eventFilter(watched, event);
}

// Safe to repeat, since it derives the checkbox from devModeStatus_ and the stored opt-in each
// time. Under the policy it also writes the opt-in, but only when it is not yet set, so showing
// the page again does not report it twice.
void MoreSettingsAnalyticsViewController::apply() {
  if (!enableAnalyticsOutlet_ || !services_.analytics) return;
  enableAnalyticsOutlet_->setEnabled(!devModeStatus_);
  if (devModeStatus_) {
    enableAnalyticsOutlet_->setState(CorvaneCheckboxView::On);
    if (!services_.analytics->analyticsEnabled()) services_.analytics->onUserOptedIn(true);
    return;
  }
  enableAnalyticsOutlet_->setState(services_.analytics->analyticsEnabled() ? CorvaneCheckboxView::On
                                                                           : CorvaneCheckboxView::Off);
}

// Takes the new choice from the checkbox, so it must run after the click has changed its state. On
// with the opt-in already set writes nothing; Off is passed on in either case.
void MoreSettingsAnalyticsViewController::saveGlobalPreferences() {
  if (!services_.analytics) return;
  const bool on = enableAnalyticsOutlet_->state() == CorvaneCheckboxView::On;
  try {
    if (on && services_.analytics->analyticsEnabled()) return;
    services_.analytics->onUserOptedIn(on);
  } catch (const std::exception& e) {
    paneLog(kTag, 0, "The to be fixed reboot on launch crash in CorvAnalytics: %s", e.what());
  }
}

void MoreSettingsAnalyticsViewController::enableDisableAnalyticsAction() {
  if (devModeStatus_) {
    // Held on by the administrator: the box goes back on.
    apply();
    return;
  }
  try {
    saveGlobalPreferences();
  } catch (const std::exception& e) {
    paneLog(kTag, 0, "Analytics checkbox clicked caused excpetion :%s", e.what());
  }
}

QUrl MoreSettingsAnalyticsViewController::privacyPolicyURL() const {
  return QUrl(QString::fromStdString(
      Branded::brandedString(kPrivacyPolicyAddress, corv::Locale::current(), services_.resources.brandDomains())));
}

void MoreSettingsAnalyticsViewController::privacyURLClicked() {
  services_.links.openLink(privacyPolicyURL());
}

// The link opens before the analytics check, so it works without an analytics object. With one, a
// single click records two events, the second carrying the address.
void MoreSettingsAnalyticsViewController::linkClicked(const QUrl& url) {
  services_.links.openLink(url);
  if (!services_.analytics) return;
  services_.analytics->privacyPolicyLinkClicked();
  services_.analytics->externalLinkOpened(url.toString().toStdString());
}

}  // namespace prefpane
