// The arrangement editor's clickable layers: hover from forwarded moves, a click from a
// press and a release over the layer, the disabled layer, the add-host tile's "+" and the
// clickable text's colours.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include "Mac/PreferencePane/Pages/Travex/QBUIAddHostLayer.h"

namespace prefpane {
namespace {

// Runs queued calls until the condition holds, within a generous bound of turns.
bool turnUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 1000 && !condition(); ++i) QCoreApplication::processEvents();
  return condition();
}
void turns(int n) {
  for (int i = 0; i < n; ++i) QCoreApplication::processEvents();
}

struct Tile {
  QObject target;
  QBUIAddHostLayer layer;
  int actions = 0;
  Tile() {
    layer.setFrame(QRectF(100, 20, 50, 60));  // x 100..150, y 20..80 (y up)
    layer.setHoveredBackgroundColor(QColor(Qt::gray));
    layer.prepareLayer();
    layer.setTarget(&target);
    layer.setAction([this](QBUIClickableLayer* sender) {
      EXPECT_EQ(sender, &layer);
      ++actions;
    });
  }
};

const QPointF kOver(120, 50), kOutside(20, 50);

TEST(TravexClickableLayer, HoverNeedsTheLayerArmedFirst) {
  Tile t;
  t.layer.outerMouseMoved(kOver);  // no entered event yet: only arms the layer
  EXPECT_TRUE(t.layer.outerMouseInside());
  EXPECT_FALSE(t.layer.mouseInside());
  EXPECT_FALSE(t.layer.backgroundColor());
  t.layer.outerMouseMoved(kOver);
  EXPECT_TRUE(t.layer.mouseInside());
  EXPECT_EQ(t.layer.backgroundColor(), QColor(Qt::gray));
  t.layer.outerMouseMoved(QPointF(121, 51));
  EXPECT_TRUE(t.layer.mouseInside());
  t.layer.outerMouseMoved(kOutside);
  EXPECT_FALSE(t.layer.mouseInside());
  EXPECT_FALSE(t.layer.backgroundColor());
  // Leaving the view while over the layer ends the hover.
  t.layer.outerMouseMoved(kOver);
  t.layer.outerMouseExited(kOver);
  EXPECT_FALSE(t.layer.mouseInside());
  EXPECT_FALSE(t.layer.outerMouseInside());
  EXPECT_FALSE(t.layer.backgroundColor());
}

TEST(TravexClickableLayer, OneActionPerPressAndReleaseOverTheLayerSentAfterTheEvent) {
  struct Case {
    const char* name;
    QPointF press, release;
    int actions;
  };
  for (const Case& c : {Case{"over, over", kOver, kOver, 1}, Case{"outside, outside", kOutside, kOutside, 0},
                        Case{"outside, over", kOutside, kOver, 0}, Case{"over, outside", kOver, kOutside, 0}}) {
    Tile t;
    t.layer.outerMouseEntered(c.press);
    t.layer.outerMouseDown(c.press);
    t.layer.outerMouseUp(c.release);
    EXPECT_EQ(t.actions, 0) << c.name << ": the action waits for the next turn";
    turns(5);
    EXPECT_EQ(t.actions, c.actions) << c.name;
  }
  // A press over the layer stays armed through a release outside, until a release over it.
  Tile t;
  t.layer.outerMouseDown(kOver);
  t.layer.outerMouseUp(kOutside);
  EXPECT_TRUE(t.layer.cursorIsInBoundsOnMouseDown());
  t.layer.outerMouseUp(kOver);
  EXPECT_FALSE(t.layer.cursorIsInBoundsOnMouseDown());
  t.layer.outerMouseUp(kOver);
  ASSERT_TRUE(turnUntil([&] { return t.actions == 1; }));
  turns(5);
  EXPECT_EQ(t.actions, 1);
}

