// The rounded button: face layout tables, sheet loading, hover, busy state and the
// sliding title change on a manual animation driver.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneRoundedDualImageButtonView.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "ManualAnimationDriver.h"

namespace {

using corv::ui::FaceLayoutInput;
using corv::ui::Rect;

// One table drives the layout function with the same 60 by 16 title, left margin 12 and padding
// 10, so a row differs just in button size, image position, image and badge. On a 30 high button
// the title's y is (30 - 16) / 2 = 7. With autoResize on and no image, a width of 84 (12 + 60 +
// 12) leaves the title at the margin, while 160 centres it at (160 - 60) / 2 = 50.
TEST(RoundedButtonGeometry, FaceLayouts) {
  struct Case {
    const char* name;
    FaceLayoutInput in;
    Rect text;
    std::optional<Rect> image;
    Rect badge;
  };
  auto input = [](double w, double h, int position, bool autoResize) {
    FaceLayoutInput in;
    in.bounds = {w, h};
    in.text = {60, 16};
    in.leftMargin = 12;
    in.padding = 10;
    in.imagePosition = position;
    in.autoResize = autoResize;
    return in;
  };
  // Takes the input by value and returns the changed copy, so the helpers nest, as in
  // withBadge(withImage(input(...))), and no row affects another.
  auto withImage = [](FaceLayoutInput in, double w, double h) {
    in.image = corv::ui::Size{w, h};
    return in;
  };
  // Sets the size and the show flag together; the dual image test below gives its second image a
  // size without the flag and gets no frame for it.
  auto withBadge = [](FaceLayoutInput in) {
    in.badge = corv::ui::Size{10, 10};
    in.showBadge = true;
    return in;
  };
  // An image on the right is placed from the margin, not from the centred title: 12 + 60 + 10 =
  // 82, although the title in that row spans 20 to 80. In the two image left rows the badge sits
  // at x 25 on a 40 wide button, but on a 30 wide one it would end at 35, so it is pulled back to
  // 30 - 10 = 20. Image left without an image still adds the padding: 12 + 10 = 22.
  const Case cases[] = {
      {"title at the left margin of a button its own size", input(84, 30, 0, true), {12, 7, 60, 16}, std::nullopt, {}},
      {"title centred on a button made wider than it", input(160, 30, 0, true), {50, 7, 60, 16}, std::nullopt, {}},
      {"title centred", input(100, 30, 0, false), {20, 7, 60, 16}, std::nullopt, {}},
      {"image right follows margin and title", withImage(input(100, 30, 3, false), 16, 16), {20, 7, 60, 16},
       Rect{82, 7, 16, 16}, {}},
      {"badge without image", withBadge(input(84, 30, 0, true)), {12, 7, 60, 16}, std::nullopt, {74, -3, 10, 10}},
      {"image left with badge on its corner", withBadge(withImage(input(40, 30, 2, true), 20, 20)),
       {42, 7, 60, 16}, Rect{12, 5, 20, 20}, {25, 0, 10, 10}},
      {"image left, badge held inside", withBadge(withImage(input(30, 30, 2, true), 20, 20)), {42, 7, 60, 16},
       Rect{12, 5, 20, 20}, {20, 0, 10, 10}},
      {"image left without image keeps the padding", input(100, 30, 2, true), {22, 7, 60, 16}, std::nullopt, {}},
      {"overlapping lays out like right", withImage(input(100, 30, 6, true), 16, 16), {12, 7, 60, 16},
       Rect{82, 7, 16, 16}, {}},
  };
  for (const Case& c : cases) {
    const auto layout = corv::ui::roundedButtonFaceLayout(c.in);
    // The layout is optional, and the lines below dereference it, so an empty result has to end
    // the test here.
    ASSERT_TRUE(layout) << c.name;
    EXPECT_EQ(layout->text, c.text) << c.name;
    EXPECT_EQ(layout->image, c.image) << c.name;
    EXPECT_EQ(layout->badge, c.badge) << c.name;
  }
  // These positions yield no layout at all rather than a fallback, so a caller has to check the
  // result before using it.
  for (int position : {1, 4, 5, 7, 8}) EXPECT_FALSE(corv::ui::roundedButtonFaceLayout(input(100, 30, position, true)));
  // The width is title, both margins and one extra point: 60 + 12 + 12 + 1 = 85. The padding of 10
  // counts only together with an image, which adds 16 + 10 = 26 in the next line, where the
  // fractional title width 59.5 also becomes a whole 60.
  EXPECT_EQ(corv::ui::roundedButtonIntrinsicWidth(60, 12, 12, std::nullopt, 10), 85);
  EXPECT_EQ(corv::ui::roundedButtonIntrinsicWidth(59.5, 12, 12, 16.0, 10), 60 + 12 + 26 + 12 + 1);
}

// Walks one input through successive changes instead of a table, so each step inherits the flags
// and sizes set before it.
TEST(RoundedButtonGeometry, DualImageFaces) {
  corv::ui::DualImageFaceLayoutInput in;
  in.face.bounds = {40, 30};
  in.face.text = {60, 16};
  in.face.leftMargin = 12;
  in.face.padding = 10;
  in.face.imagePosition = corv::ui::kImageLeft;
  in.face.image = corv::ui::Size{20, 20};
  in.face.badge = corv::ui::Size{10, 10};
  in.face.showBadge = true;
  // A size alone does not show the second image; showOtherImage is still off for the first layout,
  // which therefore reports no frame for it.
  in.otherImage = corv::ui::Size{10, 10};
  // The badge sits on the image's corner even outside the button.
  auto layout = corv::ui::dualImageFaceLayout(in);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->image, (Rect{12, 5, 20, 20}));
  // Here the badge spans y -10 to 0, outside the bounds, whereas the plain button's layout moves
  // it to y 0 for the same 20 by 20 image and 40 by 30 button.
  EXPECT_EQ(layout->badge, (Rect{27, -10, 10, 10}));
  EXPECT_FALSE(layout->otherImage) << "not shown";
  in.showOtherImage = true;
  layout = corv::ui::dualImageFaceLayout(in);
  EXPECT_EQ(layout->text, (Rect{42, 7, 60, 16}));
  // The second image follows the title by one padding, 42 + 60 + 10 = 112, and is centred in
  // height, (30 - 10) / 2 = 10. The button is just 40 wide, so this frame is not clamped to the
  // bounds either.
  EXPECT_EQ(layout->otherImage, (Rect{112, 10, 10, 10}));
  EXPECT_EQ(layout->otherImage->x - layout->text.maxX(), 10);
  // Image right: no badge, no second image.
  in.face.imagePosition = corv::ui::kImageRight;
  // showBadge and showOtherImage are both still on, so it is the image position alone that
  // suppresses the two frames.
  layout = corv::ui::dualImageFaceLayout(in);
  EXPECT_FALSE(layout->badge);
  EXPECT_FALSE(layout->otherImage);
  in.face.imagePosition = corv::ui::kImageAbove;
  EXPECT_FALSE(corv::ui::dualImageFaceLayout(in));
  // With both images the sum is 60 + 12 + 26 + 20 + 12 + 1 = 131: each image brings its own width
  // plus one padding. Without the second image the 20 drops out and 111 remains.
  EXPECT_EQ(corv::ui::dualImageIntrinsicWidth(59.6, 12, 12, 16.0, 10.0, 10), 60 + 12 + 26 + 20 + 12 + 1);
  EXPECT_EQ(corv::ui::dualImageIntrinsicWidth(59.6, 12, 12, 16.0, std::nullopt, 10), 60 + 12 + 26 + 12 + 1);
}

