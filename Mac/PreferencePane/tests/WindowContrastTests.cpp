// The window's texts can be read on what the window draws behind them: every colour the
// pages, the header and the footer give their texts has a contrast of at least 4.5:1 with the
// window's background (as the window paints it behind the page area).

#include <gtest/gtest.h>

#include <QApplication>

#include <cmath>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Mac/PreferencePane/tests/ScriptedPaneSurroundings.h"

namespace prefpane::testing {
namespace {

// The relative luminance of a colour, and the contrast ratio of two (WCAG 2).
double luminance(const QColor& colour) {
  auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}
double contrast(const QColor& a, const QColor& b) {
  const double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

struct TextColour {
  const char* texts;
  QColor colour;
};

class WindowContrast : public ::testing::Test, protected ScriptedPaneSurroundings {
 protected:
  WindowContrast() {
    pane = std::make_unique<PrefsPane>(PrefsPane::Context{&host, &loop, &link, &hostDefaults, nullptr, &pages, {}});
    pane->assignMainView();
  }
  // What the window paints behind its pages: the nearest backdrop or filled background.
  QColor windowBackground() const {
    for (const QWidget* view = pane->targetView(); view; view = view->parentWidget()) {
      if (const QVariant backdrop = view->property(PrefsPane::kBackdropColorProperty); backdrop.isValid())
        return backdrop.value<QColor>();
      if (view->autoFillBackground()) return view->palette().color(view->backgroundRole());
    }
    return QApplication::palette().color(QPalette::Window);
  }
  ControllerClassesFactory pages;
  std::unique_ptr<PrefsPane> pane;
};

TEST(ContrastRatio, FollowsTheDefinition) {
  EXPECT_NEAR(contrast(Qt::white, Qt::black), 21.0, 1e-9);
  EXPECT_NEAR(contrast(Qt::white, Qt::white), 1.0, 1e-9);
}

TEST_F(WindowContrast, EveryTextColourOfThePagesReadsOnTheWindowsBackground) {
  const QColor background = windowBackground();
  const TextColour kPageTexts[] = {
      {"inactive tab titles, check box labels, the no-devices page, assignment labels", CorvaneAdditions::ostrelWhite()},
      {"selected tab titles, highlights", CorvaneAdditions::ostrelCiano()},
      {"secondary texts, disabled labels", CorvaneAdditions::ostrelLightGray()},
      {"the header's device name", pane->deviceNameOutlet()->textFieldTextColor().value_or(QColor())},
  };
  for (const TextColour& row : kPageTexts)
    EXPECT_GE(contrast(row.colour, background), 4.5) << row.texts << ": " << row.colour.name().toStdString() << " on "
                                                     << background.name().toStdString();
}

}  // namespace
}  // namespace prefpane::testing
