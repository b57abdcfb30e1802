// PrefsPane: the footer's account and profile buttons kept in step with the account
// controller, the sign-in onboarding offered once, the automatic backup when the user
// leaves a device, the computer's identifier and the linked mouse-and-keyboard pairs.

#include <QGridLayout>
#include <QHBoxLayout>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Common/AppKitAdditions/ViewAlpha.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Helpers/ColvetPairs.h"
#include "Mac/PreferencePane/Helpers/GeneralSettings.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane {

namespace {
// Runs the footer's two account buttons and the opening of the account sheet. makeFooter builds
// the buttons, updateLoggedInUI shows the one that fits the account state, and a click or the
// onboarding offer goes through openSSO. A short window has to grow before the sheet can open, and
// the busy flag in sso_ keeps a second opening out while one is under way. The remaining methods
// pass backup, session and pair questions on to their helpers.
constexpr const char* kTag = "PrefsPane";

void showFooterButton(CorvaneRoundedButtonView* button, bool enabled, double alpha) {
  if (!button) return;
  button->setEnabled(enabled);
  button->hoverable = enabled;
  corv::setAlphaValue(*button, alpha);
  // A wholly transparent button is not there for a person: hidden (it takes no click and
  // reads as no text), keeping its place in the row.
  QSizePolicy policy = button->sizePolicy();
  // Without this, hiding one button would let the layout close the gap and move its neighbour.
  policy.setRetainSizeWhenHidden(true);
  button->setSizePolicy(policy);
  button->setVisible(alpha > 0.0);
}
}  // namespace

// Serves as a response callback: success is silent, and code 408 is logged as a timeout without
// the error text.
void PrefsPane::logSSOResponse(bool success, const plist::Dictionary& result, const std::string& error) {
  if (success) return;
  if (result.getInteger("error_code") == 408) paneLog(kTag, 3, "SSO request timed out.");
  else paneLog(kTag, 3, "SSO error : %s", error.c_str());
}

void PrefsPane::makeFooter(QLayout& layout) {
  auto* footer = new QWidget(mainView_);
  footer->setObjectName("footer");
  footerViewOutlet_ = footer;
  auto* grid = new QGridLayout(footer);
  auto* left = new QHBoxLayout;
  auto* right = new QHBoxLayout;
  devModeStatusOutlet_ = new CorvaneTextFieldView(footer);
  devModeStatusOutlet_->setObjectName("devModeStatusOutlet");
  devModeStatusOutlet_->setTextFieldTextColor(CorvaneAdditions::ostrelBlack());
  devModeStatusOutlet_->hide();
  left->addWidget(devModeStatusOutlet_);
  left->addStretch(1);
  right->addStretch(1);
  SSOButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", footer);
  SSOButton_->setObjectName("SSOButton");
  SSOButton_->setTitle(paneLocalizedString(*context_.resources, "SIGN IN"));
  profileButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", footer);
  profileButton_->setObjectName("profileButton");
  profileButton_->setTitle(paneLocalizedString(*context_.resources, "PROFILE"));
  // The button is also the connection's context, so the connection ends with it. The lambda holds
  // a bare pointer to the pane, which must outlive any click.
  for (CorvaneRoundedButtonView* button : {SSOButton_.data(), profileButton_.data()}) {
    right->addWidget(button);
    QObject::connect(button, &QAbstractButton::clicked, button, [this, button] { openSSO(button); });
  }
  grid->addLayout(left, 0, 0);
  grid->addLayout(right, 0, 2);
  makeDeviceInfoFooter(*grid, *left);
  layout.addWidget(footer);
  // Starts in the signed-out state; updateLoggedInUI corrects it once the account state is known.
  showFooterButton(SSOButton_, true, 1.0);
  showFooterButton(profileButton_, true, 0.0);
}

void PrefsPane::updateLoggedInUI(bool signedIn) {
  // A hidden account feature outranks the sign-in state: both buttons go, even for a signed-in
  // user.
  if (GeneralSettings::read(context_.generalSettingsRoot).accountFeatureHidden()) {
    showFooterButton(SSOButton_, false, 0.0);
    showFooterButton(profileButton_, false, 0.0);
    return;
  }
  // The two alphas are opposites, so one button shows at a time: signed in gives 0.0 here and 1.0
  // for the profile button.
  showFooterButton(SSOButton_, true, signedIn ? 0.0 : 1.0);
  showFooterButton(profileButton_, true, signedIn ? 1.0 : 0.0);
  // Title and badge below belong to the sign-in button alone, which a signed-in user does not see.
  if (signedIn || !SSOButton_) return;
  // An account kept in a locked keyring: the account button says so (its click tells the
  // user to unlock it), and asks for no sign-in.
  const bool locked = sso_ && sso_->isKeyringLocked();
  const QString title = paneLocalizedString(*context_.resources, locked ? "KEYRING LOCKED" : "SIGN IN");
  if (SSOButton_->attributedTitle().string() != title) SSOButton_->setTitle(title);
  const auto proxy = context_.link->daemonProxy();
  // The badge marks a sign-out the user did not ask for. A locked keyring suppresses it, and so
  // does an absent agent, which cannot be asked.
  SSOButton_->setShowBadge(!locked && proxy && proxy->didAutomaticallySignout());
  SSOButton_->update();
}

