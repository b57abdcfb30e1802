// The settings window as a person meets it: started from its desktop entry on a desktop with
// a window manager, against the agent with the devices scripts/run pairs. The walk goes from
// the device selector to the mouse's page and its More Settings, back with "Your devices", to
// a keyboard's page, and closes the window; at each step everything shown lies inside the
// window and inside its parent, and every control a person must click is the widget found
// at its centre. Screenshots of each step go to <build>/Testing/screenshots/window-*.png.
//
// Nothing is lost at close: a change made just before the window closes is in the agent's
// settings after the window has ended, on a bus only this user can reach and on one whose
// socket others may reach. The window opens again at the size and place it was closed at.

#include <map>

#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/tests/DesktopWindowRig.h"
#include "Mac/PreferencePane/tests/PagePlaces.h"
#include "Mac/PreferencePane/tests/StoredChord.h"
#include "Mac/PreferencePane/tests/WindowPageTabs.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kMouse = 0x2B030;
constexpr std::uint32_t kKeyboard = 0x6B35B;

// The device name the window shows, when it lies in the header row above the page; empty
// otherwise.
std::string nameInHeader(const ProbedWindow& w) {
  const auto name = w.named("deviceNameOutlet");
  const auto header = w.named("header");
  const auto page = w.named("myTargetView");
  if (!name || !header || !page) return {};
  if (!header->frame().contains(name->frame()) || header->frame().bottom() >= page->frame().top()) return {};
  return name->text().toStdString();
}

class WindowWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
  }
  DesktopWindowRig rig;
};

TEST_F(WindowWalk, SelectorToMousePageBackToKeyboardPageAndClose) {
  const std::string mouseName = nameOf(rig.devices, kMouse);
  const std::string keyboardName = nameOf(rig.devices, kKeyboard);
  ASSERT_FALSE(mouseName.empty());
  ASSERT_FALSE(keyboardName.empty());
  ASSERT_TRUE(rig.open()) << rig.failure();

  // The selector, with a tile for every device.
  auto selector = rig.probeUntil([&](const ProbedWindow& w) {
    return w.find("prefpane::DeviceSelectorItemView").size() == rig.pairedCount;
  });
  ASSERT_TRUE(selector) << rig.windowLog();
  ASSERT_TRUE(rig.dismissNotices()) << rig.windowLog();
  selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, mouseName).has_value(); });
  ASSERT_TRUE(selector);
  EXPECT_EQ(layoutFaults(*selector), std::vector<std::string>{}) << joined(layoutFaults(*selector));
  EXPECT_TRUE(rig.screenshot("window-selector")) << rig.failure();

  // Hovering a tile shows its device in the header: the keyboard's, then the mouse's.
  const auto keyboardTile = tileOf(*selector, keyboardName);
  ASSERT_TRUE(keyboardTile);
  ASSERT_TRUE(rig.hover(*keyboardTile));
  EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return nameInHeader(w) == keyboardName; }))
      << "the header does not show the hovered keyboard";
  const auto mouseTile = tileOf(*selector, mouseName);
  ASSERT_TRUE(mouseTile);
  ASSERT_TRUE(rig.hover(*mouseTile));
  const auto hovered = rig.probeUntil([&](const ProbedWindow& w) { return nameInHeader(w) == mouseName; });
  EXPECT_TRUE(hovered) << "the header does not show the hovered mouse";
  if (hovered) {
    EXPECT_EQ(layoutFaults(*hovered), std::vector<std::string>{}) << joined(layoutFaults(*hovered));
  }

  // Its click opens the mouse's page; the footer leads back with "Your devices".
  ASSERT_TRUE(rig.click(*mouseTile));
  auto mousePage = rig.probeUntil([&](const ProbedWindow& w) {
    const auto button = w.named("addDeviceOutlet");
    return w.find("prefpane::DeviceSelectorItemView").empty() && button && button->text() == "YOUR DEVICES";
  });
  ASSERT_TRUE(mousePage) << rig.windowLog();
  // The first visit's tour, if one is up, lies inside the window too; closed, the page shows.
  EXPECT_EQ(layoutFaults(*mousePage), std::vector<std::string>{}) << joined(layoutFaults(*mousePage));
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  mousePage = rig.probe();
  ASSERT_TRUE(mousePage);
  EXPECT_EQ(layoutFaults(*mousePage), std::vector<std::string>{}) << joined(layoutFaults(*mousePage));
  EXPECT_EQ(nameInHeader(*mousePage), mouseName) << "the header does not name the page's device";
  const auto footer = mousePage->named("footer");
  const auto power = mousePage->named("powerStateImageOutlet");
  ASSERT_TRUE(footer);
  EXPECT_TRUE(power && footer->frame().contains(power->frame())) << "no power state in the footer";
  EXPECT_TRUE(rig.screenshot("window-mouse-page")) << rig.failure();

  // Its More Settings sheet lies inside the window; its OK button closes it.
  ASSERT_TRUE(mousePage->named("moreSettings")) << "no More Settings button on the mouse page";
  ASSERT_TRUE(rig.click(*mousePage->named("moreSettings")));
  const auto sheet = rig.probeUntil([](const ProbedWindow& w) { return w.named("okButton").has_value(); });
  ASSERT_TRUE(sheet) << rig.windowLog();
  EXPECT_EQ(layoutFaults(*sheet), std::vector<std::string>{}) << joined(layoutFaults(*sheet));
  EXPECT_TRUE(rig.screenshot("window-more-settings")) << rig.failure();
  ASSERT_TRUE(rig.click(*sheet->named("okButton")));
  mousePage = rig.probeUntil([](const ProbedWindow& w) {
    return !w.named("okButton") && w.find("prefpane::QBUIUnresponsiveView").empty();
  });
  ASSERT_TRUE(mousePage) << "More Settings did not close";

  ASSERT_TRUE(rig.click(*mousePage->named("addDeviceOutlet")));
  selector = rig.probeUntil([&](const ProbedWindow& w) {
    const auto button = w.named("addDeviceOutlet");
    return tileOf(w, keyboardName).has_value() && button && button->text() == "ADD DEVICES";
  });
  ASSERT_TRUE(selector) << "\"Your devices\" did not lead back to the selector\n" << rig.windowLog();
  EXPECT_EQ(layoutFaults(*selector), std::vector<std::string>{}) << joined(layoutFaults(*selector));

  // The keyboard's page.
  ASSERT_TRUE(rig.click(*tileOf(*selector, keyboardName)));
  auto keyboardPage = rig.probeUntil([&](const ProbedWindow& w) {
    const auto button = w.named("addDeviceOutlet");
    return w.find("prefpane::DeviceSelectorItemView").empty() && nameInHeader(w) == keyboardName && button &&
           button->text() == "YOUR DEVICES";
  });
  ASSERT_TRUE(keyboardPage) << rig.windowLog();
  EXPECT_EQ(layoutFaults(*keyboardPage), std::vector<std::string>{}) << joined(layoutFaults(*keyboardPage));
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  keyboardPage = rig.probe();
  ASSERT_TRUE(keyboardPage);
  EXPECT_EQ(layoutFaults(*keyboardPage), std::vector<std::string>{}) << joined(layoutFaults(*keyboardPage));
  EXPECT_TRUE(rig.screenshot("window-keyboard-page")) << rig.failure();

  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

