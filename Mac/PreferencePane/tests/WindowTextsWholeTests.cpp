// The window's texts drawn whole, as a person reads them on the screen: the window from its
// desktop entry on a desktop with a window manager, against the agent with the devices
// scripts/run pairs, reached by clicks; what a text draws is read from the screen's pixels in
// its box (the layout probe gives the box). The Backups page of a signed-out user shows its
// whole text and comes to rest (no spinner turning for a check never made); a corded mouse's
// tour speaks of the mouse; the assignment popup's section headers begin inside their box
// (none cut at its left edge); the cross-computer discovery's failure page shows its text
// whole (no line cut at the top or bottom of its box) and names the mouse in words.

#include "Mac/PreferencePane/tests/DrawnTexts.h"
#include "Mac/PreferencePane/tests/WindowPageTabs.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kMouse = 0x2B030;
constexpr std::uint32_t kCordedMouse = 0x2B028;

// What a text draws in its box: the rows of the box (from its top) and the columns (from its
// left) holding a pixel of the text's colour, or near it (at least half its contrast with the
// background: a glyph's stem, not the faint edge of its smoothing).
struct DrawnInk {
  QRect box;  // on the screen
  DrawnColours colours;
  std::vector<bool> rows, columns;
  // The runs of inked rows: a text's lines.
  std::vector<std::pair<int, int>> lines() const {
    std::vector<std::pair<int, int>> found;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
      if (!rows[static_cast<std::size_t>(y)]) continue;
      if (!found.empty() && found.back().second == y - 1) found.back().second = y;
      else found.push_back({y, y});
    }
    return found;
  }
  std::string describe() const {
    std::string rowsDrawn, columnsDrawn;
    for (bool inked : rows) rowsDrawn += inked ? '#' : '.';
    for (bool inked : columns) columnsDrawn += inked ? '#' : '.';
    return colourName(colours.text) + " on " + colourName(colours.background) + " in " + std::to_string(box.width()) +
           "x" + std::to_string(box.height()) + "; rows " + rowsDrawn + "; columns " + columnsDrawn;
  }
};

std::optional<DrawnInk> drawnInk(const WindowPicture& screen, const ProbedWindow& window, const ProbedWidget& w) {
  const QRect box = w.frame().translated(window.geometry().topLeft()) & QRect(0, 0, screen.width, screen.height);
  const auto colours = drawnColoursIn(screen, box);
  if (!colours || colours->contrast < 2.0) return std::nullopt;
  DrawnInk ink{box, *colours, std::vector<bool>(static_cast<std::size_t>(box.height())),
               std::vector<bool>(static_cast<std::size_t>(box.width()))};
  const double strong = 1.0 + (colours->contrast - 1.0) / 2.0;
  for (int y = 0; y < box.height(); ++y)
    for (int x = 0; x < box.width(); ++x) {
      const std::uint32_t pixel =
          screen.pixels[static_cast<std::size_t>((box.y() + y) * screen.width + box.x() + x)] & 0xFFFFFFu;
      if (contrastRatio(pixel, colours->background) < strong) continue;
      ink.rows[static_cast<std::size_t>(y)] = true;
      ink.columns[static_cast<std::size_t>(x)] = true;
    }
  return ink;
}

class WindowTextsWhole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  }
  void start() { ASSERT_TRUE(rig.startOnSelector()) << rig.failure(); }

  // The widget of that name once it is shown, enabled, reachable and not under a shade.
  std::optional<ProbedWidget> clickable(const char* name) {
    std::optional<ProbedWidget> control;
    const auto found = rig.probeUntil([&](const ProbedWindow& w) {
      control = w.named(name);
      return control && control->o["enabled"].toBool() && control->reachable() && !control->o["underShade"].toBool();
    });
    return found ? control : std::nullopt;
  }
  // The screen once it has come to rest, with the window's layout read on it; false when the
  // window answers no probe or the screen keeps changing.
  bool restingScreen(WindowPicture& screen, ProbedWindow& window) {
    auto rested = rig.screenAtRest();
    if (!rested) return false;
    screen = std::move(rested->screen);
    window = std::move(rested->window);
    return true;
  }
  std::int64_t unitOf(std::uint32_t pid) {
    for (const auto& device : rig.client->getDeviceInfoList())
      if (device.getInteger("productId") == pid) return device.getInteger("unitId");
    return -1;
  }

  DesktopWindowRig rig;
};

