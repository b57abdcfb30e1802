// The keyboard with the dial over the fake agent: its page for the keyboard and the mouse
// it also reports itself as, the dial tab's controller told the page's settings, the right
// Fn key's hotspot with a linked-pair mouse and without the successor's list of
// cross-supported devices (read as absent when unreadable, too large or empty), its tour,
// and a restore that names the profile to the plug-ins.

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/KeyboardPages/CrossSupportedDevices.h"
#include "Mac/PreferencePane/KeyboardPages/DialKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/tests/CataloguePageOnFakeAgent.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/Onboarding/VantorOnboardingViewController.h"

namespace prefpane::testing {
namespace {

using keyboardpages::CrossSupportedDevices;
using keyboardpages::DialKeyboardPage;

// This id keys the agent's device entry, the page switch and the entries written into the
// cross-supported list, so the three must stay the same number.
constexpr std::uint32_t kDialKeyboard = 0x6B350;
constexpr std::uint32_t kLinkedMouse = 0x6B015;
// Has static storage, so it outlasts the fixtures that register it in SetUp. Without a page class
// for this id the window would have no page to give the linked mouse, and openWithLinkedMouse
// waits for the window to find that mouse.
FixedPageClass linkedMouseClass{{"TestMousePage", {kLinkedMouse}, {3}, 1, {}, {}}};

// Creates missing parent folders first, because an ofstream does not. The stream is a temporary
// that closes at the end of its statement, so the text is on disk before the caller reads it. A
// second call truncates the earlier text, and an empty text leaves a file of zero bytes.
void write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// The absent case has to run before the loop, as the loop creates the file and later cases only
// overwrite it.
TEST(CrossSupportedDeviceList, OnlyAReadableListWithEntriesCounts) {
  corv::testing::TempDir folder;
  const std::filesystem::path file = folder / "CrossSupportedDevices.json";
  EXPECT_FALSE(CrossSupportedDevices::presentAt(file)) << "absent";
  struct Case {
    std::string text;
    bool present;
  } cases[] = {{"{\"0x6B350\": 1}", true}, {"[{\"pid\": 1}]", true}, {"{}", false}, {"[]", false},
               {"not json", false},        {"\"text\"", false},     {"", false},   {"[1", false}};
  // What counts is a parsable object or array with at least one entry. A bare string parses as
  // JSON but is no container, "{}" and "[]" are containers without entries, and "[1" breaks off
  // before its bracket.
  for (const Case& c : cases) {
    write(file, c.text);
    EXPECT_EQ(CrossSupportedDevices::presentAt(file), c.present) << c.text;
  }
  // The limit's worth of spaces plus three characters makes the file three bytes too long. Spaces
  // are legal JSON whitespace and the array holds one entry, so nothing but the size can turn this
  // one down.
  write(file, "[" + std::string(CrossSupportedDevices::kMaxFileBytes, ' ') + "1]");
  EXPECT_FALSE(CrossSupportedDevices::presentAt(file)) << "over 1 MiB";
  EXPECT_FALSE(CrossSupportedDevices::presentAt(folder.path())) << "a folder";
}

// Points the user's data folder at a temporary one for each test, so a list installed on the
// machine cannot decide whether the right Fn key shows. The environment belongs to the whole
// process, which is why it is put back afterwards.
class DialPage : public CataloguePageOnFakeAgent {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied into a string because a later setenv may invalidate the pointer getenv returned. An
    // unset variable is kept apart from an empty one, since TearDown unsets the first and restores
    // the second.
    oldDataHome_ = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    pages.registerViewControllerForPid(linkedMouseClass, kLinkedMouse);
    // Runs last, so the data folder and the mouse's page class are in place before the base
    // fixture sets anything up.
    CataloguePageOnFakeAgent::SetUp();
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the base fixture is torn down while the variable still names the
    // temporary folder, and only then does the old value return.
    CataloguePageOnFakeAgent::TearDown();
    if (oldDataHome_) ::setenv("XDG_DATA_HOME", oldDataHome_->c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
  }
  std::filesystem::path crossSupportedFile() const { return dataHome / "CorvVelmora" / "CrossSupportedDevices.json"; }
  // The keyboard's page with a linked-pair mouse listed beside it.
  DialKeyboardPage* openWithLinkedMouse() {
    // Both devices are given to the agent before the window opens. The mouse is listed only after
    // some turns of the loop, and the right Fn key depends on it, so the keyboard's page is opened
    // once the mouse is found. Returns null when it does not appear in time; callers must check.
    addAgentDevice({kLinkedMouse, 3}, {});
    addAgentDevice({kDialKeyboard}, {{"onBoardingHasRun", true}});
    openWindowOverAgent();
    if (!turnUntil([&] { return window->findDeviceByPid(kLinkedMouse) != nullptr; })) return nullptr;
    return switchTo<DialKeyboardPage>(kDialKeyboard);
  }
  corv::testing::TempDir dataHome;
  // Not owned here, and null until a test opens its page.
  DialKeyboardPage* page = nullptr;