// The mouse's page reached from the selector, its notices closed; nullopt when it does not
// come.
std::optional<ProbedWindow> openMousePage(DesktopWindowRig& rig, const std::string& mouseName);

// The window made larger by its window manager: on the pages of both tabs of the mouse the
// side picture and everything else stays whole inside what it lies in, and the page, laid
// out by hand at its own size, follows the window: it keeps its layout, centred in the
// grown page area.
TEST_F(WindowWalk, AResizedWindowKeepsThePagesWhole) {
  const std::string mouseName = nameOf(rig.devices, kMouse);
  ASSERT_FALSE(mouseName.empty());
  ASSERT_TRUE(rig.open()) << rig.failure();
  auto page = openMousePage(rig, mouseName);
  ASSERT_TRUE(page) << rig.failure() << rig.windowLog();
  const QRect before = page->geometry();
  // Each tab's layout at the window's own size.
  std::map<std::string, std::map<QString, QRect>> placesBefore;
  QSize areaBefore;
  for (const char* tab : {"POINT & SCROLL", "BUTTONS"}) {
    const auto now = rig.probe();
    ASSERT_TRUE(now);
    const auto shown = openTab(rig, *now, tab);
    ASSERT_TRUE(shown && shown->named("myTargetView"));
    EXPECT_EQ(layoutFaults(*shown), std::vector<std::string>{}) << tab << " before the resize:\n" << joined(layoutFaults(*shown));
    placesBefore[tab] = pagePlaces(*shown);
    areaBefore = shown->named("myTargetView")->frame().size();
  }
  const QSize wanted(before.width() + 160, before.height() + 80);
  rig.x->moveResize(rig.shownWindow(), before.x(), before.y(), wanted.width(), wanted.height());
  ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return w.geometry().size() == wanted; }))
      << "the window manager did not size the window";
  for (const char* tab : {"POINT & SCROLL", "BUTTONS"}) {
    SCOPED_TRACE(tab);
    const auto now = rig.probe();
    ASSERT_TRUE(now);
    const auto last = openTab(rig, *now, tab);
    ASSERT_TRUE(last);
    EXPECT_EQ(layoutFaults(*last), std::vector<std::string>{}) << joined(layoutFaults(*last));
    const auto area = last->named("myTargetView");
    ASSERT_TRUE(area);
    const QSize grown = area->frame().size() - areaBefore;
    EXPECT_EQ(grown, QSize(160, 80)) << "the page area does not grow with the window";
    const QPoint centred(grown.width() / 2, grown.height() / 2);
    const auto moves = unlikeMoves(placesBefore[tab], pagePlaces(*last), centred);
    EXPECT_EQ(moves, std::vector<std::string>{}) << "the page is not centred in the grown window:\n" << joined(moves);
    const std::string shown = last->named("scrollDirection") ? "point-and-scroll" : "buttons";
    EXPECT_TRUE(rig.screenshot("window-resized-mouse-" + shown)) << rig.failure();
  }
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The window made larger as a person does it, by dragging its frame's bottom-right corner
// (the window manager resizes it): on the mouse's point & scroll tab, where the side picture
// stands at the right, and on its buttons tab the picture's box lies whole inside the page
// and the window, and what shows of it is all of it.
TEST_F(WindowWalk, AWindowResizedByDraggingItsCornerKeepsTheSidePictureWhole) {
  const std::string mouseName = nameOf(rig.devices, kMouse);
  ASSERT_FALSE(mouseName.empty());
  ASSERT_TRUE(rig.open()) << rig.failure();
  auto page = openMousePage(rig, mouseName);
  ASSERT_TRUE(page) << rig.failure() << rig.windowLog();
  // Pressed on the corner and moved out in steps, each step followed by the window, then let
  // go. On a busy machine the window manager may not yet take a press on the frame of a
  // window it has only just placed: a drag it never began (the window still its size after a
  // few seconds) is let go and made again from the corner as probed then; the last try waits
  // for each step as long as any wait does.
  const std::string display = rig.display->name();
  constexpr int kSteps = 5;
  constexpr int kTries = 4;
  QRect before, frame;
  std::string fault;
  bool dragged = false;
  for (int attempt = 1; attempt <= kTries && !dragged; ++attempt) {
    const bool last = attempt == kTries;
    // The window holding still (the same frame twice) before the press.
    std::optional<ProbedWindow> still;
    QRect seen;
    ASSERT_TRUE(waitFor([&] {
      still = rig.probe();
      const QRect now = still ? ProbedWidget::rect(still->o["frameGeometry"]) : QRect();
      const bool same = !now.isEmpty() && now == seen;
      seen = now;
      return same;
    })) << "the window never held still";
    before = still->geometry();
    frame = seen;
    const QPoint corner = frame.bottomRight() - QPoint(1, 1);
    ASSERT_TRUE(xtestMove(display, corner.x(), corner.y()));
    ASSERT_TRUE(xtestLeftButton(display, true));
    // The first move past the press starts the window manager's drag.
    ASSERT_TRUE(xtestMove(display, corner.x() + 1, corner.y() + 1));
    dragged = true;
    for (int step = 1; step <= kSteps && dragged; ++step) {
      const QPoint to(corner.x() + 200 * step / kSteps, corner.y() + 100 * step / kSteps);
      ASSERT_TRUE(xtestMove(display, to.x(), to.y()));
      // The window manager follows the pointer: the window as wide as the drag has come.
      const int wide = before.width() + 200 * step / kSteps - 4;
      const auto follows = [&](const ProbedWindow& w) { return w.geometry().width() >= wide; };
      bool followed = false;
      if (last || step > 1) {
        followed = rig.probeUntil(follows).has_value();
      } else {
        for (auto until = std::chrono::steady_clock::now() + 5s; !followed && std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(50ms)) {
          const auto now = rig.probe();
          followed = now && follows(*now);
        }
      }
      if (!followed) {
        const auto now = rig.probe();
        const QRect size = now ? now->geometry() : QRect();
        fault = "try " + std::to_string(attempt) + ", step " + std::to_string(step) + " of the drag from the corner at " +
                std::to_string(corner.x()) + "," + std::to_string(corner.y()) + " to " + std::to_string(to.x()) + "," +
                std::to_string(to.y()) + ": the window is " + std::to_string(size.width()) + "x" +
                std::to_string(size.height()) + ", not " + std::to_string(wide) + " wide or more";
        dragged = false;
      }
    }
    ASSERT_TRUE(xtestLeftButton(display, false));
  }
  ASSERT_TRUE(dragged) << fault;
  const auto grown = rig.probeUntil([&](const ProbedWindow& w) {
    return w.geometry().width() > before.width() + 100 && w.geometry().height() > before.height() + 50;
  });
  ASSERT_TRUE(grown) << "the window manager did not resize the window from its corner (frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                     << frame.height() << ", window " << before.x() << "," << before.y() << " " << before.width() << "x"
                     << before.height() << ")";
  for (const char* tab : {"POINT & SCROLL", "BUTTONS"}) {
    SCOPED_TRACE(tab);
    const auto now = rig.probe();
    ASSERT_TRUE(now);
    const auto shown = openTab(rig, *now, tab);
    ASSERT_TRUE(shown);
    const auto picture = shown->named("sideDeviceImage");
    ASSERT_TRUE(picture) << "no side picture";
    const QRect box = picture->frame();
    EXPECT_TRUE(QRect(QPoint(0, 0), shown->geometry().size()).contains(box)) << "outside the window: " << picture->describe();
    EXPECT_TRUE(picture->parentFrame().contains(box)) << "cut by the page at x=" << picture->parentFrame().right() + 1
                                                      << ": " << picture->describe();
    EXPECT_EQ(picture->visible(), box) << "only part of it shows: " << picture->describe();
    EXPECT_EQ(layoutFaults(*shown), std::vector<std::string>{}) << joined(layoutFaults(*shown));
    const std::string name = shown->named("scrollDirection") ? "point-and-scroll" : "buttons";
    EXPECT_TRUE(rig.screenshot("window-corner-resized-mouse-" + name)) << rig.failure();
  }
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The application popup of the mouse's page, its list of applications reached with "Add
// application", on a desktop where an application with a made-up name far too long for its
// row is installed: the row shows the name's beginning and an ellipsis, the text fits its
// box, and the row (which the name lets the pointer through to) has the whole name as its
// tool tip.
TEST_F(WindowWalk, TheApplicationPopupCutsALongNameWithAnEllipsisAndTipsItWhole) {
  const std::string mouseName = nameOf(rig.devices, kMouse);
  ASSERT_FALSE(mouseName.empty());
  const QString longName = "Aardvark Corvane Made-Up Application Whose Name Runs On Far Past Its Row";
  const fs::path apps = rig.home / "apps";
  fs::create_directories(apps / "share/applications");
  fs::create_directories(apps / "bin");
  const fs::path program = apps / "bin/corvane-made-up-application";
  std::ofstream(program) << "#!/bin/sh\n";
  fs::permissions(program, fs::perms::owner_all);
  QImage icon(48, 48, QImage::Format_ARGB32);
  icon.fill(QColor(40, 120, 200));
  ASSERT_TRUE(icon.save(QString::fromStdString((apps / "icon.png").string())));
  std::ofstream(apps / "share/applications/com.corvane.MadeUpApplication.desktop")
      << "[Desktop Entry]\nType=Application\nName=" << longName.toStdString() << "\nExec=" << program.string()
      << "\nIcon=" << (apps / "icon.png").string() << "\n";
  rig.windowEnvironment = {"XDG_DATA_DIRS=" + (apps / "share").string() + ":/usr/local/share:/usr/share"};
  ASSERT_TRUE(rig.open()) << rig.failure();
  const auto page = openMousePage(rig, mouseName);
  ASSERT_TRUE(page) << rig.failure() << rig.windowLog();
  const auto button = page->named("appSpecificSettingsButton");
  ASSERT_TRUE(button) << "no application button on the mouse's page";
  ASSERT_TRUE(rig.click(*button));
  const auto labelled = [](const ProbedWindow& w, const std::function<bool(const QString&)>& wanted) {
    std::optional<ProbedWidget> found;
    for (const ProbedWidget& label : w.find("QLabel"))
      if (!found && wanted(label.text()) && label.visible() == label.frame()) found = label;
    return found;
  };
  const auto isAdd = [](const QString& text) { return text.compare("Add application", Qt::CaseInsensitive) == 0; };
  const auto popup = rig.probeUntil([&](const ProbedWindow& w) { return labelled(w, isAdd).has_value(); });
  ASSERT_TRUE(popup) << "the popup offers no \"Add application\"\n" << rig.windowLog();
  ASSERT_TRUE(rig.click(*labelled(*popup, isAdd)));
  const QString beginning = longName.left(16);
  const auto isLong = [&](const QString& text) { return text.startsWith(beginning); };
  const auto list = rig.probeUntil([&](const ProbedWindow& w) { return labelled(w, isLong).has_value(); });
  ASSERT_TRUE(list) << "the list of applications does not show " << longName.toStdString() << "\n" << rig.windowLog();
  EXPECT_TRUE(rig.screenshot("window-application-popup-long-name"));
  const ProbedWidget name = *labelled(*list, isLong);
  EXPECT_TRUE(name.text().endsWith(QChar(0x2026))) << "cut without an ellipsis: " << name.describe();
  EXPECT_NE(name.text(), longName) << "shown whole in a row too narrow for it: " << name.describe();
  EXPECT_TRUE(name.o["textFits"].toBool()) << "its text runs past its box: " << name.describe();
  std::optional<ProbedWidget> row;
  for (const ProbedWidget& cell : list->find("QBUIAppSSTableCellView"))
    if (cell.frame().contains(name.frame())) row = cell;
  ASSERT_TRUE(row) << "no row holds the name";
  EXPECT_EQ(row->o["toolTip"].toString(), longName) << "the row does not tip the whole name: " << row->describe();
  rig.key("Escape");
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// More Settings' Software page as a person reads it: each of its texts shows whole, its
// box inside what is in view, its lines (a wrapped text's every one) in the box. The page
// slides in: it is read once it holds still (on a busy machine the slide may be caught
// midway), and a text cut still at the ceiling fails.
static std::vector<std::string> softwarePageFaults(const ProbedWindow& page) {
  std::vector<std::string> faults;
  int texts = 0;
  const auto software = page.named("MoreSettingsSoftware");
  if (!software) return {"no Software page"};
  const QRect area = software->visible();
  for (const ProbedWidget& w : page.widgets()) {
    if (w.visible().isEmpty() || !w.o["ancestors"].toString().split('/').contains("MoreSettingsSoftware")) continue;
    if (w.text().trimmed().isEmpty()) continue;
    ++texts;
    if (!area.contains(w.frame()))
      faults.push_back("out of the page's view, which shows " + std::to_string(area.x()) + "," + std::to_string(area.y()) +
                       " " + std::to_string(area.width()) + "x" + std::to_string(area.height()) + ": " + w.describe());
    if (w.visible() != w.frame())
      faults.push_back("only part of its box shows (" + std::to_string(w.visible().width()) + "x" +
                       std::to_string(w.visible().height()) + " of it): " + w.describe());
    if (w.o.contains("textFits") && !w.o["textFits"].toBool())
      faults.push_back("its lines need more than its box: " + w.describe());
  }
  if (texts < 4) faults.push_back("the page shows too few texts to read: " + std::to_string(texts));
  return faults;
}

TEST_F(WindowWalk, TheSoftwarePageShowsEachOfItsTextsWhole) {
  const std::string mouseName = nameOf(rig.devices, kMouse);
  ASSERT_FALSE(mouseName.empty());
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, mouseName).has_value(); }));
  ASSERT_TRUE(openMoreSettingsItem(rig, mouseName, "Software")) << rig.windowLog();
  ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) {
    const auto version = w.named("versionTextFieldOutlet");
    return w.named("MoreSettingsSoftware") && version && !version->text().trimmed().isEmpty();
  })) << "the Software page does not show\n"
      << rig.windowLog();
  if (!rig.probeUntil([](const ProbedWindow& w) { return softwarePageFaults(w).empty(); })) {
    const auto last = rig.probe();
    ASSERT_TRUE(last) << "the window cannot be read";
    ADD_FAILURE() << joined(softwarePageFaults(*last));
  }
  EXPECT_TRUE(rig.screenshot("window-more-settings-software")) << rig.failure();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