// Signed out, the page asks to sign in in two lines at its width (the first ends at "restore
// them on"): both show, the last whole above the box's foot; and the page comes to rest, no
// spinner shown for a sign-in check that is never made.
TEST_F(WindowTextsWhole, TheBackupsPageSignedOutShowsItsWholeTextAndNoSpinner) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(openMoreSettingsItem(rig, nameOf(rig.devices, kMouse), "Backups")) << rig.windowLog();
  ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return w.named("msgTextOutlet").has_value(); }))
      << "the Backups page shows no sign-in text\n" << rig.windowLog();
  WindowPicture screen;
  ProbedWindow window;
  ASSERT_TRUE(restingScreen(screen, window)) << "the Backups page never comes to rest (something turns on it)";
  EXPECT_TRUE(saveScreenPart(screen, {window}, "texts-whole-backups-signed-out"));
  if (const auto spinner = window.named("spinner")) ADD_FAILURE() << "a spinner shows: " << spinner->describe();
  const auto text = window.named("msgTextOutlet");
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->text().startsWith("Sign in to back up your device settings")) << text->describe();
  const auto ink = drawnInk(screen, window, *text);
  ASSERT_TRUE(ink) << "no text drawn in " << text->describe();
  const auto lines = ink->lines();
  EXPECT_GE(lines.size(), 2u) << "the text shows one line of its two: " << ink->describe();
  ASSERT_FALSE(lines.empty());
  EXPECT_LT(lines.back().second, ink->box.height() - 1) << "its last line is cut at the box's foot: " << ink->describe();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The corded mouse's first visit offers its tour: the text speaks of the mouse, not of a