 private:
  std::optional<std::string> oldDataHome_;
};

TEST_F(DialPage, TheKeyboardAndTheMouseItReportsGetTheDialPage) {
  // The same id is opened with 3 as its second value, the one the linked mouse is listed with, and
  // must still give the dial page. The settings mark the tour as run, so no tour is queued over
  // the page.
  page = openOn<DialKeyboardPage>({kDialKeyboard, 3}, {{"onBoardingHasRun", true}, {"useFKeysAsStandard", true}});
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->fnHotSpotArray.size(), 17u);
  EXPECT_EQ(page->dictHotspotTagToControlID.at(4), 0xFF);
  EXPECT_EQ(page->dictHotspotTagToControlID.at(13), 0xE9);
  EXPECT_EQ(page->FnLeftHotspotOutlet, nullptr) << "the right Fn key only";
  ASSERT_NE(page->dial(), nullptr);
  EXPECT_EQ(page->hoplineRows.size(), 3u);
  page->clickOnButtonRow(DialKeyboardPage::kChannelTab);
  // The slide is animated. Two seconds of driven time let it finish, so that 532 is the picture's
  // resting place and not a point on the way.
  driver.settle(2000);
  EXPECT_TRUE(page->hoplineTabIsOpen());
  EXPECT_EQ(page->sideDeviceImage->x(), 532);
  EXPECT_TRUE(page->appSpecificSettingsButton()->isHidden());
}

TEST_F(DialPage, TheRightFnKeyShowsWithALinkedMouseUnlessTheSuccessorListsDevices) {
  page = openWithLinkedMouse();
  ASSERT_NE(page, nullptr);
  // Called by hand to make the page decide about the key again. The test repeats it after changing
  // the file, which shows that the list is read anew at each appearance and not remembered from
  // the first.
  page->viewWillSlideOnScreenFromController(nullptr);
  EXPECT_FALSE(page->FnRightHotspotOutlet->isHidden());

  write(crossSupportedFile(), "{\"devices\": [\"0x6B350\"]}");
  page->viewWillSlideOnScreenFromController(nullptr);
  EXPECT_TRUE(page->FnRightHotspotOutlet->isHidden());
  // Leaving the first tab hides its keys and returning shows them again, so the return is a second
  // place where the right Fn key could wrongly reappear.
  page->clickOnButtonRow(1);
  driver.settle(2000);
  page->clickOnButtonRow(0);
  driver.settle(2000);
  EXPECT_TRUE(page->FnRightHotspotOutlet->isHidden()) << "not when the first tab returns either";

  write(crossSupportedFile(), "{}");
  // The notice alone makes the page look at the file again, without another appearance, and its
  // content does not matter: an empty one is enough.
  page->newSoftwareInstallNotification(ipc::Notification{});
  EXPECT_FALSE(page->FnRightHotspotOutlet->isHidden()) << "an empty list counts as none";
}

TEST_F(DialPage, PopupsOpenRightOfTheFirstSevenKeysAndHalfAKeyLeftOfTheOthers) {
  page = openOn<DialKeyboardPage>({kDialKeyboard}, {{"onBoardingHasRun", true}});
  ASSERT_NE(page, nullptr);
  // The seventh key left of the middle, the eighth right of it, the tenth further right, the
  // eleventh at the page's left edge, where its popup has no room on the left: it opens on
  // the key's right instead of over it.
  struct Case {
    const char* outlet;
    QRect frame;
    bool right;
  } cases[] = {{"FnF7", {300, 90, 40, 30}, true},
               {"FnF8", {450, 90, 40, 30}, false},
               {"FnF10", {700, 90, 60, 30}, false},
               {"FnF11", {40, 90, 40, 30}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outlet);
    CorvaneBezierPathHotspotView* key = page->hotspotOutlet(c.outlet);
    ASSERT_NE(key, nullptr);
    key->setGeometry(c.frame);
    // Moves the page's clock on by a second, so that the clicks of successive cases lie well apart
    // in its time.
    clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(key, Qt::LeftButton, {}, QPoint(10, 10));
    driver.advanceBy(0);
    AssignmentPopupViewControllerProtocol* popup = page->assignmentPopupViewController();
    ASSERT_NE(popup, nullptr);
    const int width = popup->preferredViewSize().width();
    ASSERT_GT(width, 0);
    // Worked through: F7 gives 300 + 40 + 12 = 352. F8 gives 450 - 20 = 430 less the popup's
    // width, F10 gives 700 - 30 = 670 less the width. F11 would give 20 less the width, which is
    // off the page for any popup wider than 20, so it opens at 40 + 40 + 12 = 92.
    const int expected = c.right ? c.frame.x() + c.frame.width() + 12 : c.frame.x() - c.frame.width() / 2 - width;
    EXPECT_EQ(popup->view()->x(), expected);
    // In the view of the keys, over them and the picture, its top below the first tab's.
    QWidget* surface = key->parentWidget();
    ASSERT_EQ(popup->view()->parentWidget(), surface);
    // Qt keeps a widget's children in stacking order, so the last child is the one drawn on top.
    EXPECT_EQ(surface->children().last(), popup->view());
    QWidget* tab = page->tabViewOutlet->widget(0);
    // The tab and the view of the keys have different coordinates, so the tab's top goes through
    // global ones before the fixed distance is added.
    EXPECT_EQ(popup->view()->y(),
              surface->mapFromGlobal(tab->mapToGlobal(QPoint(0, 0))).y() + DialKeyboardPage::kAssignmentPopupTop);
    // The popup must be gone before the next key is clicked, or the next case could measure this
    // one's.
    page->requestPopupClose(2);
    driver.settle(300);
    ASSERT_EQ(page->assignmentPopupViewController(), nullptr);
  }
}

TEST_F(DialPage, TheTipSitsUnderItsKeyCentredAndInsideThePage) {
  page = openOn<DialKeyboardPage>({kDialKeyboard}, {{"onBoardingHasRun", true}});
  ASSERT_NE(page, nullptr);
  // 57 characters are the most a tip shows whole. From 58 on it keeps the first 57 and adds three
  // dots, so the second text is shown with 60 characters.
  const QString longest(57, QChar('a'));
  const QString tooLong(58, QChar('a'));
  CorvaneBezierPathHotspotView* key = page->hotspotOutlet("FnF5");
  ASSERT_NE(key, nullptr);
  const int pageWidth = key->parentWidget()->width();
  struct Case {
    int x;
    QString text;
    enum { Left, Centred, Shifted } place;
  } cases[] = {{10, "Mute", Case::Left}, {400, "Mute", Case::Centred}, {400, "Mission Control", Case::Centred},
               {pageWidth - 50, longest, Case::Shifted}, {pageWidth - 50, tooLong, Case::Shifted}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << " " << c.text.size());
    key->setGeometry(c.x, 100, 40, 30);
    page->populateHoverTipWithStringForHotSpot(c.text, key);
    const QString shown = c.text.size() >= 58 ? c.text.left(57) + "..." : c.text;
    EXPECT_EQ(page->hoverTip->text(), shown);
    const double t = QFontMetricsF(page->hoverTip->font()).horizontalAdvance(shown);
    const double centre = c.x + 20;
    double left = 0;
    switch (c.place) {
      case Case::Left: left = DialKeyboardPage::kTipAtLeftEdge; break;
      case Case::Centred: left = centre - t / 2 - 10; break;
      // Moves the tip left by as much as centre + t passes the page's right edge. With a text 200
      // wide and the centre 30 from that edge, the excess is 170 and the left side lands at
      // pageWidth - 310. The key's own position cancels out of the sum.
      case Case::Shifted: left = centre - t / 2 - (centre + t - pageWidth) - 10; break;
    }
    if (c.place == Case::Left) {
      // The text's width depends on the machine's font, so each kind of case first proves that it
      // really is in its branch. The edges are compared with the whole text width on either side
      // of the centre, not with half of it.
      ASSERT_LT(centre - t, 0);
    }
    if (c.place == Case::Centred) {
      ASSERT_TRUE(centre - t >= 0 && centre + t <= pageWidth);
    }
    if (c.place == Case::Shifted) {
      ASSERT_TRUE(centre - t >= 0 && centre + t > pageWidth);
    }
    const QRect tip = page->hoverTipView->geometry();
    // The text's width is fractional and the widget's geometry is whole, hence the tolerance of
    // one point.
    EXPECT_NEAR(tip.x(), left, 1.0);
    EXPECT_NEAR(tip.width(), t + 16, 1.0);
    EXPECT_EQ(tip.height(), 30);
    // QRect::bottom() is one less than y plus height, so one is added back. With the key from 100
    // to 130 the tip covers 110 to 140.
    EXPECT_EQ(tip.bottom() + 1, 100 + 30 + 10) << "its bottom 10 points under the key's";
  }
}

