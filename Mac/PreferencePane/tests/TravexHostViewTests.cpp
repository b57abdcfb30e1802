// A computer's tile in the arrangement editor: how far it can be dragged, its target frame
// while it moves, its colours per state, its bridge bars, its menu and debugging pages, and
// host names shown as they were written.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "CORVAnalytics/OptInFiles.h"
#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/tests/TravexArrangementRig.h"
#include "Platform/plist/File.h"

namespace prefpane::testing {
namespace {

const std::vector<HostLayout> kTwo{{0, "A", {{"right", 1}}}, {1, "B", {{"left", 0}}}};

TEST(TravexHostView, DraggingStopsAtTheEditorsEdges) {
  struct Case {
    const char* name;
    QPointF by;
    QPointF origin;  // expected, y up; tiles are 230 x 162 in 720 x 500
  };
  const Case cases[] = {
      {"past the left and bottom", {-2000, -2000}, {0, 0}},
      {"past the right and top", {2000, 2000}, {720 - 230, 500 - 162}},
      {"inside", {-20, 30}, {360 - 20, 169 + 30}},
  };
  for (const Case& c : cases) {
    ArrangementRig rig;
    rig.take({{0, "A", {}}, {1, "B", {}}});
    PHostView* b = rig.tile(1);
    ASSERT_EQ(b->frame().topLeft(), QPointF(360, 169)) << c.name;
    // A plain tile, not the editor's bridge logic, is what is tested: the host is alone in
    // its row, so its move changes only bridges.
    rig.press(b);
    rig.moveBy(b, c.by);
    EXPECT_EQ(b->frame().topLeft(), c.origin) << c.name;
    EXPECT_EQ(b->targetFrame().topLeft(), c.origin) << c.name;
    rig.release(b);
  }
}

TEST(TravexHostView, TheTargetFrameIsTheEndOfTheLastMove) {
  ArrangementRig rig;
  rig.take(kTwo);
  PHostView* a = rig.tile(0);
  // Keeps the animation clock running, so that each move starts at the time it is made.
  QVariantAnimation clock;
  clock.setStartValue(0.0);
  clock.setEndValue(1.0);
  clock.setDuration(1000);
  clock.setLoopCount(-1);
  clock.start();
  rig.driver.advanceBy(10);
  rig.driver.advanceBy(10);
  const QRectF first(10, 10, 230, 162), second(40, 300, 230, 162);
  a->animatedSetFrame(first, 250);
  rig.driver.advanceBy(0);  // the move joins the animation clock
  rig.driver.advanceBy(100);
  a->animatedSetFrame(second, 250);
  rig.driver.advanceBy(0);
  EXPECT_EQ(a->targetFrame(), second);
  EXPECT_TRUE(a->animationInProgress());
  EXPECT_EQ(a->animationID(), 2);
  rig.driver.advanceBy(160);  // past the first move's end
  EXPECT_FALSE(a->animationInProgress());
  EXPECT_EQ(a->targetFrame(), second);
  EXPECT_NE(a->frame(), second) << "the second move still runs";
  rig.driver.settle(400);
  EXPECT_EQ(a->frame(), second);
  // A frame set while a move runs moves the tile but not the target.
  a->animatedSetFrame(first, 250);
  rig.driver.advanceBy(0);
  rig.driver.advanceBy(50);
  a->setFrame(QRectF(200, 200, 230, 162));
  EXPECT_EQ(a->frame(), QRectF(200, 200, 230, 162));
  EXPECT_EQ(a->targetFrame(), first);
  rig.driver.settle(400);
  EXPECT_EQ(a->frame(), first);
}

TEST(TravexHostView, ColoursFollowCurrentAndExcluded) {
  const QColor accent(30, 232, 198), grey(88, 90, 91), cyan(1, 234, 209), dark(26, 27, 28);
  struct Case {
    bool current, excluded;
    QColor outer, menu, menuHighlight, closeHighlight;
  };
  const Case cases[] = {
      {true, false, accent, accent, Qt::white, Qt::black},
      {true, true, grey, grey, cyan, cyan},
      {false, false, Qt::white, dark, cyan, cyan},
      {false, true, grey, grey, cyan, cyan},
  };
  for (const Case& c : cases) {
    ArrangementRig rig;
    rig.take(kTwo);
    PHostView* a = rig.tile(0);
    a->hostModel()->setDisableTravexMultipleMonitor(c.excluded);
    a->setIsCurrentHost(c.current);
    PHostViewController& v = *a->myViewController();
    const std::string name = std::string(c.current ? "current" : "other") + (c.excluded ? ", excluded" : "");
    EXPECT_EQ(v.tab1View->color(), c.outer) << name;
    EXPECT_EQ(v.tab3View->color(), c.outer) << name;
    EXPECT_EQ(v.tab2View->color(), c.menu) << name;
    EXPECT_EQ(v.menuButtonOutlet->URLButtonTextColorHighlight, c.menuHighlight) << name;
    EXPECT_EQ(v.closeButtonOutlet->URLButtonTextColorHighlight, c.closeHighlight) << name;
  }
}

TEST(TravexHostView, ConnectionIndexBarsAndInsets) {
  ArrangementRig rig;
  rig.take(kTwo);
  PHostView* b = rig.tile(1);
  PHostViewController& v = *b->myViewController();
  EXPECT_EQ(v.HostIndexInDebuggingViewOutlet->text(), "2");
  EXPECT_FALSE(v.QuestionMarkInDefaultViewOutlet->isVisibleTo(b));
  rig.view.setConnectedStateForHostIndexConnected(1, false);
  EXPECT_EQ(v.HostIndexInDebuggingViewOutlet->text(), "2 (?)");
  EXPECT_TRUE(v.QuestionMarkInDefaultViewOutlet->isVisibleTo(b));
  EXPECT_EQ(v.RevisionNumerInDebuggingViewOutlet->text(), "Revision: 3");

  EXPECT_TRUE(v.leftBridge->isVisibleTo(b)) << "B's bridge to the left";
  EXPECT_FALSE(v.rightBridge->isVisibleTo(b));
  b->showBridge("Right", true);
  EXPECT_FALSE(v.rightBridge->isVisibleTo(b));
  b->showBridge("right", true);
  EXPECT_TRUE(v.rightBridge->isVisibleTo(b));
  rig.view.setHotCorners(true);
  EXPECT_EQ(v.leftBridge->y(), 10);
  EXPECT_EQ(v.topBridge->x(), 10);
  EXPECT_EQ(v.bottomBridge->width(), b->width() - 20);
  rig.view.setHotCorners(false);
  EXPECT_EQ(v.leftBridge->y(), 5);
  EXPECT_EQ(v.rightBridge->height(), b->height() - 10);
  b->setEnabled(false);
  EXPECT_FALSE(b->enabled());
}

TEST(TravexHostView, MenuPagesAndCommands) {
  LogLines log;
  ArrangementRig rig;
  // The tile's commands are recorded to the analytics its editor's page hands it.
  QTemporaryDir folder;
  runloop::ManualRunLoop loop;
  corv::testing::RecordingQBAnalytics analytics(corv::testing::environmentIn(
      folder.path().toStdString(), "com.example.suite", "com.example.brivel", loop, nullptr));
  ASSERT_TRUE(corv::writeSuiteDefaultsOptIn(*corv::CORVAnalyticsSuiteDefaultsPath(analytics.settings()), true));
  rig.delegate.recorder = &analytics;
  rig.take(kTwo);
  PHostView* a = rig.tile(0);
  PHostViewController& v = *a->myViewController();
  EXPECT_EQ(v.currentPage(), PHostViewController::kDefaultPage);
  EXPECT_EQ(v.DisableEnableButtonOutlet->attributedTitle().string(),
            paneLocalizedString(keylessResources(), "HostDisable").toUpper());
  a->setEnabled(false);
  v.showMenuClicked();
  EXPECT_EQ(v.currentPage(), PHostViewController::kDefaultPage) << "a disabled tile keeps its page";
  a->setEnabled(true);
  v.showMenuClicked();
  EXPECT_EQ(v.currentPage(), PHostViewController::kMenuPage);
  EXPECT_FALSE(a->draggable());
  // No device page shown: excluding only logs.
  v.disableClicked();
  EXPECT_FALSE(a->hostModel()->disableTravexMultipleMonitor());
  EXPECT_TRUE(log.has(3, "clicked 'Disable' on host: A"));
  EXPECT_TRUE(analytics.events.empty());
  v.removeClicked();
  EXPECT_EQ(rig.delegate.deletes, 1);
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_NE(plist::Value(analytics.events[0]).describe().find("remove_travex_host"), std::string::npos)
      << plist::Value(analytics.events[0]).describe();
  EXPECT_EQ(v.currentPage(), PHostViewController::kDefaultPage);
  EXPECT_TRUE(a->draggable());
  a->hostModel()->setDisableTravexMultipleMonitor(true);
  a->setHostModel(a->hostModel());
  EXPECT_EQ(v.DisableEnableButtonOutlet->attributedTitle().string(),
            paneLocalizedString(keylessResources(), "HostEnable").toUpper());
}

TEST(TravexHostView, TheDebuggingPageReplacesTheDefaultPageWhenTheAgentAsks) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path prefs = dir.filePath("agent.plist").toStdString();
  ASSERT_TRUE(plist::writePropertyListFile(prefs, plist::Value::dict({{"showHostDebugging", true}})));
  QBUIDaemonInterface link(QBUIDaemonInterface::Context{nullptr, nullptr, nullptr, prefs});
  ArrangementRig rig(link);
  rig.take(kTwo);
  PHostViewController& v = *rig.tile(0)->myViewController();
  EXPECT_TRUE(v.showHostDebugging());
  EXPECT_EQ(v.currentPage(), PHostViewController::kDebuggingPage);
  v.showMenuClicked();
  v.hideMenuClicked();
  EXPECT_EQ(v.currentPage(), PHostViewController::kDebuggingPage);
  // Another editor's tiles read the preferences of the link it was handed.
  ArrangementRig plain;
  plain.take(kTwo);
  EXPECT_FALSE(plain.tile(0)->myViewController()->showHostDebugging());
}

TEST(TravexHostView, NamesFromOtherComputersAreShownAsTheyWereWritten) {
  ArrangementRig rig;
  rig.take({{0, "<b>x</b>", {{"right", 1}}}, {1, "B&amp;", {{"left", 0}}}});
  for (std::int64_t i : {0, 1}) {
    PHostViewController& v = *rig.tile(i)->myViewController();
    for (QLabel* label : {v.HostNameInMenuViewOutlet.data(), v.HostNameInDebuggingViewOutlet.data()}) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
      EXPECT_EQ(label->text().toStdString(), rig.host(i)->hostName());
    }
  }
}

}  // namespace
}  // namespace prefpane::testing
