// The link-style button: placement, hover looks and the disabled chevron.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>

#include "Mac/CorvUIControls/CorvaneURLButtonView.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"

namespace {

using namespace CorvaneAdditions;

// Checks the link button in two parts: the pure function that places title and image, and a live
// button whose title colour and chevron follow hover and enabling. The live test is one long
// sequence in which each step starts from the look that the one before it left behind, so the
// order of its steps matters.
TEST(URLButton, Placement) {
  const auto layout = corv::ui::urlButtonLayout({100, 20}, {60, 16}, {6, 10}, 12, 10, 0, false);
  EXPECT_EQ(layout.title, (corv::ui::Point{14, 2}));
  EXPECT_EQ(layout.image, (corv::ui::Point{84.5, 5.5}));
  EXPECT_EQ(layout.intrinsic, (corv::ui::Size{91, 20}));
  // Only the last flag differs from the call above. The intrinsic height is now the title's own 16
  // and no longer 20.
  EXPECT_EQ(corv::ui::urlButtonLayout({100, 20}, {60, 16}, {6, 10}, 12, 10, 0, true).intrinsic.height, 16);
}

std::optional<QColor> colour(const CorvaneURLButtonView& b) { return b.attributedTitle().attributesAt(0).foregroundColor; }

TEST(URLButton, HoverAndDisabledLooks) {
  QWidget window;
  auto* button = new CorvaneURLButtonView(&window);
  button->resize(150, 20);
  button->setTitle("Learn more");
  button->awakeFromNib();
  EXPECT_EQ(colour(*button), ostrelWhite());
  QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), button->mapToGlobal(QPointF(3, 3)));
  QEvent leave(QEvent::Leave);
  // Without an image only the colour changes.
  QApplication::sendEvent(button, &enter);
  EXPECT_EQ(colour(*button), ostrelCiano());
  EXPECT_FALSE(button->hasImage());
  QApplication::sendEvent(button, &leave);
  // The button was not disabled before; the call itself brings the first chevron, so from here on
  // hovering swaps the image as well.
  button->setEnabled(true);
  EXPECT_EQ(button->imageName(), "rightWhite-chevron");
  QApplication::sendEvent(button, &enter);
  EXPECT_EQ(button->imageName(), "right_Chevron");
  // No leave event was sent, so this call alone has to take the button out of its hover look.
  button->setEnabled(true);
  EXPECT_EQ(button->imageName(), "rightWhite-chevron");
  EXPECT_EQ(colour(*button), ostrelWhite());
  button->setEnabled(false);
  EXPECT_EQ(button->imageName(), "rightWhite-chevron-disabled");
  EXPECT_EQ(colour(*button), ostrelGray());
  // While the button is disabled, the pointer must change neither the image nor the colour.
  QApplication::sendEvent(button, &enter);
  EXPECT_EQ(button->imageName(), "rightWhite-chevron-disabled");
  EXPECT_EQ(colour(*button), ostrelGray());
}

}  // namespace
