// The screen-arrangement editor: places from bridges, tile sizes and centring, re-binding
// or recreating tiles, the add-host tile, and the drags that edit bridges.

#include <gtest/gtest.h>

#include <QImage>

#include "Mac/PreferencePane/Pages/Travex/PHighlightingOverlayWindowController.h"
#include "Mac/PreferencePane/Pages/Travex/QBUIAddHostLayer.h"
#include "Mac/PreferencePane/tests/TravexArrangementRig.h"

namespace prefpane::testing {
namespace {

constexpr int W = ArrangementRig::kWidth, H = ArrangementRig::kHeight;

// Where the grid holds each host: "index@row,column" in row-major order.
std::string places(const QBUIMonitorConfigurationView& view) {
  std::string out;
  for (const auto& cell : view.hostsArray().matchingObjects([](const auto& h) { return h != nullptr; }))
    out += (out.empty() ? "" : " ") + std::to_string(cell.object->hostIndex()) + "@" + std::to_string(cell.row) + "," +
           std::to_string(cell.column);
  return out;
}

TEST(TravexArrangement, PlacesFollowTheBridges) {
  struct Case {
    const char* name;
    std::vector<HostLayout> hosts;
    const char* places;
    Size2D extent;
    QSizeF tile;
  };
  const Case cases[] = {
      {"side by side", {{0, "A", {{"right", 1}}}, {1, "B", {{"left", 0}}}}, "0@0,0 1@0,1", {2, 1}, {230, 162}},
      {"second on the left shifts the first", {{0, "A", {{"left", 1}}}, {1, "B", {{"right", 0}}}}, "1@0,0 0@0,1",
       {2, 1}, {230, 162}},
      {"stacked", {{0, "A", {{"top", 1}}}, {1, "B", {{"bottom", 0}, {"top", 2}}}, {2, "C", {{"bottom", 1}}}},
       "0@0,0 1@1,0 2@2,0", {1, 3}, {140, 102}},
      {"in a row", {{0, "A", {{"right", 1}}}, {1, "B", {{"left", 0}, {"right", 2}}}, {2, "C", {{"left", 1}}}},
       "0@0,0 1@0,1 2@0,2", {3, 1}, {177, 135}},
      {"no bridges: one to the right", {{0, "A", {}}, {1, "B", {}}}, "0@0,0 1@0,1", {2, 1}, {230, 162}},
      {"unconfigured and unpaired hosts stay out", {{0, "A", {}}, {1, "B", {}, false}, {2, "C", {}, true, 0}}, "0@0,0",
       {1, 1}, {230, 162}},
      {"an L", {{0, "A", {{"right", 1}}}, {1, "D", {{"left", 0}, {"top", 2}}}, {2, "B", {{"bottom", 1}}}},
       "0@0,0 1@0,1 2@1,1", {2, 2}, {177, 135}},
  };
  for (const Case& c : cases) {
    ArrangementRig rig;
    rig.take(c.hosts);
    EXPECT_EQ(places(rig.view), c.places) << c.name;
    EXPECT_EQ(rig.view.numberOfHostsOnBothDimensions(), c.extent) << c.name;
    EXPECT_EQ(QBUIMonitorConfigurationView::hostViewSizeForArrangement(c.extent), c.tile) << c.name;
    // Every tile stands at its place, the whole centred in the view.
    const double ox = (W - c.extent.horizontal * c.tile.width()) * 0.5;
    const double oy = (H - c.extent.vertical * c.tile.height()) * 0.5;
    for (const auto& cell : rig.view.hostsArray().matchingObjects([](const auto& h) { return h != nullptr; })) {
      PHostView* tile = rig.view.viewFromHost(cell.object.get());
      ASSERT_TRUE(tile) << c.name;
      const QRectF expected(cell.column * c.tile.width() + ox, cell.row * c.tile.height() + oy, c.tile.width(),
                            c.tile.height());
      EXPECT_EQ(tile->targetFrame(), expected) << c.name;
      EXPECT_EQ(tile->geometry(), QRect(qRound(expected.x()), qRound(H - expected.y() - expected.height()),
                                        qRound(expected.width()), qRound(expected.height())))
          << c.name;
      EXPECT_EQ(tile->myViewController()->HostNameInMenuViewOutlet->isVisibleTo(tile), c.tile.height() > 125) << c.name;
    }
  }
}

TEST(TravexArrangement, BridgesPastTheGridOrOntoATakenPlaceLeaveTheHostOut) {
  LogLines log;
  ArrangementRig rig;
  // Four hosts stacked upwards: the fourth would need a fourth row.
  rig.take({{0, "A", {}}, {1, "B", {{"bottom", 0}}}, {2, "C", {{"bottom", 1}}}, {3, "D", {{"bottom", 2}}}});
  EXPECT_EQ(places(rig.view), "0@0,0 1@1,0 2@2,0");
  EXPECT_TRUE(log.has(0, "cannot add host at (0, 3)"));
  EXPECT_EQ(rig.view.travexHostViewList().size(), 3u);
  // Two hosts that both claim the place right of A.
  rig.take({{0, "A", {}}, {1, "B", {{"left", 0}}}, {2, "C", {{"left", 0}}}});
  EXPECT_EQ(places(rig.view), "0@0,0 1@0,1");
  EXPECT_TRUE(log.has(0, "cannot add host at (1, 0) because another host was already added there."));
}

TEST(TravexArrangement, AHostWithoutMonitorsCountsButHasNoTile) {
  ArrangementRig rig;
  rig.take({{0, "A", {{"right", 1}}}, {1, "B", {{"left", 0}}, true, 1, 0}});
  EXPECT_EQ(rig.view.numberOfHostsOnBothDimensions(), (Size2D{2, 1}));
  EXPECT_EQ(rig.view.travexHostViewList().size(), 1u);
  EXPECT_EQ(rig.tile(1), nullptr);
}

TEST(TravexArrangement, TilesAreReboundWhenTheHostsMatchAndRecreatedWhenNot) {
  ArrangementRig rig;
  const std::vector<HostLayout> hosts{{0, "A", {{"right", 1}}}, {1, "B", {{"left", 0}}}};
  rig.take(hosts);
  PHostView* a = rig.tile(0);
  QPointer<PHostView> b = rig.tile(1);
  rig.take(hosts);
  EXPECT_EQ(rig.tile(0), a);
  EXPECT_EQ(rig.tile(1), b.data());
  EXPECT_EQ(a->hostModel(), rig.host(0));
  rig.take({{0, "A", {{"right", 1}}}, {1, "B renamed", {{"left", 0}}}});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(b.isNull());
  ASSERT_TRUE(rig.tile(1));
  EXPECT_EQ(rig.tile(1)->myViewController()->HostNameInMenuViewOutlet->text(), "B renamed");
}

TEST(TravexArrangement, RemoveCurrentHostAndTheAddHostTile) {
  struct Case {
    const char* name;
    std::uint32_t model;
    std::vector<HostLayout> hosts;
    bool removable;
    bool addHostShown;
  };
  const Case cases[] = {
      {"one host", 0x4082, {{0, "A", {}}}, false, true},
      {"two hosts", 0x4082, {{0, "A", {}}, {1, "B", {}}}, true, true},
      {"three hosts", 0x4082, {{0, "A", {}}, {1, "B", {}}, {2, "C", {}}}, true, false},
      {"two hosts of a two-host model", 0x6B01D, {{0, "A", {}}, {1, "B", {}}}, true, false},
      {"two hosts of the other two-host model", 0x6B01B, {{0, "A", {}}, {1, "B", {}}}, true, false},
  };
  for (const Case& c : cases) {
    ArrangementRig rig;
    rig.delegate.model = c.model;
    rig.take(c.hosts);
    for (PHostView* tile : rig.view.travexHostViewList())
      EXPECT_EQ(tile->myViewController()->RemoveButtonOutlet->isEnabled(), c.removable) << c.name;
    ASSERT_TRUE(rig.view.addHostLayer()) << c.name;
    EXPECT_EQ(!rig.view.addHostLayer()->hidden(), c.addHostShown) << c.name;
  }
  ArrangementRig rig;
  rig.take({{0, "A", {}}, {1, "B", {}}, {2, "C", {}, false}});
  rig.view.setActiveHostIndex(1);
  EXPECT_TRUE(rig.tile(1)->isCurrentHost());
  EXPECT_FALSE(rig.tile(0)->isCurrentHost());
  EXPECT_FALSE(rig.view.addHostLayer()->unhoveredBackgroundColor());
  {
    // Drawn: the current computer's tile in its accent, the others white.
    const QImage tiles = rig.view.grab().toImage();
    auto inside = [&](std::int64_t index) {
      const QRect g = rig.tile(index)->geometry();
      return QColor(tiles.pixel(g.x() + 20, g.bottom() - 20));
    };
    EXPECT_EQ(inside(1), QColor(30, 232, 198));
    EXPECT_EQ(inside(0), QColor(Qt::white));
  }
  rig.view.setActiveHostIndex(-1);
  EXPECT_FALSE(rig.tile(1)->isCurrentHost());
  // This computer's slot is not configured: the add-host tile rests in cyan.
  rig.view.setActiveHostIndex(2);
  const QImage grab = rig.view.grab().toImage();
  const QRectF plus = rig.view.addHostLayer()->frame();
  EXPECT_EQ(QColor(grab.pixel(qRound(plus.x()) + 2, H - qRound(plus.y()) - 3)), QColor(1, 234, 209));
  EXPECT_EQ(QColor(grab.pixel(10, 10)).alpha() == 0 || QColor(grab.pixel(10, 10)) != QColor(1, 234, 209), true);
}

TEST(TravexArrangement, TheAddHostTileTakesClicksOnlyWhileShownAndEnabled) {
  ArrangementRig rig;
  rig.take({{0, "A", {}}});
  ASSERT_TRUE(rig.view.addHostLayer());
  const QRectF frame = rig.view.addHostLayer()->frame();
  const QPoint over(qRound(frame.center().x()), H - qRound(frame.center().y()));
  auto click = [&] {
    QMouseEvent move(QEvent::MouseMove, QPointF(over), rig.view.mapToGlobal(QPointF(over)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&rig.view, &move);
    QApplication::sendEvent(&rig.view, &move);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(over), rig.view.mapToGlobal(QPointF(over)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&rig.view, &press);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(over), rig.view.mapToGlobal(QPointF(over)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&rig.view, &up);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  };
  rig.view.setEnabled(false);
  click();
  EXPECT_EQ(rig.delegate.adds, 0);
  rig.view.setEnabled(true);
  click();
  EXPECT_EQ(rig.delegate.adds, 1);
  rig.delegate.model = 0x6B01D;
  rig.take({{0, "A", {}}, {1, "B", {}}});
  ASSERT_TRUE(rig.view.addHostLayer()->hidden());
  click();
  EXPECT_EQ(rig.delegate.adds, 1);
}

TEST(TravexArrangement, FacingSides) {
  const QRectF s(100, 100, 100, 100);
  struct Case {
    QRectF moving;
    const char* side;
  };
  const Case cases[] = {
      {{250, 100, 100, 100}, "left"},   {{0, 100, 50, 100}, "right"},  {{100, -20, 100, 100}, "top"},
      {{100, 230, 100, 100}, "bottom"}, {{170, 110, 100, 80}, "left"}, {{40, 110, 100, 80}, "right"},
      {{110, 160, 80, 100}, "bottom"},  {{110, 40, 80, 100}, "top"},
      {{100, 100, 100, 100}, "left"},  // all overlaps equal: left first
  };
  for (const Case& c : cases)
    EXPECT_EQ(QBUIMonitorConfigurationView::getClosestSideWithStationaryRectWithMovingRect(s, c.moving), c.side)
        << c.moving.x() << "," << c.moving.y();
  EXPECT_EQ(QBUIMonitorConfigurationView::oppositeSide("top"), "bottom");
  EXPECT_EQ(QBUIMonitorConfigurationView::oppositeSide("Left"), "unknown");
}

}  // namespace
}  // namespace prefpane::testing
