// Dragging a computer's tile in the arrangement editor: the bridges it leaves and makes,
// the tiles that close a hole or open a place, the single computer that cannot be dragged,
// the configuration handed over once at the release, and the screen-edge overlay.

#include <gtest/gtest.h>

#include "Mac/PreferencePane/Pages/Travex/PHighlightingOverlayWindowController.h"
#include "Mac/PreferencePane/tests/TravexArrangementRig.h"

namespace prefpane::testing {
namespace {

const plist::Array& hostsOf(const plist::Dictionary& settings) { return *settings.getArray("hostsinfos"); }
std::string writtenBridges(const plist::Dictionary& settings, std::size_t host) {
  std::string out;
  for (const plist::Value& b : *hostsOf(settings)[host].asDict()->getArray("bridges"))
    out += (out.empty() ? "" : " ") + b.asDict()->getString("edge") + ":" +
           std::to_string(b.asDict()->getInteger("target_host_index"));
  return out;
}

TEST(TravexDrag, TwoComputersSideBySideEndStackedWhenOneIsDraggedAbove) {
  ArrangementRig rig;
  rig.take({{0, "A", {{"right", 1}}}, {1, "D", {{"left", 0}}}});
  PHostView* d = rig.tile(1);
  rig.press(d);
  EXPECT_EQ(rig.delegate.starts, 1);
  rig.moveBy(d, {-115, 80});
  rig.moveBy(d, {-115, 82});  // now right above A
  EXPECT_EQ(d->targetFrame().topLeft(), rig.tile(0)->targetFrame().topLeft() + QPointF(0, 162));
  EXPECT_EQ(bridgesOf(*rig.host(0)), "top:1");
  EXPECT_EQ(bridgesOf(*rig.host(1)), "bottom:0");
  EXPECT_TRUE(rig.delegate.ends.empty()) << "nothing is stored before the release";
  rig.release(d);
  ASSERT_EQ(rig.delegate.ends.size(), 1u);
  EXPECT_EQ(writtenBridges(rig.delegate.ends[0], 0), "top:1");
  EXPECT_EQ(writtenBridges(rig.delegate.ends[0], 1), "bottom:0");
  rig.driver.settle(400);
  // Rebuilt one above the other: two rows of 177 x 135.
  const QRectF a = rig.tile(0)->frame(), top = rig.tile(1)->frame();
  EXPECT_EQ(a.size(), QSizeF(177, 135));
  EXPECT_EQ(top.topLeft(), a.topLeft() + QPointF(0, 135));
  EXPECT_EQ(rig.tile(1), d) << "the same tiles, moved";
}

TEST(TravexDrag, TheMiddleOfThreeInARowDetachesPastHalfATile) {
  ArrangementRig rig;
  rig.take({{0, "A", {{"right", 1}}}, {1, "D", {{"left", 0}, {"right", 2}}}, {2, "B", {{"left", 1}}}});
  const QRectF a0 = rig.tile(0)->targetFrame(), b0 = rig.tile(2)->targetFrame();
  PHostView* d = rig.tile(1);
  rig.press(d);
  rig.moveBy(d, {0, 40});
  rig.moveBy(d, {0, 25});  // 65 of 135: below half a tile
  EXPECT_EQ(bridgesOf(*rig.host(0)), "right:1");
  EXPECT_EQ(bridgesOf(*rig.host(2)), "left:1");
  EXPECT_EQ(rig.tile(0)->targetFrame(), a0);
  rig.moveBy(d, {0, 10});  // past half
  EXPECT_EQ(rig.host(0)->findBridgeToHostIndex(2)->edge(), "right");
  EXPECT_EQ(rig.host(2)->findBridgeToHostIndex(0)->edge(), "left");
  EXPECT_EQ(bridgesOf(*rig.host(0)).find("right:1"), std::string::npos) << "A's old bridge to D is gone";
  // D then borders one of the two, the closer one.
  EXPECT_EQ((rig.host(0)->findBridgeToHostIndex(1) != nullptr) + (rig.host(2)->findBridgeToHostIndex(1) != nullptr), 1);
  EXPECT_EQ(rig.tile(0)->targetFrame(), a0.translated(177 / 2.0, 0));
  EXPECT_EQ(rig.tile(2)->targetFrame(), b0.translated(-177 / 2.0, 0));
  rig.release(d);
  EXPECT_EQ(rig.delegate.ends.size(), 1u);
}

TEST(TravexDrag, TheCornerOfAnLDetachesPastAQuarterAndTheOthersLineUp) {
  ArrangementRig rig;
  rig.take({{0, "A", {{"right", 1}}}, {1, "D", {{"left", 0}, {"top", 2}}}, {2, "B", {{"bottom", 1}}}});
  const QRectF a0 = rig.tile(0)->targetFrame(), b0 = rig.tile(2)->targetFrame();
  ASSERT_NE(a0.y(), b0.y());
  PHostView* d = rig.tile(1);
  rig.press(d);
  rig.moveBy(d, {0, -30});  // 30 of 135: below a quarter
  EXPECT_EQ(rig.tile(2)->targetFrame(), b0);
  EXPECT_FALSE(rig.host(0)->findBridgeToHostIndex(2));
  rig.moveBy(d, {0, -10});
  EXPECT_EQ(rig.host(0)->findBridgeToHostIndex(2)->edge(), "right");
  EXPECT_EQ(rig.host(2)->findBridgeToHostIndex(0)->edge(), "left");
  EXPECT_EQ(rig.tile(2)->targetFrame(), QRectF(b0.x(), a0.y(), b0.width(), b0.height()));
  rig.release(d);
}

TEST(TravexDrag, ATileDroppedOnTheEdgeBetweenTwoOpensAPlaceBetweenThem) {
  ArrangementRig rig;
  // A and B side by side, D under A.
  rig.take({{0, "A", {{"right", 2}, {"bottom", 1}}}, {1, "D", {{"top", 0}}}, {2, "B", {{"left", 0}}}});
  const QRectF a0 = rig.tile(0)->targetFrame(), b0 = rig.tile(2)->targetFrame();
  ASSERT_EQ(a0.y(), b0.y());
  PHostView* d = rig.tile(1);
  rig.press(d);
  rig.moveBy(d, {1, 0});  // bridged to its closest neighbour, A, again
  EXPECT_EQ(bridgesOf(*rig.host(1)), "top:0");
  rig.moveBy(d, {88, 135});  // its centre on the middle of A's and B's shared edge
  EXPECT_EQ(rig.tile(0)->targetFrame(), a0.translated(-177 / 2.0, 0));
  EXPECT_EQ(rig.tile(2)->targetFrame(), b0.translated(177 / 2.0, 0));
  EXPECT_FALSE(rig.host(0)->findBridgeToHostIndex(2));
  EXPECT_FALSE(rig.host(2)->findBridgeToHostIndex(0));
  EXPECT_EQ(bridgesOf(*rig.host(1)), "left:0 right:2") << "no bridge update on the squeezing step";
  EXPECT_EQ(bridgesOf(*rig.host(0)), "right:1");
  EXPECT_EQ(bridgesOf(*rig.host(2)), "left:1");
  rig.release(d);
  ASSERT_EQ(rig.delegate.ends.size(), 1u);
  EXPECT_EQ(writtenBridges(rig.delegate.ends[0], 1), "left:0 right:2");
}

TEST(TravexDrag, ANeighbourWhoseFacingSideLeadsElsewhereIsNoCandidate) {
  LogLines log;
  ArrangementRig rig;
  // A's top already leads to host 2, which takes no part.
  rig.take({{0, "A", {{"right", 1}, {"top", 2}}}, {1, "D", {{"left", 0}}}, {2, "C", {}, false}});
  PHostView* d = rig.tile(1);
  rig.press(d);
  rig.moveBy(d, {-230, 162});
  EXPECT_TRUE(log.has(0, "-- no host candidate found - giving up!"));
  EXPECT_EQ(bridgesOf(*rig.host(0)), "right:1 top:2");
  EXPECT_EQ(bridgesOf(*rig.host(1)), "left:0");
  rig.release(d);
}

TEST(TravexDrag, ASingleComputerCannotBeDragged) {
  LogLines log;
  ArrangementRig rig;
  rig.take({{0, "A", {}}, {1, "B", {}, false}});
  PHostView* a = rig.tile(0);
  const QRectF before = a->targetFrame();
  rig.press(a);
  EXPECT_FALSE(a->draggable());
  EXPECT_EQ(rig.delegate.starts, 0);
  rig.moveBy(a, {50, 50});
  EXPECT_EQ(a->targetFrame(), before);
  rig.release(a);
  EXPECT_TRUE(log.has(0, "[QBUIMonitorConfigurationView onHostMouseUp] - no monitor was clicked on. Ignoring."));
  EXPECT_TRUE(rig.delegate.ends.empty());
  EXPECT_EQ(rig.view.highlightingOverlayWindowController(), nullptr);
}

TEST(TravexDrag, TheOverlayShowsThePairedComputersEdgesAndANewDragOutlivesAnOldFade) {
  LogLines log;
  ArrangementRig rig;
  rig.take({{0, "A", {{"right", 1}}}, {1, "D", {{"left", 0}}}});
  rig.view.setPairedHostIndex(0);
  PHostView* d = rig.tile(1);
  rig.press(d);
  PHighlightingOverlayWindowController* first = rig.view.highlightingOverlayWindowController();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->window()->isVisible());
  EXPECT_FALSE(first->rightBridge->isHidden());
  EXPECT_TRUE(first->topBridge->isHidden());
  rig.moveBy(d, {-115, 80});
  rig.moveBy(d, {-115, 82});
  EXPECT_FALSE(first->topBridge->isHidden()) << "A now leads up";
  EXPECT_TRUE(first->rightBridge->isHidden());
  rig.release(d);
  rig.driver.advanceBy(1000);  // fading
  EXPECT_EQ(rig.view.highlightingOverlayWindowController(), first);
  d = rig.tile(1);
  rig.press(d);
  PHighlightingOverlayWindowController* second = rig.view.highlightingOverlayWindowController();
  ASSERT_NE(second, first);
  EXPECT_EQ(rig.view.forgettableHighlightOverlayCount(), 1u);
  rig.driver.advanceBy(3500);  // the first fade ends
  EXPECT_EQ(rig.view.forgettableHighlightOverlayCount(), 0u);
  EXPECT_EQ(rig.view.highlightingOverlayWindowController(), second);
  EXPECT_TRUE(second->window()->isVisible());
  rig.release(d);
  rig.driver.settle(4500);
  EXPECT_EQ(rig.view.highlightingOverlayWindowController(), nullptr);
  // The paired computer outside the three slots: no edge marks, one error line a call.
  rig.view.setPairedHostIndex(3);
  rig.press(rig.tile(1));
  EXPECT_TRUE(log.has(0, "invalid current paired host index: 3"));
  rig.release(rig.tile(1));
}

}  // namespace
}  // namespace prefpane::testing