std::optional<ProbedWindow> openMousePage(DesktopWindowRig& rig, const std::string& mouseName) {
  if (!rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, mouseName).has_value(); })) return std::nullopt;
  if (!rig.dismissNotices()) return std::nullopt;
  const auto selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, mouseName).has_value(); });
  if (!selector || !rig.click(*tileOf(*selector, mouseName))) return std::nullopt;
  if (!rig.probeUntil([&](const ProbedWindow& w) { return w.find("prefpane::DeviceSelectorItemView").empty(); }))
    return std::nullopt;
  if (!rig.dismissNotices()) return std::nullopt;
  return rig.probeUntil([](const ProbedWindow& w) { return w.named("hotspot1").has_value(); });
}

// The keystroke editor of the middle button, from the popup its hotspot opens: the
// keystroke row (titled `keystrokeRow`, the English title by default) wheeled into view and
// clicked. The window with the editor, or nullopt with the reason in `why`.
std::optional<ProbedWindow> openKeystrokeEditor(DesktopWindowRig& rig, const ProbedWidget& hotspot, std::string& why,
                                                const QString& keystrokeRow = "Keystroke Assignment") {
  const auto fail = [&](std::string reason) {
    why = std::move(reason);
    return std::optional<ProbedWindow>();
  };
  if (!rig.click(hotspot)) return fail("no click");
  auto row = [&](const ProbedWindow& w) -> std::optional<ProbedWidget> {
    for (const ProbedWidget& widget : w.widgets())
      if (widget.text() == keystrokeRow && widget.o["button"].toBool()) return widget;
    return std::nullopt;
  };
  // A row of the popup's list in view: the wheel over it scrolls the list.
  auto popupList = [](const ProbedWindow& w) -> std::optional<ProbedWidget> {
    for (const ProbedWidget& widget : w.find("CorvaneRadioboxView"))
      if (widget.visible() == widget.frame()) return widget;
    return std::nullopt;
  };
  auto popup = rig.probeUntil([&](const ProbedWindow& w) { return row(w).has_value() && popupList(w).has_value(); });
  if (!popup) return fail("the popup lists no keystroke task\n" + rig.windowLog());
  // Wheeled into view, then picked.
  for (int turn = 0; turn < 40; ++turn) {
    const auto now = rig.probe();
    const auto r = now ? row(*now) : std::nullopt;
    if (!r) return fail("the keystroke row went");
    if (r->visible() == r->frame() && r->reachable()) break;
    // The list opens at its top: the row lies below its view.
    if (!rig.wheel(*popupList(*now), 1)) return fail("no wheel");
    if (!rig.probeUntil([&](const ProbedWindow& w) { return row(w) && row(w)->frame() != r->frame(); }))
      return fail("the wheel does not move the popup's list: " + r->describe());
  }
  popup = rig.probeUntil([&](const ProbedWindow& w) { return row(w) && row(w)->visible() == row(w)->frame(); });
  if (!popup) {
    const auto last = rig.probe();
    const auto r = last ? row(*last) : std::nullopt;
    why = "the keystroke row does not scroll into view: " +
          (r ? r->describe() + " visible " + std::to_string(r->visible().y()) + "+" + std::to_string(r->visible().height())
             : std::string("no row"));
    return std::nullopt;
  }
  if (!rig.click(*row(*popup))) return fail("no click");
  auto editor = rig.probeUntil([](const ProbedWindow& w) { return w.named("textFieldOutlet").has_value(); });
  if (!editor) why = "the keystroke editor does not open\n" + rig.windowLog();
  return editor;
}

