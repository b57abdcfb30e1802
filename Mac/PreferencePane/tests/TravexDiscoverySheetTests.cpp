// The discovery sheet: its states and panes per report, the found text and its timer,
// what cancel and retry ask of the mouse page, and the failure text for a trackball.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QWidget>

#include "Mac/PreferencePane/Pages/Travex/DSheetViewController.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane {
namespace {

struct Delegate : DiscoverySheetDelegate {
  bool trackball = false;
  int aborts = 0, retries = 0, terminations = 0, helps = 0;
  void abortDiscovery() override { ++aborts; }
  void retryDiscovery() override { ++retries; }
  void terminateDiscoveryNow() override { ++terminations; }
  void goToTroubleshootingSectionOfHelp() override { ++helps; }
  bool isTrackball() override { return trackball; }
};

struct Sheet {
  Delegate delegate;
  DSheetViewController sheet;
  QWidget parent;
  std::vector<std::int64_t> endings;
  explicit Sheet(const PaneResources& resources = testing::keylessResources(), bool trackball = false)
      : sheet(resources) {
    delegate.trackball = trackball;
    sheet.setSheetDelegate(&delegate);
    parent.resize(800, 600);
    sheet.setParentWindow(&parent);
    sheet.activateSheetWithCompletionBlockWithParentWindow(
        [this](QWidget*, std::int64_t code, std::optional<bool>) { endings.push_back(code); }, &parent);
  }
  QString text() const { return sheet.travexDiscoveryProgressBlurb->text(); }
};

using S = DSheetViewController;

TEST(TravexDiscoverySheet, Transitions) {
  struct Step {
    const char* input;  // "1", "2", "completed", "timed out", "timer"
    S::State state;
    int pane;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"one, two, three found", {{"1", S::kAtLeastOneComputerDiscovered, 0}, {"2", S::kAtLeastOneComputerDiscovered, 0},
                                 {"3", S::kAtLeastOneComputerDiscovered, 0}}},
      {"two before one", {{"2", S::kDiscoveryInProgress, 0}}},
      {"found, then the timer", {{"1", S::kAtLeastOneComputerDiscovered, 0}, {"timer", S::kSettingUpComputers, 0},
                                 {"completed", S::kTravexSetUpReadyToUse, 2}}},
      {"a time-out while the timer runs", {{"1", S::kAtLeastOneComputerDiscovered, 0},
                                           {"timed out", S::kDiscoveryTimedOut, 1}, {"timer", S::kDiscoveryTimedOut, 1}}},
      {"completed after a time-out", {{"timed out", S::kDiscoveryTimedOut, 1}, {"completed", S::kTravexSetUpReadyToUse, 2}}},
      {"completed twice", {{"completed", S::kTravexSetUpReadyToUse, 2}, {"completed", S::kTravexSetUpReadyToUse, 2},
                           {"1", S::kTravexSetUpReadyToUse, 2}}},
  };
  for (const Case& c : cases) {
    Sheet s;
    EXPECT_EQ(s.sheet.state(), S::kDiscoveryInProgress) << c.name;
    EXPECT_EQ(s.sheet.pane(), S::kSearchingPane) << c.name;
    EXPECT_TRUE(s.sheet.travexDiscoveryProgressIndicator->isAnimating()) << c.name;
    for (const Step& step : c.steps) {
      const std::string in = step.input;
      if (in == "completed") s.sheet.discoveryCompleted();
      else if (in == "timed out") s.sheet.discoveryTimedOut();
      else if (in == "timer") s.sheet.timerFired();
      else s.sheet.discoveryUpdate(std::stoi(in));
      EXPECT_EQ(s.sheet.state(), step.state) << c.name << ": " << in;
      EXPECT_EQ(s.sheet.pane(), step.pane) << c.name << ": " << in;
    }
  }
}