// A page's button made wider and taller than its title, as the pages lay theirs out: the
// title in its middle, however the title and the frame were given (title first or frame
// first), in every sheet the window's buttons use.
TEST(RoundedButton, AButtonItsOwnerSizedCentresItsTitle) {
  for (const char* sheet : {"secondaryButtonStyleSheet", "mainButtonStyleSheet", "defaultStyleSheet"})
    for (const bool titleFirst : {true, false}) {
      // The assertions are shared by six combinations of sheet and order, so the trace is what
      // tells which one failed.
      SCOPED_TRACE(std::string(sheet) + (titleFirst ? ", title first" : ", frame first"));
      QWidget window;
      // The parent window deletes the button, so the raw pointer needs no cleanup here.
      auto* button = new CorvaneRoundedButtonView(sheet, &window);
      if (titleFirst) button->setTitle("RESTORE DEFAULTS");
      button->setGeometry(300, 484, 160, 30);
      if (!titleFirst) button->setTitle("RESTORE DEFAULTS");
      window.show();
      const auto& face = button->mainButtonFacade();
      // A frame of zero width sitting at x 80 would pass the centring check without any title laid
      // out, so the width is checked first.
      ASSERT_GT(face.textFrame.width, 0);
      // The expected middle is half the button's own size, 160 / 2 = 80 and 30 / 2 = 15, in the
      // button's coordinates; its position 300, 484 in the window plays no part. The tolerance of
      // 2 leaves room for font metrics and rounding.
      EXPECT_NEAR(face.textFrame.x + face.textFrame.width / 2, 80, 2) << "not centred across";
      EXPECT_NEAR(face.textFrame.y + face.textFrame.height / 2, 15, 2) << "not centred up and down";
    }
}