// Whether the widget's part on the window's screen shows drawn text: besides its ground (its
// most frequent colour) several other shades, as the edges of letters give; a flat strip
// of one or two colours shows none.
bool drawsText(DesktopWindowRig& rig, const ProbedWidget& widget) {
  const WindowPicture picture = rig.x->grab(rig.xWindow);
  const QRect part = widget.visible().intersected(QRect(0, 0, picture.width, picture.height));
  std::map<std::uint32_t, int> colours;
  for (int y = part.top(); y <= part.bottom(); ++y)
    for (int x = part.left(); x <= part.right(); ++x) ++colours[picture.pixels[static_cast<std::size_t>(y * picture.width + x)]];
  return colours.size() > 4;
}

// The mouse's unit id as the agent lists it.
std::optional<std::uint32_t> mouseUnit(DesktopWindowRig& rig) {
  for (const plist::Dictionary& d : rig.client->getDeviceInfoList())
    if (d.getInteger("productId") == kMouse) return static_cast<std::uint32_t>(d.getInteger("unitId"));
  return std::nullopt;
}

// What the window's log says as the keystroke field's capture begins and ends.
constexpr const char* kFieldArmed = "Keystroke entry field got the focus";
constexpr const char* kFieldEnded = "Keystroke entry field lost the focus";

// How often the window's log says `line`.
std::size_t timesSaid(DesktopWindowRig& rig, const std::string& line) {
  std::size_t seen = 0;
  const std::string log = rig.windowLog();
  for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++seen;
  return seen;
}