TEST_F(DialPage, TheTourComesUntilTheAgentSaysItRan) {
  // Opened with no settings: a missing mark counts as a tour that has not run. The queue may or
  // may not have put the sheet up by now, so either state will do.
  page = openOn<DialKeyboardPage>({kDialKeyboard});
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(window->modalQueue().isModalNotificationPendingForClass<VantorOnboardingViewController>() ||
              window->modalQueue().isModalNotificationShowingForClass<VantorOnboardingViewController>());
}

// Where the window has its guided tours, the page's openers take the keyboard's from there:
// the first appearance at the intro, the tour button at the applications' tutorials.
TEST_F(DialPage, ThePagesOpenersTakeTheGuidedTourTheWindowWasMadeWith) {
  class DialTour final : public OnboardingViewController {
   public:
    using OnboardingViewController::OnboardingViewController;
    bool isDialKeyboardTour() const override { return true; }
  };
  std::vector<std::pair<std::uint32_t, int>> made;
  // Set before the window opens, because the first tour is asked for while the page opens. The
  // factory notes the model and the starting state of each request, so the test can tell which
  // opener asked.
  guidedTours = [&made](std::uint32_t model, std::uint32_t, std::uint32_t, int state, const plist::Array&) {
    made.push_back({model, state});
    return std::make_shared<DialTour>(keylessResources());
  };
  page = openOn<DialKeyboardPage>({kDialKeyboard});
  ASSERT_NE(page, nullptr);
  // Compares the whole list, so a second request during opening would fail too.
  ASSERT_EQ(made, (std::vector<std::pair<std::uint32_t, int>>{{kDialKeyboard, 0}}));
  EXPECT_FALSE(window->modalQueue().isModalNotificationPendingForClass<VantorOnboardingViewController>() ||
               window->modalQueue().isModalNotificationShowingForClass<VantorOnboardingViewController>());
  // Cancelling one sheet can let the next queued one come up, so it goes on cancelling until none
  // shows. The tour button is then tried with nothing in its way.
  ASSERT_TRUE(turnUntil([&] {
    if (window->modalQueue().isAnyModalNotificationShowing()) window->modalQueue().cancelModal(0);
    return !window->modalQueue().isAnyModalNotificationShowing();
  }));
  page->showOnboardingClicked();
  EXPECT_EQ(made.back(), (std::pair<std::uint32_t, int>{kDialKeyboard, DialKeyboardPage::kTutorialsState}));
}

