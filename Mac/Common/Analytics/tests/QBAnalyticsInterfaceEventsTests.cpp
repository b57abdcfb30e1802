// Interface events of the settings window: account and backup pages, sheets, buttons,
// onboarding steps, links and tabs.

#include <gtest/gtest.h>

#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"

namespace corv::testing {
namespace {

using QBAnalyticsInterfaceEvents = QBAnalyticsRig;

const plist::Dictionary kExt3{{"ext_id", 3u}};

TEST_F(QBAnalyticsInterfaceEvents, AccountAndBackupRows) {
  expectCases(*this, *analytics, {
      {"sign-up mode", [](QBAnalytics& a) { a.userAttemptedSSOSignup(2); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "sso_signup_mode"}, {"evdata", "google"}}},
      {"sign-up mode outside the list", [](QBAnalytics& a) { a.userAttemptedSSOSignup(3); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "sso_signup_mode"}}},
      {"sign-in mode, web", [](QBAnalytics& a) { a.userAttemptedSSOLogin(3); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "sso_login_mode"}, {"evdata", "web sso"}}},
      {"sign-in result 0", [](QBAnalytics& a) { a.SSOLoginResult(0); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "sso_login_result"}, {"evdata", ""}, {"evstatus", ""}}},
      {"sign-in result with error", [](QBAnalytics& a) { a.SSOLoginResultUIError(401, 1); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "sso_login_result"}, {"evdata", 401u}, {"evstatus", "INVALID_CREDENTIALS"}}},
      {"sign-up check failed", [](QBAnalytics& a) { a.SSOSignupPrerequiteFailureWithUIError(6); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "sso_signup_result"}, {"evdata", ""}, {"evstatus", "INVALID_EMAIL"}}},
      {"error code without a text", [](QBAnalytics& a) { a.SSOSignupResultUIError(500, 10); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "sso_signup_result"}, {"evdata", 500u}, {"evstatus", ""}}},
      {"negative error code", [](QBAnalytics& a) { a.SSOSignupResultUIError(500, -1); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "sso_signup_result"}, {"evdata", 500u}, {"evstatus", ""}}},
      {"sign-in origin", [](QBAnalytics& a) { a.SSOLoginOrigination(3); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "sso_login_page_entry"}, {"evdata", "onboarding"}}},
      {"verification", [](QBAnalytics& a) { a.SSOVerification(1); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "sso_resend_verification_email"}, {"evdata", "backup_page"}}},
      {"backups opened", [](QBAnalytics& a) { a.SSOBackupsOpenedForProductUnit(0x2A, 0); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "sso_more_settings_backup"}, {"evdata2", "0002a,0"}}},
      {"automatic backups: Status only", [](QBAnalytics& a) { a.SSOAutobackupEnabled(false); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "sso_automatic_backup_settings"}, {"evstatus", "disable"}}},
      {"keep settings", [](QBAnalytics& a) { a.SSOKeepSettingsForProductUnitOrigination(0x2A, 0, 1); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "sso_keep_current_settings"}, {"evdata", "restore_error_page"},
                         {"evdata2", "0002a,0"}}},
      {"restored", [](QBAnalytics& a) { a.SSOSettingsRestoredForProductUnitResultStatus(0x2A, 0, 3, 1); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "sso_restore_settings"}, {"evdata2", "0002a,0"},
                         {"evstatus", "partial_success"}, {"extra", plist::Dictionary{{"result_code", 3u}}}}},
      {"page dismissed", [](QBAnalytics& a) { a.SSOUIDismissed(6); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "sso_dismiss_page"}, {"evdata", "reset_password"}}},
      {"device page dismissed: the page is the Name", [](QBAnalytics& a) { a.SSOUIDismissedForProductUnitOrigination(0x2A, 0, 3); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "login"}, {"evdata2", "0002a,0"}}},
      {"device page outside the list", [](QBAnalytics& a) { a.SSOUIDismissedForProductUnitOrigination(0x2A, 0, 7); },
       plist::Dictionary{{"evcat", "ui"}, {"evdata2", "0002a,0"}}},
      {"landing page closed", [](QBAnalytics& a) { a.SSOOnboaringExited(1); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "sso_onboarding_landing_page"}, {"evdata", "close"}}},
      {"log-out button", [](QBAnalytics& a) { a.SSOLogoutButtonClicked(); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "button_click"}, {"evdata", "sso_user_logout"}}},
  });
}