TEST(TravexDiscoverySheet, TheFoundTextShowsForFiveSeconds) {
  Sheet s;
  const QString searching = paneLocalizedString(testing::keylessResources(), "SearchingForComputers");
  EXPECT_TRUE(s.text().contains(searching));
  s.sheet.discoveryUpdate(1);
  EXPECT_TRUE(s.text().contains(paneLocalizedString(testing::keylessResources(), "ComputerFound")));
  EXPECT_FALSE(s.text().contains(searching));
  QTimer* timer = s.sheet.timerGoingToSettingUpComputers();
  ASSERT_TRUE(timer);
  EXPECT_TRUE(timer->isActive());
  EXPECT_TRUE(timer->isSingleShot());
  EXPECT_EQ(timer->interval(), 5000);
  s.sheet.timerFired();
  EXPECT_TRUE(s.text().contains(searching));
  EXPECT_EQ(s.sheet.timerGoingToSettingUpComputers(), nullptr);
}

TEST(TravexDiscoverySheet, CancelAndRetryByState) {
  {
    Sheet s;
    s.sheet.cancelClicked();
    EXPECT_EQ(s.delegate.aborts, 1);
    EXPECT_TRUE(s.endings.empty());
  }
  {
    Sheet s;
    s.sheet.discoveryUpdate(1);
    s.sheet.cancelClicked();
    s.sheet.timerFired();
    s.sheet.cancelClicked();
    EXPECT_EQ(s.delegate.terminations, 2);
    EXPECT_EQ(s.delegate.aborts, 0);
  }
  {
    Sheet s;
    s.sheet.discoveryCompleted();
    s.sheet.cancelClicked();
    EXPECT_TRUE(s.endings.empty()) << "the success pane stays";
    s.sheet.setSkipByVelmora(true);
    s.sheet.cancelClicked();
    EXPECT_EQ(s.endings, std::vector<std::int64_t>{S::kReturnClosed});
  }
  {
    Sheet s;
    QWidget* window = s.sheet.sheet();
    const QRect loaded = window->geometry();
    s.sheet.discoveryTimedOut();
    window->setGeometry(loaded.x(), loaded.y(), loaded.width(), loaded.height() - 40);
    s.sheet.retryDiscoveryClicked();
    EXPECT_EQ(window->geometry(), loaded) << "the loaded height back, the top edge in place";
    EXPECT_EQ(s.sheet.state(), S::kDiscoveryInProgress);
    EXPECT_EQ(s.sheet.pane(), S::kSearchingPane);
    EXPECT_TRUE(s.sheet.travexDiscoveryProgressIndicator->isAnimating());
    EXPECT_EQ(s.delegate.retries, 1);
    s.sheet.goToTroubleshootingSectionOfHelp();
    EXPECT_EQ(s.delegate.helps, 1);
    s.sheet.discoveryTimedOut();
    s.sheet.cancelClicked();
    EXPECT_EQ(s.endings, std::vector<std::int64_t>{S::kReturnClosed});
  }
}

TEST(TravexDiscoverySheet, ATrackballIsNamedInTheFailureText) {
  testing::BuildWindowTexts texts;
  const QString mouse = paneLocalizedString(texts.resources(), "Mouse").toLower();
  const QString trackball = paneLocalizedString(texts.resources(), "Trackball").toLower();
  Sheet forMouse(texts.resources(), false), forTrackball(texts.resources(), true);
  ASSERT_TRUE(forMouse.sheet.travexDiscoveryFailurePair->text().contains(mouse));
  EXPECT_FALSE(forTrackball.sheet.travexDiscoveryFailurePair->text().contains(mouse));
  EXPECT_TRUE(forTrackball.sheet.travexDiscoveryFailurePair->text().contains(trackball));
  EXPECT_FALSE(forMouse.sheet.travexDiscoveryFailurePair->text().contains("MOUSE")) << "a raw word in capitals";
}

// The failure page as shown: its text has the height its wrapped lines need at the width it
// is given (nothing cut at its top or bottom), for the mouse's text and the trackball's.
TEST(TravexDiscoverySheet, TheFailureTextIsShownWhole) {
  testing::BuildWindowTexts texts;
  for (bool trackball : {false, true}) {
    SCOPED_TRACE(trackball ? "trackball" : "mouse");
    Sheet s(texts.resources(), trackball);
    s.sheet.discoveryTimedOut();
    QLabel* text = s.sheet.travexDiscoveryFailurePair;
    QWidget* window = text->window();
    window->show();
    QApplication::processEvents();
    ASSERT_EQ(s.sheet.tabViewOutlet->currentIndex(), 1);
    ASSERT_GT(text->width(), 0);
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
  }
}

}  // namespace
}  // namespace prefpane