TEST(RoundedDualImageButton, HoverDrawsOverAndTheSecondImageShowsWhenAsked) {
  QWidget window;
  auto* button = new CorvaneRoundedDualImageButtonView(&window);
  button->setStyleSheetKey("secondaryButtonStyleSheet");
  button->loadPropertiesFromStyleSheet();
  button->resize(200, 30);
  button->imagePosition = corv::ui::kImageLeft;
  QPixmap lead(16, 16), other(10, 10);
  lead.fill(Qt::red);
  other.fill(Qt::blue);
  button->setImage(lead);
  button->setTitle("Devices");
  button->setOtherImage(other);
  button->setOtherHoveredImage(other);
  // Measured while the second image has been set but not yet shown, so the difference below is due
  // to the show flag alone.
  const double without = button->intrinsicWidth();
  button->setShowOtherImage(true);
  EXPECT_EQ(button->intrinsicWidth(), without + 10 + 12 - 2) << "10 wide plus one padding (10)";
  // Setting the flag changes the intrinsic width at once but not the frames; those wait for
  // updateLayers, so code that reads a frame in between gets the old one.
  EXPECT_EQ(button->mainButtonFacade().otherImageFrame, corv::ui::Rect{}) << "shown at the next layout";
  button->updateLayers();
  // A reference, not a copy: the opacity checks further down read the current state through it
  // after each event.
  const auto& face = button->mainButtonFacade();
  EXPECT_EQ(face.otherImageFrame.x, std::round(12 + 16 + 10 + face.textFrame.width + 10));
  // Without a hovered image nothing fades in, though the colours change.
  QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), button->mapToGlobal(QPointF(3, 3)));
  QApplication::sendEvent(button, &enter);
  // The second image does have a hovered version at this point. It stays hidden because the
  // leading image has none, so one missing hovered image holds back both.
  EXPECT_EQ(face.otherHoveredImageOpacity, 0);
  EXPECT_EQ(button->backgroundColor(), QColor(68, 70, 70));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button, &leave);
  // Set between a leave and the next enter, so the fade that follows comes from a fresh hover.
  button->setHoveredImage(lead);
  QApplication::sendEvent(button, &enter);
  EXPECT_EQ(face.hoveredImageOpacity, 1);
  EXPECT_EQ(face.otherHoveredImageOpacity, 1);
  // The normal image stays fully drawn beneath the hovered one. CorvaneRoundedButtonView behaves
  // differently: its imageOpacity drops to 0 while hovered.
  EXPECT_EQ(face.imageOpacity, 1);
  QApplication::sendEvent(button, &leave);
  EXPECT_EQ(face.hoveredImageOpacity, 0);
  EXPECT_EQ(face.otherHoveredImageOpacity, 0);
  EXPECT_EQ(face.imageOpacity, 1);
}

TEST(RoundedButton, LoadsItsSheetAndKeepsValuesSetInCode) {
  QWidget window;
  auto* button = new CorvaneRoundedButtonView(&window);
  button->setStyleSheetKey("mainButtonStyleSheet");
  // Assigned before waking, so the sheet's 12 must not overwrite it; the right margin, left alone,
  // does take 12 from the sheet.
  button->buttonLeftMargin = 30.0;
  button->awakeFromNib();
  EXPECT_EQ(button->buttonBackgroundColor, CorvaneAdditions::ostrelCiano());
  EXPECT_EQ(button->buttonHoverBackgroundColor, QColor(102, 242, 226));
  EXPECT_EQ(button->buttonDefaultTextColor(), CorvaneAdditions::ostrelBlack());
  EXPECT_EQ(button->buttonLeftMargin, 30.0);
  EXPECT_EQ(button->buttonRightMargin, 12.0);
  EXPECT_TRUE(button->hoverable);
  // A second key clears the look values and loads them from the sheet found now.
  button->setStyleSheetKey("secondaryButtonStyleSheet");
  // The 30 set in code is gone too: values assigned before a change of key have to be assigned
  // again after it.
  EXPECT_EQ(button->buttonLeftMargin, 12.0);
  EXPECT_EQ(button->buttonBackgroundColor, QColor(47, 49, 50));
}

