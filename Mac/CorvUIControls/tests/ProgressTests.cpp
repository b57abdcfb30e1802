// The ring spinner, the progress bar and the small arc spinner.

#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>

#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/ProgressGeometry.h"
#include "ManualAnimationDriver.h"

namespace {

// Checks the geometry functions with plain numbers first, then the widgets by reading back the
// values they expose. The bar is also grabbed as an image to see where its fill ends, and the arc
// spinner runs on an animation driver that the test advances itself.
TEST(ProgressGeometry, Cases) {
  EXPECT_EQ(corv::ui::ringSpinnerDiameter(40, false), 36);
  EXPECT_EQ(corv::ui::ringSpinnerDiameter(40, true), 28);
  // The margin is taken from both sides, 200 - 2 * 10 = 180, and the bar is centred: (20 - 4) / 2
  // = 8.
  EXPECT_EQ(corv::ui::progressBarRect({200, 20}, 10, 4), (corv::ui::Rect{10, 8, 180, 4}));
  // Margins wider than the bar would give 15 - 20 = -5, so the width stops at 0.
  EXPECT_EQ(corv::ui::progressBarRect({15, 20}, 10, 4).width, 0);
  // The radius is capped at half the thickness.
  EXPECT_EQ(corv::ui::progressBarCornerRadius(10, 4), 2);
  struct Case {
    double value, min, max, fraction;
  };
  // Values are clamped into the range. An empty, reversed or infinite range and a NaN value all
  // give 0, so no NaN reaches the drawing.
  const Case cases[] = {{0.5, 0, 1, 0.5}, {2, 0, 1, 1}, {-1, 0, 1, 0}, {5, 5, 5, 0}, {5, 6, 5, 0},
                        {NAN, 0, 1, 0},  {1, 0, INFINITY, 0}};
  for (const Case& c : cases) {
    const double f = corv::ui::progressFraction(c.value, c.min, c.max);
    EXPECT_FALSE(std::isnan(f));
    EXPECT_EQ(f, c.fraction) << c.value << " in " << c.min << ".." << c.max;
  }
  // The margin plus half of the 180 points between the margins.
  EXPECT_EQ(corv::ui::progressFillEdge({200, 20}, 10, 0.5), 100);
  EXPECT_EQ(corv::ui::innerSpinnerRadius(3, 3), std::nullopt);
  EXPECT_EQ(corv::ui::innerSpinnerRadius(20, 0), std::nullopt);
  // (20 - 4) / 2 = 8; where this leaves no radius, as with 3 and 3, or the line has no thickness,
  // there is no value.
  EXPECT_EQ(corv::ui::innerSpinnerRadius(20, 4), 8);
}

TEST(ProgressBar, ClampsAndFills) {
  CVUIProgressIndicator bar;
  bar.resize(200, 20);
  bar.setMargin(10);
  bar.awakeFromNib();
  EXPECT_EQ(bar.max(), 1);
  bar.setValue(0.5);
  EXPECT_EQ(bar.fillEdge(), 100);
  bar.setValue(2);
  EXPECT_EQ(bar.value(), 1);
  bar.setValue(-1);
  EXPECT_EQ(bar.value(), 0);
  bar.setThickness(4);
  bar.setRadius(10);
  EXPECT_EQ(bar.cornerRadius(), 2);
  // An empty range fills nothing rather than an undefined share.
  bar.setMax(0);
  bar.setValue(5);
  // The edge falls back to the left margin, which is a fill of no length.
  EXPECT_EQ(bar.fillEdge(), 10);

  bar.setMax(1);
  bar.setValue(0.5);
  bar.setActiveFromExternal(true);
  // The fill ends at x = 100, so pixel 50 lies in it and pixel 150 in the rest of the bar; y = 10
  // is the middle of the height.
  const QImage image = bar.grab().toImage();
  EXPECT_EQ(image.pixelColor(50, 10).rgb(), CorvaneAdditions::ostrelCiano().rgb());
  EXPECT_EQ(image.pixelColor(150, 10).rgb(), CorvaneAdditions::ostrelMediumGray().rgb());
}

TEST(RingSpinner, Styles) {
  CorvaneProgressIndicator plain(QRect(0, 0, 40, 40), 4);
  EXPECT_EQ(plain.diameter(), 36);
  EXPECT_TRUE(plain.hasTrack());
  CorvaneProgressIndicator thick(QRect(0, 0, 40, 40), 4, true);
  EXPECT_EQ(thick.diameter(), 28);
  EXPECT_EQ(thick.arcLineWidth(), 12);
  EXPECT_FALSE(thick.hasTrack());
  CorvaneProgressIndicator bare;
  // An indicator made without a frame ignores the start.
  bare.startAnimating();
  EXPECT_FALSE(bare.isAnimating());
  plain.startAnimating();
  EXPECT_TRUE(plain.isAnimating());
  plain.stopAnimating();
  EXPECT_FALSE(plain.isAnimating());
}

TEST(ArcSpinner, StartStopAndOneRotation) {
  // Declared first, so it is installed before any animation starts and uninstalled after the host
  // and its spinner are gone.
  ManualAnimationDriver driver;
  QWidget host;
  auto* spinner = new QBSpinner(QRect(0, 0, 20, 20), 3.0, &host);
  host.show();
  EXPECT_EQ(spinner->thickness(), 3);
  spinner->hide();
  spinner->start();
  EXPECT_TRUE(spinner->isVisible());
  EXPECT_TRUE(spinner->isAnimating());
  spinner->start();
  // A second start must reuse the running animation instead of adding another.
  EXPECT_EQ(spinner->inner()->findChildren<QVariantAnimation*>().size(), 1);
  driver.advanceBy(300);
  spinner->stop();
  EXPECT_FALSE(spinner->isVisible());
  EXPECT_FALSE(spinner->isAnimating());
  QBInnerSpinner tiny(QRect(0, 0, 3, 3), 3.0);
  EXPECT_FALSE(tiny.path());
}

}  // namespace
