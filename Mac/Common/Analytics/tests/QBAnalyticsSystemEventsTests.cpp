// Plug-in, notice and system events: the exact dictionary of each method and its guards.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"

namespace corv::testing {
namespace {

using QBAnalyticsSystemEvents = QBAnalyticsRig;

// Every row runs against the same analytics object, so the loop at the end has to empty the
// recorded events between rows. Rows with an expected dictionary demand exactly one event; the
// others demand none.
TEST_F(QBAnalyticsSystemEvents, EachMethodGivesItsDictionary) {
  // The publisher is passed to the methods as plain text but reported wrapped in a dictionary
  // under "extra". The tutorial row can't use this value: its call takes no publisher and the
  // method supplies a fixed one.
  const plist::Value publisher = plist::Dictionary{{"publisher", "Made-up Soft"}};
  // One row of the table: a label for failure messages, the call to make and the dictionary it
  // must produce.
  struct Case {
    const char* what;
    std::function<void(QBAnalytics&)> call;
    std::optional<plist::Dictionary> expected;  // none: nothing is sent
  };
  // Guards differ between similar methods. An empty feature is still sent as evdata "" when
  // onboarding opens, but suppresses the event when it completes. An ext_id of 0 is a valid value
  // and is kept. Privilege code 2 gives "administrator" and 1 "standard_user", while for 0 the
  // event is sent without evstatus.
  const std::vector<Case> cases = {
      {"unsigned plug-in of the maker",
       [](QBAnalytics& a) {
         // The three flags at the end select evstatus and evgroup: true, true, false gives
         // "unsigned" and "corvane".
         a.pluginInstalledForDeviceUnitIdAppPublisherCorvNakedDeveloper(0x2A, 0, "Editor", "Made-up Soft", true, true,
                                                                        false);
       },
       plist::Dictionary{{"evcat", "plugin"}, {"evname", "plugin_installed"}, {"evdata", "Editor"},
                         {"evdata2", "0002a,0"}, {"evstatus", "unsigned"}, {"evgroup", "corvane"}, {"extra", publisher}}},
      {"signed plug-in of another publisher",
       [](QBAnalytics& a) {
         // With all three flags false the plug-in counts as "signed" and "non_corvane". A failed
         // installation has the same layout as a successful one and differs in evname.
         a.pluginInstallFailedForDeviceUnitIdAppPublisherCorvNakedDeveloper(0x2A, 0, "Editor", "Made-up Soft", false,
                                                                            false, false);
       },
       plist::Dictionary{{"evcat", "plugin"}, {"evname", "plugin_install_failure"}, {"evdata", "Editor"},
                         {"evdata2", "0002a,0"}, {"evstatus", "signed"}, {"evgroup", "non_corvane"},
                         {"extra", publisher}}},
      {"developer-signed plug-in",
       [](QBAnalytics& a) {
         // Compared with the row above, only the last flag is set; it turns "signed" into
         // "signed_developer" and leaves the group alone.
         a.pluginInstalledForDeviceUnitIdAppPublisherCorvNakedDeveloper(0x2A, 0, "Editor", "Made-up Soft", false, false,
                                                                        true);
       },
       plist::Dictionary{{"evcat", "plugin"}, {"evname", "plugin_installed"}, {"evdata", "Editor"},
                         {"evdata2", "0002a,0"}, {"evstatus", "signed_developer"}, {"evgroup", "non_corvane"},
                         {"extra", publisher}}},
      {"install without a publisher",
       [](QBAnalytics& a) {
         // An empty publisher suppresses the event even though the application is named, so no
         // event with an empty publisher goes out.
         a.pluginInstalledForDeviceUnitIdAppPublisherCorvNakedDeveloper(0x2A, 0, "Editor", "", true, false, false);
       },
       std::nullopt},
      {"already installed", [](QBAnalytics& a) { a.vantorPluginAlreadyInstalledPublisher("Editor", "Made-up Soft"); },
       plist::Dictionary{{"evcat", "plugin"}, {"evname", "existing"}, {"evdata", "Editor"}, {"extra", publisher}}},
      {"found at the first scan",
       [](QBAnalytics& a) { a.vantorApplicationFoundPublisherInit("Editor", "Made-up Soft", true); },
       plist::Dictionary{{"evcat", "plugin"}, {"evname", "init_application_found"}, {"evdata", "Editor"},
                         {"extra", publisher}}},
      {"not found later",
       [](QBAnalytics& a) { a.vantorApplicationNotFoundPublisherInit("Editor", "Made-up Soft", false); },
       plist::Dictionary{{"evcat", "plugin"}, {"evname", "application_not_found"}, {"evdata", "Editor"},
                         {"extra", publisher}}},
      {"not found without an application",
       [](QBAnalytics& a) { a.vantorApplicationNotFoundPublisherInit("", "Made-up Soft", false); }, std::nullopt},
      {"tutorial", [](QBAnalytics& a) { a.vantorPluginOnboardingOpened("Editor"); },
       plist::Dictionary{{"evcat", "plugin"}, {"evname", "plugin_tutorial_opened"}, {"evdata", "Editor"},
                         {"extra", plist::Dictionary{{"publisher", "Corvane Inc."}}}}},
      {"device onboarding opened", [](QBAnalytics& a) { a.onboardingOpenedForProductExtended(0x2A, 1); },
       plist::Dictionary{{"evcat", "onboarding_opened"}, {"evname", "2a"}, {"extra", plist::Dictionary{{"ext_id", 1}}}}},
      {"device onboarding closed", [](QBAnalytics& a) { a.onboardingClosedForProductExtended(0x2A, 0); },
       plist::Dictionary{{"evcat", "onboarding_closed"}, {"evname", "2a"}, {"extra", plist::Dictionary{{"ext_id", 0}}}}},
      {"device onboarding completed", [](QBAnalytics& a) { a.onboardingCompletedForProductExtended(0x2A, 0); },
       plist::Dictionary{{"evcat", "onboarding_completed"}, {"evname", "2a"},
                         {"extra", plist::Dictionary{{"ext_id", 0}}}}},
      {"feature onboarding of a product completed",
       [](QBAnalytics& a) { a.onboardingCompletedForFeatureOfProductExtended("travex", 0x2A, 0); },
       plist::Dictionary{{"evcat", "onboarding_completed"}, {"evname", "2a"}, {"evdata", "travex"},
                         {"extra", plist::Dictionary{{"ext_id", 0}}}}},
      {"feature onboarding of a product without a feature",
       [](QBAnalytics& a) { a.onboardingClosedForFeatureOfProductExtended("", 0x2A, 0); }, std::nullopt},
      {"feature onboarding opened with an empty feature", [](QBAnalytics& a) { a.onboardingOpenedForFeature(""); },
       plist::Dictionary{{"evcat", "onboarding_opened"}, {"evdata", ""}}},
      {"feature onboarding closed", [](QBAnalytics& a) { a.onboardingClosedForFeature("sso"); },
       plist::Dictionary{{"evcat", "onboarding_closed"}, {"evdata", "sso"}}},
      {"feature onboarding completed without a feature", [](QBAnalytics& a) { a.onboardingCompletedForFeature(""); },
       std::nullopt},
      {"FileVault notice shown",
       [](QBAnalytics& a) { a.fileVaultNotificationDisplayedUrlForProductUnitId("Show", std::nullopt, 0x2A, 0); },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "filevault_notification"}, {"evdata", "Show"},
                         {"evdata2", "0002a,0"}}},
      {"FileVault link opened",
       [](QBAnalytics& a) {
         // Query and fragment are cut from the reported address: "?lang=en#top" is gone from the
         // expected url. The notice without an address has no extra at all.
         a.fileVaultNotificationDisplayedUrlForProductUnitId("OpenUrl", "https://support.example.com/a?lang=en#top",
                                                             0x2A, 0);
       },
       plist::Dictionary{{"evcat", "ui"}, {"evname", "filevault_notification"}, {"evdata", "OpenUrl"},
                         {"evdata2", "0002a,0"},
                         {"extra", plist::Dictionary{{"url", "https://support.example.com/a"}}}}},
      {"administrator", [](QBAnalytics& a) { a.gatherUserPrivilegesSilentInstall(2, true); },
       plist::Dictionary{{"evcat", "system"}, {"evname", "user_privileges"}, {"evdata", "silent"},
                         {"evstatus", "administrator"}}},
      {"standard user", [](QBAnalytics& a) { a.gatherUserPrivilegesSilentInstall(1, false); },
       plist::Dictionary{{"evcat", "system"}, {"evname", "user_privileges"}, {"evdata", "normal"},
                         {"evstatus", "standard_user"}}},
      {"unknown privilege code", [](QBAnalytics& a) { a.gatherUserPrivilegesSilentInstall(0, false); },
       plist::Dictionary{{"evcat", "system"}, {"evname", "user_privileges"}, {"evdata", "normal"}}},
  };
  for (const Case& c : cases) {
    // Adds the row's label to any failure below, as the assertions are shared by all rows and
    // their position alone wouldn't identify one.
    SCOPED_TRACE(c.what);
    c.call(*analytics);
    if (!c.expected) {
      EXPECT_TRUE(analytics->events.empty());
    } else {
      // Has to be an ASSERT: the next line reads events[0], which doesn't exist if nothing was
      // sent. A failure here ends the whole test, so later rows don't run.
      ASSERT_EQ(analytics->events.size(), 1u);
      EXPECT_EQ(analytics->events[0], *c.expected) << plist::Value(analytics->events[0]).describe();
    }
    // Without this the next row would still find this row's event, failing both the check for one
    // event and the check for none.
    analytics->events.clear();
  }
}

}  // namespace
}  // namespace corv::testing