void PrefsPane::showSSOOnboardingIfNeeded() {
  const auto proxy = context_.link->daemonProxy();
  // Without the agent the has-run flag cannot be read, so nothing is offered.
  if (!proxy || pluginOnboardingRequested) return;
  const plist::Dictionary global = proxy->getDeviceSettingsUnitId(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey);
  if (GeneralSettings::read(context_.generalSettingsRoot).accountFeatureHidden()) return;
  // The flag is only read here, so calling again before it is set makes the offer again.
  if (!global.getBool(kDaemonKeySSOOnboardingHasRun)) openSSO();
}

void PrefsPane::updateProfileUnverifiedBadge() {
  if (!profileButton_) return;
  profileButton_->setShowBadge(!sso_->isVerified());
  profileButton_->update();
}

void PrefsPane::openSSO(QObject*) {
  if (!isShortWindow_) {
    openSSO(QBSSO::Asked::ByUser);
    return;
  }
  // The window grows first; the end of its growth opens the sheet.
  ForcedSSOLoginRequested = true;
  // The growth is deferred to the loop, and the pane may be gone by then; the weak pointer then
  // fails to lock and the captured pane is not touched.
  context_.loop->perform([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) resizeAnimation();
  });
}

void PrefsPane::openSSO(QBSSO::Asked asked) {
  // This check and the one for page and agent return before the busy flag is set, so an early exit
  // cannot leave it stuck.
  if (!sso_ || sso_->busy()) return;
  if (sso_->isSignedIn())
    WindowAnalytics::record(context_.analytics, "SSOProfileButtonClicked", &corv::QBAnalytics::SSOProfileButtonClicked);
  const auto proxy = context_.link->daemonProxy();
  if (!currentViewController_ || !proxy) return;
  const plist::Dictionary global = proxy->getDeviceSettingsUnitId(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey);
  if (global.getBool(kDaemonKeySSOOnboardingHasRun)) {
    // The reply is used only for a log line on failure; the opening does not depend on it.
    sso_->getInfo([](bool success, const plist::Dictionary&, const std::string&) {
      if (!success) paneLog(kTag, 3, "analytics: SSOLoginOrigination: 0");
    });
  }
  // Set before the opening, because a completion that ran during that call would otherwise clear
  // the flag first and leave it set afterwards.
  sso_->setBusy(true);
  QWidget* page = currentViewController_->view();
  // An opening that ends without a sheet leaves the account button usable.
  if (!sso_->openInParentWindowCompletionBlock(
          page ? page->window() : mainWindow(), [sso = sso_.get()] { sso->setBusy(false); }, asked))
    sso_->setBusy(false);
}

void PrefsPane::IsValidLoggedInSession() { sso_->IsValidLoggedInSession(); }

std::optional<std::string> PrefsPane::uniqueIdentifierForComputer() {
  // Kept once found; while it is still empty, each call tries the machine id files again.
  if (!computerIdentifier_) computerIdentifier_ = corv::computerIdentifierFromMachineId(context_.machineIdFiles);
  return computerIdentifier_;
}

// Reason 3: the user left the device.
void PrefsPane::autoSaveBackUpForDeviceUnitId(std::uint32_t pid, std::uint32_t unitId) {
  // A failed backup reaches only the log; nothing here retries it or tells the user.
  sso_->storeBackUpForDeviceSerialReasonResponse(pid, unitId, 3, logSSOResponse);
}

// The namespace qualifier is needed: inside the class the bare name means this method, which would
// call itself without end.
bool PrefsPane::isColvetKeyboard(std::uint32_t pid) const { return prefpane::isColvetKeyboard(pid); }
bool PrefsPane::isColvetMouse(std::uint32_t pid) const { return prefpane::isColvetMouse(pid); }

bool PrefsPane::isColvetMousePaired() const {
  // Looks only for a matching mouse among the listed devices, not for its keyboard; an empty list
  // gives false.
  return std::any_of(devices_.begin(), devices_.end(),
                     [](const DeviceRef& device) { return prefpane::isColvetMouse(device->modelId); });
}

bool PrefsPane::isColvetComboWithMousePidWithKeyboardPid(std::uint32_t mouse, std::uint32_t keyboard) const {
  return prefpane::isColvetComboWithMousePidWithKeyboardPid(mouse, keyboard);
}

}  // namespace prefpane