TEST(TravexClickableLayer, NoTargetOrAGoneTargetGetsNoAction) {
  Tile t;
  t.layer.setTarget(nullptr);
  t.layer.outerMouseDown(kOver);
  t.layer.outerMouseUp(kOver);
  auto gone = std::make_unique<QObject>();
  t.layer.setTarget(gone.get());
  t.layer.outerMouseDown(kOver);
  t.layer.outerMouseUp(kOver);
  gone.reset();
  turns(5);
  EXPECT_EQ(t.actions, 0);
}

TEST(TravexClickableLayer, ADisabledLayerIgnoresEveryForwardedEvent) {
  Tile t;
  t.layer.setUnhoveredBackgroundColor(QColor(1, 234, 209));
  t.layer.setEnabled(false);
  t.layer.outerMouseEntered(kOver);
  t.layer.outerMouseMoved(kOver);
  t.layer.outerMouseMoved(kOver);
  t.layer.outerMouseDown(kOver);
  t.layer.outerMouseUp(kOver);
  turns(5);
  EXPECT_FALSE(t.layer.outerMouseInside());
  EXPECT_FALSE(t.layer.mouseInside());
  EXPECT_EQ(t.layer.backgroundColor(), QColor(1, 234, 209));
  EXPECT_EQ(t.actions, 0);
}

TEST(TravexClickableLayer, TheAddHostTileHasOnePlusKeptInItsMiddle) {
  Tile t;
  QBUIClickableTextLayer* plus = t.layer.plusTextLayer();
  ASSERT_TRUE(plus);
  t.layer.prepareLayer();
  EXPECT_EQ(t.layer.plusTextLayer(), plus);
  EXPECT_EQ(plus->string(), "+");
  EXPECT_FALSE(plus->isStyled());
  EXPECT_EQ(plus->textFontSize(), 40);
  EXPECT_EQ(t.layer.borderWidth(), 0);
  const double h = plus->frame().height();
  EXPECT_GT(h, 0);
  EXPECT_EQ(plus->frame(), QRectF(3, (60 - h) / 2 + 5, 47, h));
  t.layer.setFrame(QRectF(0, 0, 80, 100));
  EXPECT_EQ(plus->frame(), QRectF(3, (100 - h) / 2 + 5, 77, h));
  // Painted: the hovered colour fills the tile and the "+" shows in white on it.
  t.layer.outerMouseEntered(QPointF(10, 10));
  t.layer.outerMouseMoved(QPointF(10, 10));
  QImage image(80, 100, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    t.layer.paint(painter, QRectF(0, 0, 80, 100));
  }
  EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::gray));
  bool white = false;
  for (int y = 0; y < 100 && !white; ++y)
    for (int x = 0; x < 80 && !white; ++x) white = image.pixelColor(x, y) == QColor(Qt::white);
  EXPECT_TRUE(white);
}

TEST(TravexClickableLayer, TextIsGreyWhileDisabledAndRebuiltOnlyOnAChange) {
  QBUIClickableTextLayer text("Add", 14);
  EXPECT_TRUE(text.enabled());
  EXPECT_EQ(text.color(), QColor(Qt::black));
  EXPECT_EQ(text.maximumLineHeight(), 18);
  EXPECT_LE(text.frame().height(), 18);
  text.setString("Plain");
  text.setEnabled(true);  // unchanged: the plain text stays as it is
  EXPECT_FALSE(text.isStyled());
  text.setEnabled(false);
  EXPECT_TRUE(text.isStyled());
  EXPECT_EQ(text.string(), "Plain");
  EXPECT_EQ(text.color(), QColor(Qt::gray));

  QObject target;
  int clicks = 0;
  text.setTarget(&target);
  text.setAction([&](QBUIClickableTextLayer*) { ++clicks; });
  text.mouseDown();
  EXPECT_EQ(clicks, 0);
  text.mouseUp();
  EXPECT_EQ(clicks, 0);
  ASSERT_TRUE(turnUntil([&] { return clicks == 1; }));
}

}  // namespace
}  // namespace prefpane