// The keystroke editor of the middle button: a chord typed into it is stored by the agent,
// and the editor opened again, in the window as the host runs it, shows that chord, drawn
// in its field before any click.
TEST_F(WindowWalk, TheKeystrokeEditorReopenedShowsTheStoredChord) {
  const std::string mouseName = nameOf(rig.devices, kMouse);
  ASSERT_FALSE(mouseName.empty());
  ASSERT_TRUE(rig.open()) << rig.failure();
  auto page = openMousePage(rig, mouseName);
  ASSERT_TRUE(page) << rig.failure() << rig.windowLog();
  const auto unit = mouseUnit(rig);
  ASSERT_TRUE(unit);
  auto chordStored = [&] { return holdsCtrlShiftK(rig.client->getDeviceSettingsUnitId(kMouse, *unit), "0x52"); };

  std::string why;
  auto editor = openKeystrokeEditor(rig, *page->named("hotspot1"), why);
  ASSERT_TRUE(editor) << why;
  ASSERT_TRUE(rig.click(*editor->named("textFieldOutlet")));
  ASSERT_TRUE(waitFor([&] { return rig.windowLog().find("Keystroke entry field got the focus") != std::string::npos; }))
      << rig.windowLog();
  ASSERT_TRUE(rig.chord({"Control_L", "Shift_L", "k"}));
  ASSERT_TRUE(waitFor(chordStored)) << "the agent does not hold the chord\n" << rig.windowLog();
  editor = rig.probeUntil([](const ProbedWindow& w) {
    const auto field = w.named("textFieldOutlet");
    return field && !field->text().isEmpty() && field->text() != "(Press Key Combination)";
  });
  ASSERT_TRUE(editor) << "the field shows no chord";
  const QString shown = editor->named("textFieldOutlet")->text();
  // The middle button's popup opened again shows the chord in its editor and changes nothing.
  auto reopenedShowsTheChord = [&](const char* when) {
    ASSERT_TRUE(rig.click(*page->named("hotspot1")));
    const auto field = [](const ProbedWindow& w) { return w.named("textFieldOutlet"); };
    const auto reopened = rig.probeUntil([&](const ProbedWindow& w) { return field(w) && field(w)->text() == shown; });
    const auto last = rig.probe();
    EXPECT_TRUE(reopened) << when << ": the editor does not show " << shown.toStdString() << " but "
                          << (last && field(*last) ? field(*last)->text().toStdString() : std::string("no field")) << "\n"
                          << rig.windowLog();
    if (reopened) {
      EXPECT_TRUE(waitFor([&] { return drawsText(rig, *field(*reopened)); }))
          << when << ": the field draws no text: " << field(*reopened)->describe();
    }
    EXPECT_TRUE(chordStored()) << when << ": the chord changed";
  };
  ASSERT_TRUE(rig.key("Escape"));
  ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.named("textFieldOutlet"); })) << "the popup stays";

  // Opened again: the editor shows the chord.
  page = rig.probeUntil([](const ProbedWindow& w) { return w.named("hotspot1").has_value(); });
  ASSERT_TRUE(page);
  reopenedShowsTheChord("the popup opened again");
  ASSERT_TRUE(rig.key("Escape"));
  ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.named("textFieldOutlet"); })) << "the popup stays";

  // The window closed and started again: its editor shows the chord the agent holds.
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
  ASSERT_TRUE(rig.open()) << rig.failure();
  page = openMousePage(rig, mouseName);
  ASSERT_TRUE(page) << rig.failure() << rig.windowLog();
  reopenedShowsTheChord("the window started again");
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// A chord whose key's press the desktop takes for itself: the X server switches the virtual
// terminal on Control+Alt+F5 and passes the window only F5's release. The field, armed again
// in the reopened editor, goes on showing the chord the agent holds (Control + Alt + M,
// typed before) and capturing until Escape; the agent still holds that chord.
TEST_F(WindowWalk, TheKeystrokeFieldShowsTheStoredChordAfterAReleaseWithoutItsPress) {
  const std::string mouseName = nameOf(rig.devices, kMouse);
  ASSERT_FALSE(mouseName.empty());
  ASSERT_TRUE(rig.open()) << rig.failure();
  const auto page = openMousePage(rig, mouseName);
  ASSERT_TRUE(page) << rig.failure() << rig.windowLog();
  const auto unit = mouseUnit(rig);
  ASSERT_TRUE(unit);
  auto chordStored = [&] { return holdsKeystroke(rig.client->getDeviceSettingsUnitId(kMouse, *unit), "0x52", 16, 2); };
  const auto field = [](const ProbedWindow& w) { return w.named("textFieldOutlet"); };
  // The editor of the middle button opened, its field clicked and its capture begun.
  auto armTheField = [&] {
    std::string why;
    const auto editor = openKeystrokeEditor(rig, *page->named("hotspot1"), why);
    if (!editor) return why;
    const std::size_t before = timesSaid(rig, kFieldArmed);
    if (!rig.click(*field(*editor))) return std::string("no click");
    if (!waitFor([&] { return timesSaid(rig, kFieldArmed) > before; }))
      return "the field is not armed\n" + rig.windowLog();
    return std::string();
  };
  auto closeThePopup = [&] {
    ASSERT_TRUE(rig.key("Escape"));
    ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return !field(w); })) << "the popup stays";
    ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return w.named("hotspot1").has_value(); }));
  };

  ASSERT_EQ(armTheField(), "");
  ASSERT_TRUE(rig.chord({"Control_L", "Alt_L", "m"}));
  ASSERT_TRUE(waitFor(chordStored)) << "the agent does not hold the chord\n" << rig.windowLog();
  const auto typed = rig.probeUntil([&](const ProbedWindow& w) {
    return field(w) && !field(w)->text().isEmpty() && field(w)->text() != "(Press Key Combination)";
  });
  ASSERT_TRUE(typed) << "the field shows no chord";
  const QString shown = field(*typed)->text();
  ASSERT_TRUE(waitFor([&] { return timesSaid(rig, kFieldEnded) > 0; })) << "the capture goes on\n" << rig.windowLog();
  ASSERT_NO_FATAL_FAILURE(closeThePopup());

  ASSERT_EQ(armTheField(), "");
  const std::size_t endedBefore = timesSaid(rig, kFieldEnded);
  ASSERT_TRUE(rig.chord({"Control_L", "Alt_L", "F5"}));
  // Escape after the chord: once the capture has ended, the chord's keys have been read.
  ASSERT_TRUE(rig.key("Escape"));
  ASSERT_TRUE(waitFor([&] { return timesSaid(rig, kFieldEnded) > endedBefore; })) << rig.windowLog();
  const auto after = rig.probeUntil([&](const ProbedWindow& w) { return field(w).has_value(); });
  ASSERT_TRUE(after) << "the editor went: F5's release ended the capture and Escape closed the popup";
  EXPECT_EQ(field(*after)->text().toStdString(), shown.toStdString());
  EXPECT_EQ(timesSaid(rig, kFieldEnded), endedBefore + 1) << "F5's release ended the capture\n" << rig.windowLog();
  ASSERT_NO_FATAL_FAILURE(closeThePopup());
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
  EXPECT_TRUE(chordStored()) << "the chord changed";
}

