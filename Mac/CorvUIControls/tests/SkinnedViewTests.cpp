// Containers that paint their sheet's background, and the borderless see-through window.

#include <gtest/gtest.h>

#include <QApplication>

#include "Mac/CorvUIControls/NSBorderlessTransparentWindow.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/RMSkinnedView.h"

namespace {

using namespace CorvaneAdditions;

// Each row wakes a fresh view and checks the colour it ends up with. An override beats the sheet,
// the sheet beats a colour set earlier, and ignoreStyleSheet leaves that earlier colour in place.
TEST(SkinnedView, PaintsItsSheetsBackground) {
  struct Case {
    const char* name;
    const char* key;  // nullptr: none
    bool alternate;
    std::optional<QColor> colorOverride;
    std::optional<QColor> before;  // colour set before waking
    std::optional<QColor> expected;
    bool opaque;
  };
  const QColor clear(0, 0, 0, 0), red(200, 0, 0);
  const Case cases[] = {
      {"on-boarding sheet", "onBoardingModalSheetStyleSheet", false, {}, {}, ostrelDarkGray(), true},
      {"on-boarding, alternate", "onBoardingModalSheetStyleSheet", true, {}, {}, ostrelGray(), true},
      {"ignore sheet keeps the colour it had", "ignoreStyleSheet", false, {}, red, red, true},
      {"no key: default sheet", nullptr, false, {}, {}, ostrelDarkGray(), true},
      {"clear override", nullptr, false, clear, {}, clear, false},
      {"override wins over the sheet", "modalSheetStyleSheet", false, red, {}, red, true},
  };
  for (const Case& c : cases) {
    QWidget window;
    auto* view = new RMSkinnedView(&window);
    // A null key leaves the key unset; the view then falls back to the default sheet on waking.
    if (c.key) view->setStyleSheetKey(c.key);
    view->setUsingAlternateBackground(c.alternate);
    if (c.before) view->setColor(c.before);
    // Key, alternate flag, earlier colour and override are all in place before awakeFromNib, which
    // is where the sheet is picked up.
    if (c.colorOverride) view->setColorOverride(c.colorOverride);
    view->awakeFromNib();
    EXPECT_EQ(view->color(), c.expected) << c.name;
    // Opacity follows the final colour: alpha 0 makes the view see-through, while the solid
    // colours make it opaque.
    EXPECT_EQ(view->isOpaque(), c.opaque) << c.name;
    if (c.key) {
      EXPECT_EQ(view->styleSheet(), QBStyleSheet::styleSheetForKey(c.key)) << c.name;
    }
  }
}

TEST(SkinnedView, OverrideBackToNilRestoresTheSheetColour) {
  RMSkinnedView view;
  view.setStyleSheet(QBStyleSheet::styleSheetForKey("modalSheetStyleSheet"));
  view.setColorOverride(QColor(1, 2, 3));
  EXPECT_EQ(view.color(), QColor(1, 2, 3));
  // Clearing the override goes back to the sheet set above, so that sheet must have been kept
  // while the override was active.
  view.setColorOverride(std::nullopt);
  EXPECT_EQ(view.color(), ostrelBlack());
  // Without useSkin, waking takes no sheet.
  RMSkinnedView plain;
  plain.setUseSkin(false);
  plain.awakeFromNib();
  EXPECT_EQ(plain.styleSheet(), nullptr);
  EXPECT_FALSE(plain.color());
}

TEST(SkinnedView, PaintsTheColourOffscreen) {
  RMSkinnedView view;
  view.resize(20, 20);
  view.awakeFromNib();
  const QImage image = view.grab().toImage();
  EXPECT_EQ(image.pixelColor(10, 10).rgb(), ostrelDarkGray().rgb());
}

TEST(BorderlessWindow, IsFramelessClearAndHoldsItsContent) {
  QWidget owner;
  owner.show();
  // Although it has an owner as parent widget, it stays a top-level window, which isWindow
  // confirms.
  NSBorderlessTransparentWindow window(QRect(10, 10, 120, 40), &owner);
  EXPECT_TRUE(window.isWindow());
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(window.canBecomeKeyWindow());
  auto* content = new QWidget;
  window.setContentView(content);
  window.show();
  // The content fills the window in the window's own coordinates, so it starts at 0, 0 and not at
  // the 10, 10 given for the screen.
  EXPECT_EQ(content->geometry(), QRect(0, 0, 120, 40));
  EXPECT_EQ(content->parentWidget(), &window);
  // Passing null hands the content back without deleting it. It has no parent afterwards, so the
  // caller must delete it, as the test does below.
  window.setContentView(nullptr);
  EXPECT_EQ(content->parentWidget(), nullptr);
  delete content;
}

}  // namespace