TEST_F(DialPage, ARestoreForAnApplicationNamesItsProfileToThePlugins) {
  page = openOn<DialKeyboardPage>({kDialKeyboard}, {{"onBoardingHasRun", true}});
  ASSERT_NE(page, nullptr);
  std::vector<plist::Dictionary> told;
  paneNotifications->addObserver(DialKeyboardPage::kToolOptionsChangedNotification, loop,
                                 [&](const ipc::Notification& n) { told.push_back(n.userInfo); });
  // Drops what opening the page called, so that the calls counted below come from the restores.
  clearAgentCalls();
  page->restoreDefaultSettings();
  EXPECT_TRUE(calls("reloadPluginWithModelIdWithExecutablePath").empty()) << "all applications: no profile to name";

  page->currentConfiguredProfilePath = "/usr/share/applications/darktable.desktop";
  page->restoreDefaultSettings();
  // Exactly one call after two restores: the one for all applications added none.
  const auto reloads = calls("reloadPluginWithModelIdWithExecutablePath");
  ASSERT_EQ(reloads.size(), 1u);
  EXPECT_EQ(reloads[0].arguments.at(0).asString() ? *reloads[0].arguments.at(0).asString() : "",
            DialKeyboardPage::kLightroomPluginGUID);
  // The observer is served by the loop, so the notice arrives only when the loop turns. Comparing
  // the whole list then also shows that the first restore posted nothing, as its notice would
  // stand before this one.
  ASSERT_TRUE(turnUntil([&] { return !told.empty(); }));
  EXPECT_EQ(told, (std::vector<plist::Dictionary>{{{"path", "/usr/share/applications/darktable.desktop"}}}));
}

}  // namespace
}  // namespace prefpane::testing