// Escape and a click beside the keystroke field end its capture without a chord: Escape in
// the capture leaves the editor open, the next Escape closes it; after a click on the
// editor's text beside the field, Escape closes the popup. The agent, once the window has
// ended (its last changes delivered), does not hold the Escape key (usage 41) as the
// button's keystroke.
TEST_F(WindowWalk, EscapeAndAClickBesideTheKeystrokeFieldEndItsCapture) {
  const std::string mouseName = nameOf(rig.devices, kMouse);
  ASSERT_FALSE(mouseName.empty());
  ASSERT_TRUE(rig.open()) << rig.failure();
  const auto page = openMousePage(rig, mouseName);
  ASSERT_TRUE(page) << rig.failure() << rig.windowLog();
  const auto unit = mouseUnit(rig);
  ASSERT_TRUE(unit);
  auto said = [&](const std::string& line) { return timesSaid(rig, line); };
  struct Case {
    const char* what;
    // What ends the capture, the editor still open.
    std::function<void(const ProbedWindow& editor)> end;
  };
  const Case cases[] = {
      {"Escape", [&](const ProbedWindow&) { rig.key("Escape"); }},
      {"a click beside the field",
       [&](const ProbedWindow& editor) {
         for (const ProbedWidget& w : editor.find("QLabel"))
           if (w.text().startsWith("Click the field")) rig.click(w);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    const auto editor = openKeystrokeEditor(rig, *page->named("hotspot1"), why);
    ASSERT_TRUE(editor) << why;
    const std::size_t armedBefore = said(kFieldArmed), endedBefore = said(kFieldEnded);
    ASSERT_TRUE(rig.click(*editor->named("textFieldOutlet")));
    ASSERT_TRUE(waitFor([&] { return said(kFieldArmed) > armedBefore; })) << rig.windowLog();
    c.end(*editor);
    ASSERT_TRUE(waitFor([&] { return said(kFieldEnded) > endedBefore; })) << "the capture goes on\n" << rig.windowLog();
    EXPECT_TRUE(rig.probe() && rig.probe()->named("textFieldOutlet")) << "the editor went with the capture";
    // Out of the capture, Escape is the popup's again.
    ASSERT_TRUE(rig.key("Escape"));
    ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.named("textFieldOutlet"); })) << "the popup stays";
    ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return w.named("hotspot1").has_value(); }))
        << "the page does not come back under the closed popup\n" << rig.windowLog();
  }
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
  const plist::Dictionary settings = rig.client->getDeviceSettingsUnitId(kMouse, *unit);
  const plist::Dictionary* controls = settings.getDict("controlIDPreferences");
  const plist::Dictionary* entry = controls ? controls->getDict("0x52") : nullptr;
  const plist::Dictionary* data = entry ? entry->getDict("assignmentData") : nullptr;
  const plist::Dictionary* task = data ? data->getDict("0x49") : nullptr;
  EXPECT_FALSE(task && task->getInteger("keystroke", -1) == 41) << "Escape was stored as the keystroke";
}

// A chord captured with Control, Alt and Super held is named with the words of the window's
// string tables, in an English and in a Japanese session: in the keystroke field and in the
// middle button's hover text on the mouse page, once the agent holds it; the hover text,
// longer than its label's width, shows whole (wrapped, nothing cut). Each language captures
// its own key, so that each shows a capture of its own.
TEST_F(WindowWalk, ACapturedChordIsNamedWithTheTablesWordsInTheFieldAndTheHoverText) {
  const std::string mouseName = nameOf(rig.devices, kMouse);
  ASSERT_FALSE(mouseName.empty());
  const auto unit = mouseUnit(rig);
  ASSERT_TRUE(unit);
  struct Language {
    const char* locale;
    const char* keysym;  // the chord's key, its keyboard usage and the table's key of its name
    std::int64_t usage;
    const char* keyName;
  };
  const Language languages[] = {{"en_US", "Next", 78, "PageDown"}, {"ja_JP", "Prior", 75, "PageUp"}};
  for (const Language& language : languages) {
    SCOPED_TRACE(language.locale);
    const BuildWindowTexts texts(language.locale);
    auto word = [&](const char* key) { return QString::fromStdString(texts.resources().XlocalizedStringForKey(key)); };
    for (const char* key : {"Option", "Command"}) EXPECT_NE(word(key), key) << "the table has no word for " << key;
    // Modifiers in the order of their usages, then the key.
    const QString chord =
        word("Control") + " + " + word("Option") + " + " + word("Command") + " + " + word(language.keyName);
    auto chordStored = [&] {
      return holdsKeystroke(rig.client->getDeviceSettingsUnitId(kMouse, *unit), "0x52", language.usage, 3);
    };

    rig.windowEnvironment = {std::string("LANG=") + language.locale + ".UTF-8"};
    ASSERT_TRUE(rig.open()) << rig.failure();
    const auto page = openMousePage(rig, mouseName);
    ASSERT_TRUE(page) << rig.failure() << rig.windowLog();
    std::string why;
    const auto editor = openKeystrokeEditor(rig, *page->named("hotspot1"), why, word("KeystrokeAssignment"));
    ASSERT_TRUE(editor) << why;
    ASSERT_TRUE(rig.click(*editor->named("textFieldOutlet")));
    ASSERT_TRUE(waitFor([&] {
      return rig.windowLog().find("Keystroke entry field got the focus") != std::string::npos;
    })) << rig.windowLog();
    ASSERT_TRUE(rig.chord({"Control_L", "Alt_L", "Super_L", language.keysym}));
    ASSERT_TRUE(waitFor(chordStored)) << "the agent does not hold the chord\n" << rig.windowLog();
    using Finder = std::function<std::optional<ProbedWidget>(const ProbedWindow&)>;
    auto shownIn = [&](const char* what, const Finder& widget) {
      auto names = [&](const ProbedWindow& w) {
        const auto found = widget(w);
        return found && found->text().contains(chord);
      };
      const auto shown = rig.probeUntil(names);
      const auto last = rig.probe();
      const auto found = last ? widget(*last) : std::nullopt;
      EXPECT_TRUE(shown) << what << " does not name " << chord.toStdString() << ": "
                         << (found ? found->describe() : std::string("none shown"));
      return shown;
    };
    shownIn("the field", [](const ProbedWindow& w) { return w.named("textFieldOutlet"); });
    ASSERT_TRUE(rig.key("Escape"));
    ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.named("textFieldOutlet"); })) << "the popup stays";
    ASSERT_TRUE(rig.hover(*page->named("hotspot1")));
    const auto hovered = shownIn("the hover text", [](const ProbedWindow& w) {
      const auto top = w.named("labelAssignmentTop");
      return top ? top : w.named("labelAssignmentSide");
    });
    if (hovered) {
      EXPECT_EQ(layoutFaults(*hovered), std::vector<std::string>{}) << joined(layoutFaults(*hovered));
      EXPECT_TRUE(rig.screenshot(std::string("window-hover-text-") + language.locale)) << rig.failure();
    }
    rig.close();
    EXPECT_EQ(rig.window->waitForExit(), 0);
  }
}