TEST(RoundedButton, TitlesAreUpperCasedAndRecoloured) {
  CorvaneRoundedButtonView button("mainButtonStyleSheet");
  button.resize(120, 30);
  // The sharp s has no single capital in this conversion and becomes SS, so six characters turn
  // into seven. The text attributes must cover the longer string, which is why each run's colour
  // is checked below.
  button.setTitle("Straße");
  EXPECT_EQ(button.attributedTitle().string(), "STRASSE");
  EXPECT_EQ(button.text(), "STRASSE");
  for (const auto& run : button.attributedTitle().runs())
    EXPECT_EQ(run.attributes.foregroundColor, CorvaneAdditions::ostrelBlack());
  // The title is not set again: enabling and disabling must recolour the existing attributed
  // string by themselves.
  button.setEnabled(false);
  EXPECT_EQ(button.attributedTitle().runs()[0].attributes.foregroundColor, CorvaneAdditions::ostrelLightGray());
  button.setEnabled(true);
  EXPECT_EQ(button.attributedTitle().runs()[0].attributes.foregroundColor, CorvaneAdditions::ostrelBlack());
}

TEST(RoundedButton, PaintsTheMainFill) {
  CorvaneRoundedButtonView button("mainButtonStyleSheet");
  button.resize(120, 30);
  button.setTitle("Go");
  // grab renders the widget without showing it. Pixel 2, 2 lies near the corner, away from the
  // centred title, so it holds the plain fill.
  const QImage image = button.grab().toImage();
  EXPECT_EQ(image.pixelColor(2, 2).rgb(), qRgb(1, 234, 209));
}

TEST(RoundedButton, HoverAndBusyState) {
  QWidget window;
  auto* button = new CorvaneRoundedButtonView("mainButtonStyleSheet", &window);
  button->resize(120, 30);
  // isVisible is true only when the ancestors are shown as well, so the spinner check further down
  // depends on this call.
  window.show();
  // The event is built and sent by hand and is handled before sendEvent returns, so the result
  // does not depend on where the real pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(button, &enter);
  EXPECT_TRUE(button->hovering());
  EXPECT_EQ(button->backgroundColor(), QColor(102, 242, 226));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button, &leave);
  EXPECT_EQ(button->backgroundColor(), CorvaneAdditions::ostrelCiano());

  button->startSpinning();
  EXPECT_TRUE(button->spinner()->isVisible());
  // While the spinner runs the face is made transparent rather than removed, and stopSpinning
  // brings its opacity back to 1.
  EXPECT_EQ(button->mainButtonFacade().opacity, 0);
  EXPECT_EQ(button->backgroundColor(), CorvaneAdditions::ostrelCiano()) << "enabled: normal colour";
  button->stopSpinning();
  EXPECT_FALSE(button->spinner()->isVisible());
  EXPECT_EQ(button->mainButtonFacade().opacity, 1);

  button->setEnabled(false);
  button->startSpinning();
  EXPECT_EQ(button->backgroundColor(), QColor(43, 45, 46));
  button->stopSpinning();
  // The button is still disabled here, so the dark busy colour belongs to being disabled and
  // spinning at once, not to being disabled.
  EXPECT_EQ(button->backgroundColor(), CorvaneAdditions::ostrelCiano());
}

// The button reads the clock of the window it is in, also from deeper inside it, and
// not the clock of another window.
TEST(RoundedButton, TimeButtonWasPressedReadsTheClockOfItsWindow) {
  auto clock = std::make_shared<corv::ui::ManualUIClock>();
  auto otherClock = std::make_shared<corv::ui::ManualUIClock>();
  QWidget window;
  QWidget other;
  // Each window gets its own clock before the press; the button sits one level deeper, in a panel
  // that has none, and has to find the clock through its window.
  corv::ui::UIClock::attach(window, clock);
  corv::ui::UIClock::attach(other, otherClock);
  auto* panel = new QWidget(&window);
  auto* button = new CorvaneRoundedButtonView("mainButtonStyleSheet", panel);
  button->resize(100, 30);
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
  clock->advance(std::chrono::milliseconds(1500));
  otherClock->advance(std::chrono::milliseconds(4000));
  // Read while the button is still held: 1500 ms on its own window's clock gives 1.5 seconds, and
  // the 4000 ms on the other clock must not show.
  EXPECT_DOUBLE_EQ(button->timeButtonWasPressed(), 1.5);
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));

  // A clock handed to the window again replaces the one before.
  auto later = std::make_shared<corv::ui::ManualUIClock>();
  // Swapped between a release and the next press, so press and reading both use the new clock. Its
  // 250 ms give 0.25, and the 1000 ms added to the replaced clock do not count.
  corv::ui::UIClock::attach(window, later);
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
  later->advance(std::chrono::milliseconds(250));
  clock->advance(std::chrono::milliseconds(1000));
  EXPECT_DOUBLE_EQ(button->timeButtonWasPressed(), 0.25);
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
}