TEST_F(QBAnalyticsInterfaceEvents, SheetButtonAndOnboardingRows) {
  expectCases(*this, *analytics, {
      {"modal opened", [](QBAnalytics& a) { a.modalOpenedWithName("pairing"); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "modal"}, {"evstatus", "open"}, {"evdata", "pairing"}}},
      {"modal without a name", [](QBAnalytics& a) { a.modalClosedWithName(""); }, std::nullopt},
      {"add-devices sheet closed", [](QBAnalytics& a) { a.addDevicesModalClosed(); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "modal"}, {"evstatus", "close"}, {"evdata", "add_devices"}}},
      {"button without a name", [](QBAnalytics& a) { a.buttonClickedWithName(""); }, std::nullopt},
      {"button of a product", [](QBAnalytics& a) { a.buttonClickedWithNameProductExtended("more", 0x2A, 3); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "button_click"}, {"evdata", "more"}, {"evstatus", "2a"}, {"extra", kExt3}}},
      {"button of a unit", [](QBAnalytics& a) { a.buttonClickedWithNameProductUnit("more", 0x2A, 0); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "button_click"}, {"evdata", "more"}, {"evdata2", "0002a,0"}, {"evstatus", "2a"}}},
      {"restore-defaults button", [](QBAnalytics& a) { a.restoreDefaultsCancelButtonClicked(); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "button_click"}, {"evdata", "restore_defaults_cancel"}}},
      {"onboarding opened: the step in Category", [](QBAnalytics& a) { a.onboardingOpenedForProductExtended(0x2A, 3); },
       plist::Dictionary{{"evcat", "onboarding_opened"}, {"evname", "2a"}, {"extra", kExt3}}},
      {"feature onboarding completed", [](QBAnalytics& a) { a.onboardingCompletedForFeatureOfProductExtended("gestures", 0x2A, 3); },
       plist::Dictionary{{"evcat", "onboarding_completed"}, {"evname", "2a"}, {"evdata", "gestures"}, {"extra", kExt3}}},
      {"feature onboarding without feature", [](QBAnalytics& a) { a.onboardingClosedForFeatureOfProductExtended("", 0x2A, 3); },
       std::nullopt},
      {"feature only: no Name", [](QBAnalytics& a) { a.onboardingClosedForFeature("gestures"); },
       plist::Dictionary{{"evcat", "onboarding_closed"}, {"evdata", "gestures"}}},
      {"feature only, empty closed", [](QBAnalytics& a) { a.onboardingCompletedForFeature(""); }, std::nullopt},
      {"feature only, empty opened is sent", [](QBAnalytics& a) { a.onboardingOpenedForFeature(std::string()); },
       plist::Dictionary{{"evcat", "onboarding_opened"}, {"evdata", ""}}},
      {"feature only, missing opened", [](QBAnalytics& a) { a.onboardingOpenedForFeature(std::nullopt); },
       plist::Dictionary{{"evcat", "onboarding_opened"}}},
      {"feature tour", [](QBAnalytics& a) { a.onboardingFeatureTourForDeviceUnitId(0x2A, 0); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "onboarding_feature_tour"}, {"evdata2", "0002a,0"}}},
      {"apply to all profiles", [](QBAnalytics& a) {
         a.applySettingsToAllProfilesForDeviceUnitIdStatusDictionary(0x2A, 0, plist::Value(true), plist::Dictionary{{"tab", 1}});
       },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "apply_settings_to_all_profiles"}, {"evdata2", "0002a,0"},
                         {"evstatus", true}, {"extra", plist::Dictionary{{"tab", 1}}}}},
      {"tab", [](QBAnalytics& a) { a.tabChangedForProductExtended(2, 0x2A, 3); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "tab_change"}, {"evdata", 2u}, {"evstatus", "2a"}, {"extra", kExt3}}},
  });
}