// The mouse's guided tour, which its first visit opens, on its list page: the notices of the
// first start closed, the mouse's tile clicked.
std::optional<ProbedWindow> openMousesTourList(DesktopWindowRig& rig, const std::string& mouseName) {
  if (!rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, mouseName).has_value(); })) return std::nullopt;
  if (!rig.dismissNotices()) return std::nullopt;
  const auto selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, mouseName).has_value(); });
  if (!selector || !rig.click(*tileOf(*selector, mouseName))) return std::nullopt;
  // The tour begins with the mouse's presentation, whose end takes it on to the search.
  const auto begun = rig.probeUntil([&](const ProbedWindow& w) {
    return w.named("OptimizedAppView").has_value() || w.named(kPresentation).has_value();
  });
  if (!begun || (begun->named(kPresentation) && !rig.finishPresentation())) return std::nullopt;
  return rig.probeUntil([&](const ProbedWindow& w) { return w.named("OptimizedAppView").has_value(); });
}

// The mouse's guided tour, which its first visit opens, on its list page after the
// application scan found none of the applications it has profiles for: an opaque sheet over
// the page (the page's picture does not show through beside the tour's), no empty list, one
// Continue, which leads to the all-set page, whose one Continue closes the tour.
TEST_F(WindowWalk, TheMousesTourShowsOnePictureNoEmptyListAndOneWorkingContinue) {
  const std::string mouseName = nameOf(rig.devices, kMouse);
  ASSERT_FALSE(mouseName.empty());
  ASSERT_TRUE(rig.open()) << rig.failure();
  const QString sheetName = "XX_2B030Onboarding";
  auto continues = [](const ProbedWindow& w) {
    std::vector<ProbedWidget> found;
    for (const ProbedWidget& b : w.widgets())
      if (b.o["button"].toBool() && !b.visible().isEmpty() && b.text().contains("continue", Qt::CaseInsensitive))
        found.push_back(b);
    return found;
  };
  const auto list = openMousesTourList(rig, mouseName);
  ASSERT_TRUE(list) << "the tour does not reach its list page\n" << rig.failure() << rig.windowLog();
  EXPECT_TRUE(rig.screenshot("window-mouse-tour-list")) << rig.failure();
  const auto sheet = list->named(sheetName);
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->o["fillsBackground"].toBool()) << "the page shows through the tour";
  const auto picture = list->named("deviceImage");
  ASSERT_TRUE(picture);
  EXPECT_FALSE(picture->reachable()) << "the page's picture is not under the tour";
  EXPECT_FALSE(list->named("optimizedAppsTableView")) << "an empty list is shown";
  const auto first = continues(*list);
  ASSERT_EQ(first.size(), 1u) << "Continue buttons on the list page";
  ASSERT_TRUE(rig.click(first.front()));
  const auto allSet = rig.probeUntil([&](const ProbedWindow& w) { return w.named("allSetText").has_value(); });
  ASSERT_TRUE(allSet) << "Continue does not lead to the all-set page\n" << rig.windowLog();
  const auto last = continues(*allSet);
  ASSERT_EQ(last.size(), 1u) << "Continue buttons on the all-set page";
  ASSERT_TRUE(rig.click(last.front()));
  EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return !w.named(sheetName); })) << "Continue does not close the tour";
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The mouse's guided tour in a Japanese session, where the web engine runs: it begins with
// the mouse's presentation, whose last page ends it with its own 続ける; the tour's sheet
// shows no 続ける of its own beside the presentation, on any of its pages.
TEST_F(WindowWalk, TheMousesTourShowsNoContinueOfItsOwnBesideItsPresentation) {
  const std::string mouseName = nameOf(rig.devices, kMouse);
  ASSERT_FALSE(mouseName.empty());
  rig.windowEnvironment = {"LANG=ja_JP.UTF-8"};
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, mouseName).has_value(); }));
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  const auto selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, mouseName).has_value(); });
  ASSERT_TRUE(selector && rig.click(*tileOf(*selector, mouseName)));
  const auto shown = rig.probeUntil([](const ProbedWindow& w) { return w.named(kPresentation).has_value(); });
  ASSERT_TRUE(shown) << "the mouse's first visit shows no presentation on its tour\n" << rig.windowLog();
  ASSERT_TRUE(shown->named("XX_2B030Onboarding")) << "the presentation is not the tour's";
  int pages = 0;
  for (; pages < 8; ++pages) {
    SCOPED_TRACE("presentation page " + std::to_string(pages + 1));
    ASSERT_FALSE(rig.settledScreen().pixels.empty()) << "the presentation's page does not hold still";
    const auto now = rig.probe();
    const auto view = now ? now->named(kPresentation) : std::nullopt;
    if (!view) break;
    const std::vector<ProbedWidget> own = shownButtonsTitled(*now, "続ける");
    EXPECT_TRUE(own.empty()) << "the tour's own 続ける beside its presentation:\n" << described(own);
    EXPECT_TRUE(rig.screenshot("window-mouse-tour-ja-presentation-" + std::to_string(pages + 1))) << rig.failure();
    rig.click(DesktopWindowRig::presentationMainButton(*view));
  }
  EXPECT_GE(pages, 1);
  EXPECT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.named(kPresentation); }))
      << "the presentation's last page does not end it";
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The mouse's guided tour in a Japanese session, gone through to its all-set page: its one
// 続ける there is sized to its title, the title drawn whole inside the button.
TEST_F(WindowWalk, TheMousesJapaneseTourShowsItsLastContinueWhole) {
  const std::string mouseName = nameOf(rig.devices, kMouse);
  ASSERT_FALSE(mouseName.empty());
  rig.windowEnvironment = {"LANG=ja_JP.UTF-8"};
  ASSERT_TRUE(rig.open()) << rig.failure();
  const auto list = openMousesTourList(rig, mouseName);
  ASSERT_TRUE(list) << "the tour does not reach its list page\n" << rig.failure() << rig.windowLog();
  // The list page goes on without installing profiles.
  const auto onward = list->named("optimizedAppsButton");
  ASSERT_TRUE(onward) << "the list page has no button that goes on";
  ASSERT_TRUE(rig.click(*onward));
  const auto allSet = rig.probeUntil([](const ProbedWindow& w) {
    return w.named("allSetText").has_value() && shownButtonsTitled(w, "続ける").size() == 1;
  });
  ASSERT_TRUE(allSet) << onward->describe() << " does not lead to the all-set page with one 続ける\n" << rig.windowLog();
  EXPECT_TRUE(rig.screenshot("window-mouse-tour-ja-all-set"));
  const ProbedWidget last = shownButtonsTitled(*allSet, "続ける").front();
  EXPECT_TRUE(last.o["textFits"].toBool()) << "its title does not fit: " << last.describe();
  EXPECT_EQ(layoutFaults(*allSet), std::vector<std::string>{}) << joined(layoutFaults(*allSet));
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The tour's close button, as a person finds it on the list page: a button of its own size
// that a click at its centre reaches; the click closes the tour onto the mouse's page, whose
// feature-tour button opens the tour again.
TEST_F(WindowWalk, TheMousesTourClosesWithItsCloseButton) {
  const std::string mouseName = nameOf(rig.devices, kMouse);
  ASSERT_FALSE(mouseName.empty());
  ASSERT_TRUE(rig.open()) << rig.failure();
  const QString sheetName = "XX_2B030Onboarding";
  const auto list = openMousesTourList(rig, mouseName);
  ASSERT_TRUE(list) << "the tour does not reach its list page\n" << rig.failure() << rig.windowLog();
  ASSERT_TRUE(list->named(sheetName));
  const auto close = list->named("closeButton");
  ASSERT_TRUE(close) << "no close button on the tour";
  EXPECT_GE(close->visible().width(), 24) << close->describe();
  EXPECT_GE(close->visible().height(), 24) << close->describe();
  EXPECT_FALSE(close->text().trimmed().isEmpty()) << "the close button shows nothing: " << close->describe();
  EXPECT_TRUE(close->reachable()) << "covered by " << close->at().toStdString() << ": " << close->describe();
  EXPECT_EQ(layoutFaults(*list), std::vector<std::string>{}) << joined(layoutFaults(*list));
  ASSERT_TRUE(rig.click(*close));
  const auto page = rig.probeUntil([&](const ProbedWindow& w) {
    const auto name = w.named("deviceNameOutlet");
    return !w.named(sheetName) && name && name->text().toStdString() == mouseName;
  });
  ASSERT_TRUE(page) << "the close button does not close the tour\n" << rig.windowLog();
  // Closed once, it opens again from the page's feature-tour button.
  const auto tourButton = rig.probeUntil([](const ProbedWindow& w) {
    const auto button = w.named("featureTourButton");
    return button && button->reachable() && !button->o["underShade"].toBool();
  });
  ASSERT_TRUE(tourButton) << "the page shows no feature-tour button a click reaches";
  EXPECT_EQ(layoutFaults(*tourButton), std::vector<std::string>{}) << joined(layoutFaults(*tourButton));
  ASSERT_TRUE(rig.click(*tourButton->named("featureTourButton")));
  EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
    return w.named(sheetName).has_value() || w.named(kPresentation).has_value();
  })) << "the feature-tour button opens no tour\n" << rig.windowLog();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The dial keyboard's guided tour, which its first visit opens, page by page: its sheet's
