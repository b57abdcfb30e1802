/*
 * Checks the installer's controls without showing a window: colours, text pages, buttons, progress
 * rings and the scroller. Tests set a control's fields or size and read back the values it
 * computes, and imitate the user by sending mouse events or emitting the browser's signal. A
 * recording launcher stands in for the desktop, so no link really opens.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QUrl>

#include "Mac/CorvBrivelMainInstaller/Controls/BVIScroller.h"
#include "Mac/CorvBrivelMainInstaller/Controls/ColorAdditions.h"
#include "Mac/CorvBrivelMainInstaller/Controls/CorvButton.h"
#include "Mac/CorvBrivelMainInstaller/Controls/ProgressIndicators.h"
#include "Mac/CorvBrivelMainInstaller/Controls/TextField.h"
#include "Platform/desktop/Launcher.h"

namespace {

using ::testing::HasSubstr;

// Channels are rounded to whole bytes: 0.5 of 255 is 127.5, which becomes 0x80, and 0.25 is 63.75,
// which becomes 0x40. Alpha never shows in the text, and an invalid colour has no text at all.
TEST(ColorAdditions, HexTable) {
  struct Case {
    QColor color;
    std::optional<std::string> hex;
  } cases[] = {
      {Additions::colorWithRGBValue(0xFF0000), "#FF0000"},
      {Additions::corvDarkGreyTwoColor(), "#222425"},
      {Additions::colorWithRGBAValue(0x00000033), "#000000"},
      {QColor::fromRgbF(0.5f, 0.25f, 1.0f), "#8040FF"},
      {QColor(), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Additions::hex(c.color), c.hex) << c.color.name().toStdString();
  // The lowest byte is alpha: 0x33 is 51, and 51 / 255 = 0.2.
  EXPECT_NEAR(Additions::colorWithRGBAValue(0x00000033).alphaF(), 0.2, 0.001);
}

TEST(TextField, PageUsesTheDefaultsAndShowsLineBreaks) {
  desktop::RecordingLauncher launcher;
  TextField field(launcher);
  EXPECT_EQ(field.page(), "") << "no page for an empty text";
  field.setText("FIRST\nSECOND");
  EXPECT_EQ(field.text(), "FIRST<br>SECOND");
  const QString page = field.page();
  EXPECT_THAT(page.toStdString(), HasSubstr("div { font-size: 24px; color: #222425; font-family:'Helvetica-Regular'; "
                                            "line-height: 24px; }"));
  EXPECT_THAT(page.toStdString(), HasSubstr("a, u, b { text-decoration: none; color: #222425; font-family:'Helvetica-Bold'; }"));
  EXPECT_THAT(page.toStdString(), HasSubstr("<body><div>FIRST<br>SECOND</div></body>"));

  // The page follows the fields as they are now, without another setText. The size loses its
  // fraction, 18.7 to 18, and a line height of 0 falls back to that size. An unknown font name is
  // passed on unchanged.
  field.fontSize = 18.7;
  field.lineHeight = 0;
  field.fontColor = Additions::colorWithRGBValue(0x123456);
  field.fontName = "Made Up Sans";
  EXPECT_THAT(field.page().toStdString(), HasSubstr("font-size: 18px; color: #123456; font-family:'Made Up Sans'; line-height: 18px;"));
}

struct RecordingDelegate : TextFieldLinkDelegate {
  void linkClicked(const QUrl& url) override { clicked.push_back(url.toString().toStdString()); }
  std::vector<std::string> clicked;
};

// Without a delegate a link goes to xdg-open; with one it goes to the delegate alone, so the
// launch count stays at 1. The unchanged HTML and the empty source show that the browser itself
// did not follow the link.
TEST(TextField, LinksGoToTheDelegateOrTheBrowserAndNeverNavigate) {
  desktop::RecordingLauncher launcher;
  TextField field(launcher);
  field.setText("Read <a href='https://www.corvane.com/legal/eula.html'>this</a>");
  const QString before = field.browser()->toHtml();

  emit field.browser()->anchorClicked(QUrl("https://www.corvane.com/legal/eula.html"));
  ASSERT_EQ(launcher.launches.size(), 1u);
  EXPECT_EQ(launcher.launches[0], (std::vector<std::string>{"xdg-open", "https://www.corvane.com/legal/eula.html"}));
  EXPECT_EQ(field.browser()->toHtml(), before);
  EXPECT_TRUE(field.browser()->source().isEmpty());

  RecordingDelegate delegate;
  field.delegate = &delegate;
  emit field.browser()->anchorClicked(QUrl("https://www.corvane.com/other"));
  EXPECT_EQ(delegate.clicked, std::vector<std::string>{"https://www.corvane.com/other"});
  EXPECT_EQ(launcher.launches.size(), 1u);
  // A blank page is no real link: the delegate is not told, and its count stays at 1.
  emit field.browser()->anchorClicked(QUrl("about:blank"));
  EXPECT_EQ(delegate.clicked.size(), 1u);
}

TEST(CorvButton, SizesAndLabel) {
  CorvButton button;
  EXPECT_EQ(button.label(), "BUTTON");
  EXPECT_EQ(button.labelFont().family(), "Helvetica");
  EXPECT_TRUE(button.labelFont().bold());

  button.resize(0, 40);
  EXPECT_EQ(button.intrinsicContentSize(), QSize(0, 40)) << "zero width: the bounds as they are";

  button.resize(400, 40);
  EXPECT_EQ(button.labelFont().pixelSize(), 20) << "half the height";
  EXPECT_EQ(button.intrinsicContentSize(), QSize(400, 40));

  // Once the label is wider than the button, the wanted width is the label's plus 30, so a label
  // of 200 asks for 230. The height grows in the same way, but only if the label is taller than
  // the button's 40.
  button.setText("A LABEL FAR WIDER THAN THE BUTTON ITSELF");
  button.resize(60, 40);
  const QSize label = button.labelSize();
  // The font depends on the machine, so this first makes sure the label really is too wide;
  // otherwise the next checks would test another case.
  ASSERT_GT(label.width(), 60);
  EXPECT_EQ(button.intrinsicContentSize().width(), label.width() + 30);
  EXPECT_EQ(button.intrinsicContentSize().height(), label.height() <= 40 ? 40 : label.height() + 30);
}

// The button is 100 by 40, so (150, 10) lies past its right edge and (10, -5) above it. Releasing
// there must clear the pressed state without a click.
TEST(CorvButton, ClicksOnlyWhenReleasedInside) {
  struct Case {
    QPointF release;
    int clicks;
  } cases[] = {{{10, 10}, 1}, {{150, 10}, 0}, {{10, -5}, 0}};
  for (const Case& c : cases) {
    // A new button and spy for each case, so the click counts do not add up.
    CorvButton button;
    button.resize(100, 40);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    EXPECT_TRUE(button.pressed);
    QMouseEvent release(QEvent::MouseButtonRelease, c.release, c.release, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &release);
    EXPECT_FALSE(button.pressed);
    EXPECT_EQ(clicked.count(), c.clicks) << c.release.x() << "," << c.release.y();
  }
}

TEST(CorvaneProgressIndicator, OldStyleSwitchedToNewTurnsOnlyItsThinForegroundArc) {
  CorvaneProgressIndicator spinner(false);
  EXPECT_TRUE(spinner.drawsBackground());
  spinner.setNewStyle(true);
  EXPECT_EQ(spinner.foregroundLineWidth(), 4) << "the arcs keep the style they were built in";
  EXPECT_FALSE(spinner.drawsBackground());
  EXPECT_EQ(CorvaneProgressIndicator(true).foregroundLineWidth(), 12);

  spinner.startAnimating();
  EXPECT_TRUE(spinner.animating());
  QVariantAnimation* turn = spinner.animation();
  EXPECT_EQ(turn->duration(), 1500);
  // A loop count of -1 makes the animation repeat until it is stopped.
  EXPECT_EQ(turn->loopCount(), -1);
  EXPECT_DOUBLE_EQ(turn->startValue().toDouble(), 360.0);
  EXPECT_DOUBLE_EQ(turn->endValue().toDouble(), 0.0);
  // The curve leaves its start with slope 0.12 / 0.78, about 0.15, and reaches its end with 0.22 /
  // 0.88 = 0.25. Both are below 1, the steady pace, so it lags behind at 0.1 and is already ahead
  // at 0.9.
  const QEasingCurve curve = turn->easingCurve();
  EXPECT_EQ(curve.type(), QEasingCurve::BezierSpline);
  EXPECT_EQ(curve.toCubicSpline(), (QList<QPointF>{QPointF(0.78, 0.12), QPointF(0.12, 0.78), QPointF(1, 1)}));
  // The curve is slow at both ends and fast in the middle.
  EXPECT_LT(curve.valueForProgress(0.1), 0.1);
  EXPECT_GT(curve.valueForProgress(0.9), 0.9);
  spinner.stopAnimating();
  EXPECT_FALSE(spinner.animating());
}

// The value counts as a percentage of the full circle: 54 gives 194.4 degrees.
TEST(ProgressIndicator, RingFollowsTheValue) {
  ProgressIndicator ring;
  EXPECT_EQ(ring.lineColor, Additions::corvDarkGreyTwoColor());
  ring.value = 54;
  EXPECT_DOUBLE_EQ(ring.sweepDegrees(), 54.0 / 100 * 360);
}

// A strip 4 wide is centred in the width of 15: (15 - 4) / 2 = 5.5 on each side. The knob shares
// the track's position and width; its length is only required to be above zero.
TEST(BVIScroller, ThinTrackAndKnobFiveAndAHalfIn) {
  BVIScroller scroller(Qt::Vertical);
  scroller.resize(15, 200);
  scroller.setRange(0, 100);
  scroller.setPageStep(50);
  EXPECT_EQ(scroller.trackRect(), QRectF(5.5, 0, 4, 200));
  EXPECT_EQ(scroller.knobRect().x(), 5.5);
  EXPECT_EQ(scroller.knobRect().width(), 4);
  EXPECT_GT(scroller.knobRect().height(), 0);
}

}  // namespace