// keyboard.
TEST_F(WindowTextsWhole, TheCordedMousesTourSpeaksOfTheMouse) {
  rig.moreDevices = {"--model", "4:0x2B028:Simulated Corded Mouse"};
  ASSERT_NO_FATAL_FAILURE(start());
  const std::string name = nameOf(rig.moreDevices, kCordedMouse);
  const auto selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, name).has_value(); });
  ASSERT_TRUE(selector) << "no tile for " << name;
  ASSERT_TRUE(rig.click(*tileOf(*selector, name)));
  // The notices of the first visit, each closed in turn, until the one that offers the tour.
  std::optional<ProbedWidget> tour;
  std::vector<std::string> seen;
  for (int round = 0; round < 8 && !tour; ++round) {
    std::optional<ProbedWidget> notice, cancel;
    rig.probeUntil([&](const ProbedWindow& w) {
      notice = w.named("notificationTextOutlet");
      cancel = w.named("cancelButtonOutlet");
      if (!cancel) cancel = w.named("OkButtonOutlet");
      return notice && cancel && cancel->reachable();
    });
    if (!notice) break;
    seen.push_back(notice->text().toStdString());
    if (notice->text().contains("tour", Qt::CaseInsensitive)) {
      tour = notice;
      break;
    }
    rig.click(*cancel);
    rig.probeUntil([&](const ProbedWindow& w) {
      const auto now = w.named("notificationTextOutlet");
      return !now || now->text() != notice->text();
    });
  }
  ASSERT_TRUE(tour) << "no notice offers the tour; seen:\n" << joined(seen) << rig.windowLog();
  EXPECT_TRUE(tour->text().contains("mouse")) << tour->describe();
  EXPECT_FALSE(tour->text().contains("keyboard")) << tour->describe();
  WindowPicture screen;
  ProbedWindow window;
  if (restingScreen(screen, window)) saveScreenPart(screen, {window}, "texts-whole-corded-mouse-tour");
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The mouse button's assignment popup: each section header's text begins inside its box, its
// first pixel column left clear (a text drawn from a point left of its box loses the first
// columns of its first letter there).
TEST_F(WindowTextsWhole, TheAssignmentPopupsSectionHeadersKeepTheirFirstColumn) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(openPage(rig, kMouse)) << rig.windowLog();
  const auto hotspot = clickable("hotspot1");
  ASSERT_TRUE(hotspot) << "no hotspot on the mouse's page";
  rig.click(*hotspot);
  ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.find("OffsetTextFieldCell").empty(); }))
      << "the assignment popup shows no section header\n" << rig.windowLog();
  WindowPicture screen;
  ProbedWindow window;
  ASSERT_TRUE(restingScreen(screen, window)) << "the popup never comes to rest";
  EXPECT_TRUE(saveScreenPart(screen, {window}, "texts-whole-section-headers"));
  int read = 0;
  for (const ProbedWidget& header : window.find("OffsetTextFieldCell")) {
    if (header.visible() != header.frame() || header.text().isEmpty()) continue;
    SCOPED_TRACE(header.describe());
    const auto ink = drawnInk(screen, window, header);
    if (!ink) {
      ADD_FAILURE() << "no text drawn";
      continue;
    }
    ++read;
    EXPECT_FALSE(ink->columns.front()) << "its text is cut at its left edge: " << ink->describe();
    EXPECT_FALSE(ink->rows.back()) << "its text is cut at its foot: " << ink->describe();
  }
  EXPECT_GT(read, 0) << "no section header shows whole in the popup";
  rig.key("Escape");
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The mouse's cross-computer tab (no computer paired in its configuration), its enable: no
// other computer is found, and the sheet ends on its failure page, whose text shows whole
// (its first and last lines inside its box) and names the mouse in words; and so again
// after the page's Try again.
TEST_F(WindowTextsWhole, TheCrossComputerFailurePageShowsItsWholeText) {
  ASSERT_NO_FATAL_FAILURE(start());
  const std::int64_t unit = unitOf(kMouse);
  ASSERT_GE(unit, 0);
  rig.close();
  ASSERT_EQ(rig.window->waitForExit(), 0);
  // No computer paired yet: enable starts a discovery.
  plist::Dictionary travex = thisComputerAlone();
  if (plist::Value* hosts = travex.get("hostsinfos"); hosts && hosts->asArray())
    for (plist::Value& host : *hosts->asArray())
      if (plist::Dictionary* slot = host.asDict()) slot->set("status", plist::Value(0));
  rig.client->setDeviceSettingsUnitIdSettings(kMouse, static_cast<std::uint32_t>(unit),
                                              plist::Dictionary{{"travexSettings", travex}});
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  ASSERT_TRUE(openPage(rig, kMouse)) << rig.windowLog();
  const auto tab = clickable("tab2");
  ASSERT_TRUE(tab) << "no cross-computer tab\n" << rig.windowLog();
  rig.click(*tab);
  const auto enable = clickable("travexEnableButton");
  ASSERT_TRUE(enable) << "no enable button on the cross-computer tab\n" << rig.windowLog();
  rig.click(*enable);
  // The failure page, then again after its Try again (the sheet back at the height it was
  // loaded with).
  for (const char* round : {"first", "after-try-again"}) {
    SCOPED_TRACE(round);
    if (std::string(round) != "first") {
      const auto retry = clickable("travexDiscoveryFailureRetryButton");
      ASSERT_TRUE(retry) << "no Try again on the failure page\n" << rig.windowLog();
      rig.click(*retry);
      ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.named("travexDiscoveryFailurePair"); }))
          << "Try again stays on the failure page";
    }
    ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return w.named("travexDiscoveryFailurePair").has_value(); }))
        << "the discovery does not end on its failure page\n" << rig.windowLog();
    WindowPicture screen;
    ProbedWindow window;
    ASSERT_TRUE(restingScreen(screen, window)) << "the failure page never comes to rest";
    EXPECT_TRUE(saveScreenPart(screen, {window}, std::string("texts-whole-cross-computer-failure-") + round));
    const auto text = window.named("travexDiscoveryFailurePair");
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->text().contains("MOUSE")) << "a word in capitals where the mouse is named: " << text->describe();
    EXPECT_TRUE(text->text().contains("mouse")) << text->describe();
    const auto ink = drawnInk(screen, window, *text);
    ASSERT_TRUE(ink) << "no text drawn in " << text->describe();
    EXPECT_FALSE(ink->rows.front()) << "its first line is cut at the box's top: " << ink->describe();
    EXPECT_FALSE(ink->rows.back()) << "its last line is cut at the box's foot: " << ink->describe();
    EXPECT_GE(ink->lines().size(), 2u) << "its text shows one line: " << ink->describe();
  }
  rig.key("Escape");
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

}  // namespace
}  // namespace prefpane::testing