TEST(RoundedButton, SlidesToANewTitle) {
  // Declared before the button and so destroyed after it; the animations advance when the test
  // calls advanceBy.
  ManualAnimationDriver driver;
  CorvaneRoundedButtonView button("mainButtonStyleSheet");
  button.resize(120, 30);
  button.setTitle("Next");
  // Titles are compared in upper case: "next" and "Next" both become "NEXT", so there is nothing
  // to slide to.
  button.animateToNewTitle("next", std::nullopt, true);
  EXPECT_FALSE(button.buttonIsAnimating()) << "same title in another case";
  button.animateToNewTitle("Done", std::nullopt, true);
  EXPECT_TRUE(button.buttonIsAnimating());
  // The new face starts one button height (30) away from the old one, before any time has passed.
  EXPECT_EQ(button.transitionalButtonFacade().position.y, 30);
  button.animateToNewTitle("Other", std::nullopt, true);  // dropped while running
  // Midway both faces move together: the old one up out of sight, the new one in.
  for (int step = 0; step < 4 && button.mainButtonFacade().position.y == 0; ++step) driver.advanceBy(50);
  const double mainY = button.mainButtonFacade().position.y;
  EXPECT_LT(mainY, 0);
  EXPECT_GT(mainY, -30);
  // The distance between the faces stays at 30 throughout; with the old face at -12, say, the new
  // one is at 18.
  EXPECT_EQ(button.transitionalButtonFacade().position.y, mainY + 30);
  driver.advanceBy(300);
  EXPECT_FALSE(button.buttonIsAnimating());
  // "DONE" and not "OTHER": a request made during a slide is neither queued nor applied at its
  // end.
  EXPECT_EQ(button.attributedTitle().string(), "DONE");
  EXPECT_EQ(button.mainButtonFacade().position.y, 0);
  EXPECT_TRUE(button.transitionalButtonFacade().hidden);
}

// The device-change button's round as a person makes it: hovered and clicked on a page
// ("YOUR DEVICES", a chevron with its hovered twin), its title slides to one without a
// picture while the pointer leaves, then back: the chevron shows again, not faded out.
TEST(RoundedButton, APictureComesBackUnfadedAfterAHoveredSlide) {
  ManualAnimationDriver driver;
  QWidget window;
  auto* button = new CorvaneRoundedButtonView("mainButtonStyleSheet", &window);
  button->resize(150, 30);
  window.show();
  QPixmap chevron(10, 16), hovered(10, 16);
  chevron.fill(Qt::black);
  hovered.fill(Qt::darkGray);
  button->imagePosition = corv::ui::kImageLeft;
  button->setTitle("Your devices");
  button->setImage(chevron);
  button->setHoveredImage(hovered);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(button, &enter);
  driver.advanceBy(400);
  EXPECT_EQ(button->mainButtonFacade().imageOpacity, 0) << "hovered: the hovered twin shows";
  // Clicked: the title slides to "Add devices", without a picture, as the pointer leaves.
  button->setHoveredImage(std::nullopt);
  button->imagePosition = corv::ui::kNoImage;
  button->animateToNewTitle("Add devices", std::nullopt, false);
  QEvent leave(QEvent::Leave);
  // No time has been advanced since the slide began, so the leave arrives in the middle of it;
  // that overlap is what could strand the image at opacity 0.
  QApplication::sendEvent(button, &leave);
  driver.advanceBy(400);
  ASSERT_FALSE(button->buttonIsAnimating());
  // Another page: back to "Your devices" with its chevron.
  button->setHoveredImage(hovered);
  button->imagePosition = corv::ui::kImageLeft;
  // The chevron travels with the slide as an argument, while its hovered twin was set beforehand
  // on the button, so the two reach the face by different ways.
  button->animateToNewTitle("Your devices", chevron, true);
  driver.advanceBy(400);
  ASSERT_FALSE(button->buttonIsAnimating());
  const auto& face = button->mainButtonFacade();
  // The opacity of a face that holds no image would prove nothing, so the image itself is required
  // first.
  ASSERT_TRUE(face.image);
  EXPECT_EQ(face.imageOpacity, 1) << "the chevron stays faded out";
  EXPECT_EQ(face.hoveredImageOpacity, 0);
  EXPECT_TRUE(face.hoveredImage) << "its hovered twin went to the other face";
}

}  // namespace