// pages and its presentation, gone through with their main buttons; each page of the sheet
// shows at most one Continue, and a page with one is left by it, until the tour ends.
TEST_F(WindowWalk, TheDialKeyboardsTourShowsOneContinueOnEachPage) {
  constexpr std::uint32_t kDialKeyboard = 0x6B350;
  const QString sheetName = "VantorOnboarding";
  const std::string name = nameOf(rig.devices, kDialKeyboard);
  ASSERT_FALSE(name.empty());
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, name).has_value(); }));
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  const auto selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, name).has_value(); });
  ASSERT_TRUE(selector && rig.click(*tileOf(*selector, name)));
  const auto begun = rig.probeUntil([&](const ProbedWindow& w) {
    return w.named(sheetName).has_value() || w.named(kPresentation).has_value();
  });
  ASSERT_TRUE(begun) << "the dial keyboard's first visit opens no tour\n" << rig.windowLog();
  // A page as it stays (the same report three times over); nullopt when it never does.
  const auto settledPage = [&] {
    std::optional<ProbedWindow> last;
    int same = 0;
    return rig.probeUntil([&](const ProbedWindow& w) {
      same = last && QJsonDocument(last->o["widgets"].toArray()).toJson() == QJsonDocument(w.o["widgets"].toArray()).toJson()
                 ? same + 1
                 : 0;
      last = w;
      return same >= 3;
    });
  };
  const auto continues = [](const ProbedWindow& w) {
    std::vector<ProbedWidget> found;
    for (const ProbedWidget& b : w.widgets())
      if (b.o["button"].toBool() && !b.visible().isEmpty() && b.text().contains("continue", Qt::CaseInsensitive))
        found.push_back(b);
    return found;
  };
  int pagesWithContinue = 0;
  for (int page = 0; page < 10; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    // The next page: the tour's end, its presentation, or a page that goes on with Continue.
    const auto next = rig.probeUntil([&](const ProbedWindow& w) {
      return !w.named(sheetName) || w.named(kPresentation) || !continues(w).empty();
    });
    ASSERT_TRUE(next) << "the tour shows neither its presentation nor a Continue, nor ends\n" << rig.windowLog();
    if (!next->named(sheetName)) break;
    if (next->named(kPresentation)) {
      EXPECT_TRUE(rig.screenshot("window-dial-tour-page-" + std::to_string(page + 1))) << rig.failure();
      ASSERT_TRUE(rig.finishPresentation()) << "the tour's presentation does not end\n" << rig.windowLog();
      continue;
    }
    const auto now = settledPage();
    ASSERT_TRUE(now) << "the tour's page does not hold still";
    const std::vector<ProbedWidget> found = continues(*now);
    EXPECT_TRUE(rig.screenshot("window-dial-tour-page-" + std::to_string(page + 1))) << rig.failure();
    EXPECT_LE(found.size(), 1u) << "Continue buttons on one page:\n" << described(found);
    if (found.empty()) continue;
    ++pagesWithContinue;
    const QString before = QJsonDocument(now->o["widgets"].toArray()).toJson();
    ASSERT_TRUE(rig.click(found.front()));
    ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
      return QJsonDocument(w.o["widgets"].toArray()).toJson() != before;
    })) << "Continue changes nothing: " << found.front().describe();
  }
  EXPECT_GE(pagesWithContinue, 1) << "no page of the tour offers Continue\n" << rig.windowLog();
  const auto end = rig.probeUntil([&](const ProbedWindow& w) { return !w.named(sheetName); });
  if (!end) {
    const auto last = rig.probe();
    std::vector<ProbedWidget> buttons;
    if (last)
      for (const ProbedWidget& b : last->widgets())
        if (b.o["button"].toBool() && !b.visible().isEmpty() && !b.o["underShade"].toBool()) buttons.push_back(b);
    const std::string log = rig.windowLog();
    ADD_FAILURE() << "the tour does not end; its page's buttons:\n"
                  << described(buttons) << log.substr(log.size() > 8000 ? log.size() - 8000 : 0);
  }
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

}  // namespace
}  // namespace prefpane::testing
