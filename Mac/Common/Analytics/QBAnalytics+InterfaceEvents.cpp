// The interface events of QBAnalytics, all sent by the settings window: the account and
// backup pages, sheets opened and closed, buttons, onboarding steps, tabs and web links.

#include <string>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Common/Analytics/QBAnalyticsValues.h"
#include "Mac/Common/FoundationAdditions/PathAdditions.h"

namespace corv {

using namespace QBAnalyticsValues;

namespace {

// The texts the account events send for their indices, index 0 first.
constexpr const char* kSignupMethods[] = {"email", "facebook", "google"};
constexpr const char* kLoginMethods[] = {"email", "facebook", "google", "web sso"};
constexpr const char* kLoginOrigins[] = {"app_footer", "signup_page", "backup_page", "onboarding"};
constexpr const char* kVerificationOrigins[] = {"profile_page", "backup_page"};
constexpr const char* kKeepSettingsOrigins[] = {"restore_confirmation_page", "restore_error_page"};
constexpr const char* kRestoreOutcomes[] = {"success", "partial_success", "fail"};
constexpr const char* kDismissedPages[] = {"backup_list", "restore_confirmation", "restore_failure", "login",
                                           "signup", "subscription", "reset_password"};
constexpr const char* kDismissedDevicePages[] = {"sso_dismiss_backup_lists_page",
                                                 "sso_dismiss_restore_confirmation_page",
                                                 "sso_dismiss_restore_failure_page",
                                                 "login",
                                                 "signup",
                                                 "subscription",
                                                 "reset_password"};
constexpr const char* kLandingPageExits[] = {"login", "close"};

// The interface error codes of the sign-in and sign-up results; 0 is none.
constexpr const char* kUIErrors[] = {"",         "INVALID_CREDENTIALS", "EMAIL_EMPTY",   "PASSWORD_EMPTY",
                                     "PASSWORD_SHORT", "FIELDS_EMPTY",  "INVALID_EMAIL", "CONFLICT_EMAIL",
                                     "CUSTOM",   "NETWORK"};

// A text entry of a step dictionary, when it is a non-empty text.
std::optional<std::string> stepText(const plist::Dictionary& step, const char* key) {
  const plist::Value* value = step.get(key);
  if (!value || !value->isString() || value->asString()->empty()) return std::nullopt;
  return *value->asString();
}

// The part of a link after its first "#", or the empty text.
std::string fragmentOf(const std::string& url) {
  const std::string::size_type hash = url.find('#');
  return hash == std::string::npos ? std::string() : url.substr(hash + 1);
}

}  // namespace

// ---- account and backup ----

void QBAnalytics::ssoIndexed(const char* name, const std::optional<std::string>& data) {
  record({.category = "ui", .name = name, .data = optionalValue(data)});
}

void QBAnalytics::ssoResult(const char* name, std::uint64_t result, int uiError) {
  record({.category = "ui",
          .name = name,
          .data = result != 0 ? plist::Value(result) : plist::Value(""),
          .status = nameAt(kUIErrors, uiError).value_or(std::string())});
}

void QBAnalytics::ssoDeviceEvent(const std::optional<std::string>& name, std::uint32_t pid, std::uint32_t unit,
                                 std::optional<plist::Value> data, std::optional<plist::Value> status,
                                 std::optional<plist::Value> extra) {
  record({.category = "ui",
          .name = optionalValue(name),
          .data = std::move(data),
          .data2 = udid(pid, unit),
          .status = std::move(status),
          .extra = std::move(extra)});
}

void QBAnalytics::userAttemptedSSOSignup(int index) { ssoIndexed("sso_signup_mode", nameAt(kSignupMethods, index)); }
void QBAnalytics::SSOSignupResultUIError(std::uint64_t result, int uiError) {
  ssoResult("sso_signup_result", result, uiError);
}
void QBAnalytics::SSOSignupResult(std::uint64_t result) { SSOSignupResultUIError(result, 0); }
void QBAnalytics::SSOSignupPrerequiteFailureWithUIError(int uiError) { SSOSignupResultUIError(0, uiError); }
void QBAnalytics::userAttemptedSSOLogin(int index) { ssoIndexed("sso_login_mode", nameAt(kLoginMethods, index)); }
void QBAnalytics::SSOLoginOrigination(int index) {
  ssoIndexed("sso_login_page_entry", nameAt(kLoginOrigins, index));
}
void QBAnalytics::SSOLoginResultUIError(std::uint64_t result, int uiError) {
  ssoResult("sso_login_result", result, uiError);
}
void QBAnalytics::SSOLoginResult(std::uint64_t result) { SSOLoginResultUIError(result, 0); }
void QBAnalytics::SSOLoginPrerequiteFailureWithUIError(int uiError) { SSOLoginResultUIError(0, uiError); }
void QBAnalytics::SSOVerification(int index) {
  ssoIndexed("sso_resend_verification_email", nameAt(kVerificationOrigins, index));
}
void QBAnalytics::SSOBackupsOpenedForProductUnit(std::uint32_t pid, std::uint32_t unit) {
  ssoDeviceEvent("sso_more_settings_backup", pid, unit);
}
void QBAnalytics::SSOAutobackupEnabled(bool enabled) {
  record({.category = "ui", .name = "sso_automatic_backup_settings", .status = enabled ? "enable" : "disable"});
}
void QBAnalytics::SSOManualBackupForProductUnit(std::uint32_t pid, std::uint32_t unit) {
  ssoDeviceEvent("sso_manual_backup_settings", pid, unit);
}
void QBAnalytics::SSOKeepSettingsForProductUnitOrigination(std::uint32_t pid, std::uint32_t unit, int index) {
  ssoDeviceEvent("sso_keep_current_settings", pid, unit, optionalValue(nameAt(kKeepSettingsOrigins, index)));
}
void QBAnalytics::SSOSettingsRestoredForProductUnitResultStatus(std::uint32_t pid, std::uint32_t unit,
                                                                std::uint64_t result, int index) {
  ssoDeviceEvent("sso_restore_settings", pid, unit, std::nullopt, optionalValue(nameAt(kRestoreOutcomes, index)),
                 plist::Dictionary{{"result_code", result}});
}
void QBAnalytics::SSORetryRestorationForProductUnit(std::uint32_t pid, std::uint32_t unit) {
  ssoDeviceEvent("sso_retry_restoration", pid, unit);
}
void QBAnalytics::SSOUIDismissed(int index) { ssoIndexed("sso_dismiss_page", nameAt(kDismissedPages, index)); }
void QBAnalytics::SSOUIDismissedForProductUnitOrigination(std::uint32_t pid, std::uint32_t unit, int index) {
  ssoDeviceEvent(nameAt(kDismissedDevicePages, index), pid, unit);
}
void QBAnalytics::SSOOnboaringExited(int index) {
  ssoIndexed("sso_onboarding_landing_page", nameAt(kLandingPageExits, index));
}

// The account pages' buttons, each a button click with its fixed name.
void QBAnalytics::SSOResetPasswordButtonClicked() { buttonClickedWithName("sso_reset_password"); }
void QBAnalytics::SSOLogoutButtonClicked() { buttonClickedWithName("sso_user_logout"); }
void QBAnalytics::SSOSignupLinkButtonClicked() { buttonClickedWithName("sso_signup_via_login"); }
void QBAnalytics::SSOProfileButtonClicked() { buttonClickedWithName("sso_profile_click"); }
void QBAnalytics::SSOLoginLearnMoreButtonClicked() { buttonClickedWithName("sso_learn_more_login"); }
void QBAnalytics::SSOSignUpLearnMoreButtonClicked() { buttonClickedWithName("sso_learn_more_signup"); }
void QBAnalytics::SSOPrivacyPolicyLoginButtonClicked() { buttonClickedWithName("sso_privacy_policy_login"); }
void QBAnalytics::SSOPrivacyPolicySignupButtonClicked() { buttonClickedWithName("sso_privacy_policy_signup"); }

// ---- sheets and buttons ----

void QBAnalytics::modalEvent(const std::string& name, const char* status) {
  record({.category = "ui", .name = "modal", .data = name, .status = status, .notEmpty = {name}});
}

void QBAnalytics::modalOpenedWithName(const std::string& name) { modalEvent(name, "open"); }
void QBAnalytics::modalClosedWithName(const std::string& name) { modalEvent(name, "close"); }

void QBAnalytics::buttonClickedWithName(const std::string& name) {
  record({.category = "ui", .name = "button_click", .data = name, .notEmpty = {name}});
}

void QBAnalytics::buttonClickedWithNameProductExtended(const std::string& name, std::uint32_t pid,
                                                       std::uint32_t ext) {
  record({.category = "ui",
          .name = "button_click",
          .data = name,
          .status = pidText(pid),
          .extra = extendedOnly(ext),
          .notEmpty = {name}});
}

void QBAnalytics::buttonClickedWithNameProductUnit(const std::string& name, std::uint32_t pid, std::uint32_t unit) {
  record({.category = "ui", .name = "button_click", .data = name, .data2 = udid(pid, unit), .status = pidText(pid)});
}

void QBAnalytics::restoreDefaultsButtonClicked() { buttonClickedWithName("restore_defaults"); }
void QBAnalytics::restoreDefaultsContinueButtonClicked() { buttonClickedWithName("restore_defaults_continue"); }
void QBAnalytics::restoreDefaultsCancelButtonClicked() { buttonClickedWithName("restore_defaults_cancel"); }
void QBAnalytics::moreButtonClicked() { buttonClickedWithName("more"); }
void QBAnalytics::pivexLearnMoreButtonClicked() { buttonClickedWithName("pivex_learn_more"); }
void QBAnalytics::gesturesLearnMoreButtonClicked() { buttonClickedWithName("gestures_learn_more"); }
void QBAnalytics::privacyPolicyLinkClicked() { buttonClickedWithName("privacy_policy"); }
void QBAnalytics::addDevicesButtonClicked() { buttonClickedWithName("add_devices"); }
void QBAnalytics::addBluetoothDeviceButtonClicked() { buttonClickedWithName("add_bluetooth_device"); }
void QBAnalytics::addTavrinDeviceButtonClicked() { buttonClickedWithName("add_tavrin_device"); }
void QBAnalytics::addKestrinDeviceButtonClicked() { buttonClickedWithName("add_kestrin_device"); }
void QBAnalytics::checkForUpdatesButtonClicked() { buttonClickedWithName("check_for_updates"); }
void QBAnalytics::removeTravexHostButtonClicked() { buttonClickedWithName("remove_travex_host"); }
void QBAnalytics::removeTravexHostContinueButtonClicked() { buttonClickedWithName("remove_travex_host_continue"); }
void QBAnalytics::removeTravexHostCancelButtonClicked() { buttonClickedWithName("remove_travex_host_cancel"); }
void QBAnalytics::addApplicationProfileButtonClicked() { buttonClickedWithName("add_application_profile"); }
void QBAnalytics::addDevicesModalOpened() { modalOpenedWithName("add_devices"); }
void QBAnalytics::addDevicesModalClosed() { modalClosedWithName("add_devices"); }
void QBAnalytics::removeTravexHostModalOpened() { modalOpenedWithName("remove_travex_host"); }
void QBAnalytics::removeTravexHostModalClosed() { modalClosedWithName("remove_travex_host"); }

// ---- onboarding ----

void QBAnalytics::onboardingStep(const char* step, std::uint32_t pid, std::uint32_t ext,
                                 const std::optional<std::string>& feature) {
  record({.category = step,
          .name = pidText(pid),
          .data = optionalValue(feature),
          .extra = extendedOnly(ext),
          .notEmpty = feature ? std::vector<std::string_view>{*feature} : std::vector<std::string_view>{}});
}

void QBAnalytics::onboardingOpenedForProductExtended(std::uint32_t pid, std::uint32_t ext) {
  onboardingStep("onboarding_opened", pid, ext, std::nullopt);
}
void QBAnalytics::onboardingClosedForProductExtended(std::uint32_t pid, std::uint32_t ext) {
  onboardingStep("onboarding_closed", pid, ext, std::nullopt);
}
void QBAnalytics::onboardingCompletedForProductExtended(std::uint32_t pid, std::uint32_t ext) {
  onboardingStep("onboarding_completed", pid, ext, std::nullopt);
}
void QBAnalytics::onboardingOpenedForFeatureOfProductExtended(const std::string& feature, std::uint32_t pid,
                                                              std::uint32_t ext) {
  onboardingStep("onboarding_opened", pid, ext, feature);
}
void QBAnalytics::onboardingClosedForFeatureOfProductExtended(const std::string& feature, std::uint32_t pid,
                                                              std::uint32_t ext) {
  onboardingStep("onboarding_closed", pid, ext, feature);
}
void QBAnalytics::onboardingCompletedForFeatureOfProductExtended(const std::string& feature, std::uint32_t pid,
                                                                 std::uint32_t ext) {
  onboardingStep("onboarding_completed", pid, ext, feature);
}

void QBAnalytics::onboardingOpenedForFeature(const std::optional<std::string>& feature) {
  // No length test here: an empty feature is sent as it is.
  record({.category = "onboarding_opened", .data = optionalValue(feature)});
}
void QBAnalytics::onboardingClosedForFeature(const std::string& feature) {
  record({.category = "onboarding_closed", .data = feature, .notEmpty = {feature}});
}
void QBAnalytics::onboardingCompletedForFeature(const std::string& feature) {
  record({.category = "onboarding_completed", .data = feature, .notEmpty = {feature}});
}

void QBAnalytics::onboardingStepDictionary(const std::optional<std::string>& name, std::uint32_t pid,
                                           std::uint32_t unit, const plist::Dictionary& step,
                                           std::optional<plist::Value> extra) {
  const std::optional<std::string> data = stepText(step, "dataKey");
  const std::optional<std::string> status = stepText(step, "statusKey");
  if (!data || !status) return;
  record({.category = "ui",
          .name = optionalValue(name),
          .data = *data,
          .data2 = udid(pid, unit),
          .status = *status,
          .extra = std::move(extra)});
}

void QBAnalytics::pembritOnboardingSkipAtScreenForDeviceUnitDictionary(std::uint32_t pid, std::uint32_t unit,
                                                                       const plist::Dictionary& step) {
  onboardingStepDictionary("pembrit_onboarding_skip_at_screen", pid, unit, step);
}

void QBAnalytics::pembritOnboardingAppReviewForDeviceUnitDictionary(std::uint32_t pid, std::uint32_t unit,
                                                                    const plist::Dictionary& step) {
  onboardingStepDictionary("pembrit_onboarding_app_review", pid, unit, step);
}

void QBAnalytics::onboardingDismissForDeviceUnitIdDictionary(std::uint32_t pid, std::uint32_t unit,
                                                             const plist::Dictionary& step) {
  // Without a device name the event goes without Name.
  std::optional<std::string> name;
  if (const plist::Value* device = step.get("deviceName"); device && device->isString())
    name = *device->asString() + "_onboarding_dismiss";
  onboardingStepDictionary(name, pid, unit, step);
}

void QBAnalytics::pointAndScrollSettingsToggleForDeviceUnitIdDictionary(std::uint32_t pid, std::uint32_t unit,
                                                                        const plist::Dictionary& step) {
  plist::Dictionary extra;
  if (const std::optional<std::string> executable = executableName(profileContext()))
    extra.set("profileName", *executable);
  onboardingStepDictionary("point_scroll_settings_toggle", pid, unit, step, std::move(extra));
}

void QBAnalytics::onboardingFeatureTourForDeviceUnitId(std::uint32_t pid, std::uint32_t unit) {
  record({.category = "ui", .name = "onboarding_feature_tour", .data2 = udid(pid, unit)});
}

void QBAnalytics::applySettingsToAllProfilesForDeviceUnitIdStatusDictionary(
    std::uint32_t pid, std::uint32_t unit, const std::optional<plist::Value>& status,
    const std::optional<plist::Dictionary>& dictionary) {
  record({.category = "ui",
          .name = "apply_settings_to_all_profiles",
          .data2 = udid(pid, unit),
          .status = status && !status->isNull() ? status : std::nullopt,
          .extra = optionalValue(dictionary)});
}

// ---- links and tabs ----

void QBAnalytics::linkOpened(const std::optional<std::string>& url, std::optional<plist::Value> status,
                             std::optional<plist::Value> extra) {
  if (!url) return;
  // Only the link without its query or parameters is recorded, the fragment apart.
  record({.category = "external_web_link_opened",
          .name = stripped(*url),
          .data = fragmentOf(*url),
          .status = std::move(status),
          .extra = std::move(extra)});
}

void QBAnalytics::externalLinkOpened(const std::optional<std::string>& url) {
  linkOpened(url, std::nullopt, std::nullopt);
}

void QBAnalytics::externalLinkOpenedForProductExtended(const std::optional<std::string>& url, std::uint32_t pid,
                                                       std::uint32_t ext) {
  linkOpened(url, pidText(pid), extendedOnly(ext));
}

void QBAnalytics::tabChangedForProductExtended(std::uint64_t tab, std::uint32_t pid, std::uint32_t ext) {
  record({.category = "ui",
          .name = "tab_change",
          .data = tab,
          .status = pidText(pid),
          .extra = extendedOnly(ext)});
}

}  // namespace corv
