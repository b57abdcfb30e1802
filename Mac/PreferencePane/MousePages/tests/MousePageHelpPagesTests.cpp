// The mouse pages' help: every local gestures page the UI properties name is among the
// window's resources in English; the flagship family's wheel-mode link opens the 0x6B019
// model's getting-started page, the 0x6B023 and 0x2B028 models' support page (each with its
// Japanese twin in JP) or, for the other members, the window's English wheel-mode page.

#include "Mac/PreferencePane/MousePages/PivexSupportPage.h"
#include "Mac/PreferencePane/MousePages/tests/MousePageOnFakeAgent.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Platform/desktop/Launcher.h"

namespace prefpane::mousepages::testing {
namespace {

// Checks the help pages from both ends: that the local ones named in the catalogue exist in the
// build's resources, and that clicking a page's link opens the right target. The second part runs
// a real page over the fake agent, with the region and the address settings varied row by row. A
// recording launcher stands in for the desktop's, so the target is read from the recorded launch
// and nothing is really opened.
TEST(MousePageHelpPages, EveryLocalGesturesPageIsAmongTheResourcesInEnglish) {
  prefpane::testing::BuildWindowTexts resources;
  std::set<std::string> pages;
  // Only filled rows name a page, and a name that starts with the web setting prefix stands for an
  // address, so it is left out.
  for (const ResolvedMousePage& page : MousePageCatalogue::shared().pages())
    if (page.ui.kind == PageUIProperties::Filled && page.ui.learnMoreAboutGestures.rfind(kWebAddressSettingPrefix, 0) != 0)
      pages.insert(page.ui.learnMoreAboutGestures);
  // The set merges pages shared by several models. A new local page has to be added here.
  EXPECT_EQ(pages, (std::set<std::string>{"local-6b012-help-gestures", "local-generic-help-gestures"}));
  for (const std::string& name : pages)
    EXPECT_FALSE(resources.resources().bundle().pathForResource(name + "-en", "html").empty()) << name;
}

class MousePageHelpOnFakeAgent : public MousePageOnFakeAgent {
 protected:
  // Runs once the resources member is built and before SetUp, so the pointer is in place when a
  // page is opened.
  MousePageHelpOnFakeAgent() { windowResources = &resources.resources(); }
  prefpane::testing::BuildWindowTexts resources;
};

TEST_F(MousePageHelpOnFakeAgent, TheFlagshipFamilysWheelModeLinkOpensItsModelsPage) {
  const std::string localPage =
      (std::filesystem::path(CORV_PREFPANE_RESOURCES_DIR) / "local-pivex-help-en.html").string();
  // Without its address setting the 0x6B019 page opens nothing; it does not fall back to the local
  // page. The local page in turn needs a region, so the C locale opens nothing.
  struct Case {
    std::uint32_t pid;
    QLocale locale;
    bool setsAddresses;
    std::string opened;  // empty: nothing
  } const cases[] = {
      {0x6B012, QLocale(QLocale::English, QLocale::UnitedStates), false, localPage},
      {0x6B017, QLocale(QLocale::English, QLocale::UnitedKingdom), false, localPage},
      {0x6B012, QLocale::c(), false, ""},  // no region
      {0x6B019, QLocale(QLocale::English, QLocale::UnitedStates), false, ""},
      {0x6B019, QLocale(QLocale::English, QLocale::UnitedStates), true, "https://help.corvane.example/6b019#wheel"},
      {0x6B019, QLocale(QLocale::Japanese, QLocale::Japan), true, "https://help.corvane-jp.example/6b019#wheel"},
      {0x6B023, QLocale(QLocale::English, QLocale::Germany), true, "https://www.corvane.example/support/6b023"},
      {0x2B028, QLocale(QLocale::Japanese, QLocale::Japan), true, "https://www.corvane-jp.example/support/6b023"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.pid << " " << c.locale.name().toStdString());
    // GoogleTest has already run SetUp once, so each row first takes that down, which keeps the
    // calls paired up to the final TearDown.
    TearDown();
    SetUp();
    // The launcher under the opener the window is made with.
    desktop::RecordingLauncher* launcher = &recordedLinks.launcher;
    launcher->launches.clear();
    // All four addresses are set together, so a page that picks the wrong model or region opens a
    // wrong address and fails.
    if (c.setsAddresses) {
      hostDefaults.set(PivexSupportPage::kGettingStarted6B019Setting, plist::Value("https://help.corvane.example/6b019#wheel"));
      hostDefaults.set(PivexSupportPage::kGettingStarted6B019JapanSetting,
                       plist::Value("https://help.corvane-jp.example/6b019#wheel"));
      hostDefaults.set(PivexSupportPage::kFamilySupport6B023Setting, plist::Value("https://www.corvane.example/support/6b023"));
      hostDefaults.set(PivexSupportPage::kFamilySupport6B023JapanSetting,
                       plist::Value("https://www.corvane-jp.example/support/6b023"));
    }
    ASSERT_TRUE(open(c.pid, 3, {{"onBoardingHasRun", true}}));
    // Set after the page is open, so the region that counts is the one at the click. The default
    // is process-wide and is put back straight after.
    QLocale::setDefault(c.locale);
    auto* link = page->view()->findChild<CorvaneRoundedButtonView*>("learnMoreAboutPivex");
    ASSERT_NE(link, nullptr) << "the family's pages have the link";
    link->click();
    QLocale::setDefault(QLocale::c());
    if (c.opened.empty()) {
      EXPECT_TRUE(launcher->launches.empty());
      continue;
    }
    ASSERT_EQ(launcher->launches.size(), 1u);
    // The target is the last argument of the recorded launch; what comes before it is not checked.
    EXPECT_EQ(launcher->launches.front().back(), c.opened);
  }
}

}  // namespace
}  // namespace prefpane::mousepages::testing