TEST_F(QBAnalyticsInterfaceEvents, StepDictionariesNeedBothTexts) {
  const plist::Dictionary step{{"dataKey", "screen_2"}, {"statusKey", "skip"}, {"deviceName", "Corv Mouse"}};
  expectCases(*this, *analytics, {
      {"skip at screen", [&](QBAnalytics& a) { a.pembritOnboardingSkipAtScreenForDeviceUnitDictionary(0x2A, 0, step); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "pembrit_onboarding_skip_at_screen"}, {"evdata", "screen_2"},
                         {"evdata2", "0002a,0"}, {"evstatus", "skip"}}},
      {"dismissed: the device's name", [&](QBAnalytics& a) { a.onboardingDismissForDeviceUnitIdDictionary(0x2A, 0, step); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "Corv Mouse_onboarding_dismiss"}, {"evdata", "screen_2"},
                         {"evdata2", "0002a,0"}, {"evstatus", "skip"}}},
      {"dismissed without a device name", [](QBAnalytics& a) {
         a.onboardingDismissForDeviceUnitIdDictionary(0x2A, 0, plist::Dictionary{{"dataKey", "s"}, {"statusKey", "t"}});
       },
       plist::Dictionary{{"evcat", "ui"}, {"evdata", "s"}, {"evdata2", "0002a,0"}, {"evstatus", "t"}}},
      {"point and scroll without an executable", [&](QBAnalytics& a) { a.pointAndScrollSettingsToggleForDeviceUnitIdDictionary(0x2A, 0, step); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "point_scroll_settings_toggle"}, {"evdata", "screen_2"},
                         {"evdata2", "0002a,0"}, {"evstatus", "skip"}, {"extra", plist::Dictionary{}}}},
      {"empty status", [](QBAnalytics& a) {
         a.pembritOnboardingAppReviewForDeviceUnitDictionary(0x2A, 0, plist::Dictionary{{"dataKey", "s"}, {"statusKey", ""}});
       },
       std::nullopt},
      {"status not a text", [](QBAnalytics& a) {
         a.pembritOnboardingAppReviewForDeviceUnitDictionary(0x2A, 0, plist::Dictionary{{"dataKey", "s"}, {"statusKey", 1}});
       },
       std::nullopt},
  });
  useExecutable("Photo Editor");
  analytics->pointAndScrollSettingsToggleForDeviceUnitIdDictionary(0x2A, 0, step);
  EXPECT_EQ(onlyEvent().get("extra")->asDict()->getString("profileName"), "Photo Editor");
}

TEST_F(QBAnalyticsInterfaceEvents, LinksLoseTheirQueryAndKeepTheFragmentApart) {
  expectCases(*this, *analytics, {
      {"query and fragment", [](QBAnalytics& a) { a.externalLinkOpened(std::string("https://support.example.com/a?token=x#setup")); },
       plist::Dictionary{{"evcat", "external_web_link_opened"}, {"evname", "https://support.example.com/a"}, {"evdata", "setup"}}},
      {"parameters", [](QBAnalytics& a) { a.externalLinkOpened(std::string("https://example.com/a;jsessionid=1")); },
       plist::Dictionary{{"evcat", "external_web_link_opened"}, {"evname", "https://example.com/a"}, {"evdata", ""}}},
      {"of a product", [](QBAnalytics& a) { a.externalLinkOpenedForProductExtended(std::string("https://example.com/b"), 0x2A, 3); },
       plist::Dictionary{{"evcat", "external_web_link_opened"}, {"evname", "https://example.com/b"}, {"evdata", ""},
                         {"evstatus", "2a"}, {"extra", kExt3}}},
      {"no link", [](QBAnalytics& a) { a.externalLinkOpened(std::nullopt); }, std::nullopt},
  });
}

}  // namespace
}  // namespace corv::testing
