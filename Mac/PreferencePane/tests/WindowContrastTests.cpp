// The window's texts as a person reads them: the window started from its desktop entry on a
// desktop with a window manager, against the agent with the devices scripts/run pairs, walked
// by clicks through its pages (the selector, the mouse's buttons with a hotspot's label, its
// point & scroll with the scroll direction's list open, the application popup, every More
// Settings page, the keyboards' pages and their tabs (the touch keyboard's touchpad tab too),
// the mouse's cross-computer tab, the
// notices of a desktop without a browser and, for root, of a presentation the web engine
// cannot show). On each, the screen is grabbed and
// every shown text of the window and of what it opened over it is read there: its drawn
// colour has a contrast of at least 4.5:1 with the pixels behind it, no text is cut or
// covered, none shows a string table's key. The add-devices sheet, the middle button's
// popup after each switch of its task, the dial's popups and the cross-computer tab before
// its set-up are read the same way. Screenshots of each step go to
// <build>/Testing/screenshots/contrast-*.png for review.

#include <QJsonArray>
#include <QJsonDocument>

#include <fstream>

#include "Mac/PreferencePane/tests/DrawnTexts.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kMouse = 0x2B030;
constexpr std::uint32_t kKeyboard = 0x6B35B;
constexpr std::uint32_t kDialKeyboard = 0x6B350;
constexpr std::uint32_t kTouchKeyboard = 0x6B353;

TEST(DrawnColours, TheBoxesColoursAndTheirContrastAreReadFromThePixels) {
  EXPECT_NEAR(contrastRatio(0xFFFFFF, 0x000000), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(0x585A5B, 0x000000), 3.03, 0.01);
  // A box of 10x4 pixels: its background, and a stroke of the text's colour with one
  // blended edge pixel.
  struct Case {
    const char* what;
    std::uint32_t background, text, edge;
    int strokePixels;
    double contrast;
  };
  const Case kCases[] = {
      {"white text on black", 0x000000, 0xFFFFFF, 0x808080, 6, 21.0},
      {"black text on black: one colour only", 0x000000, 0x000000, 0x000000, 6, 1.0},
      {"dark grey on black", 0x000000, 0x585A5B, 0x2C2D2D, 6, 3.03},
      {"black text on white", 0xFFFFFF, 0x000000, 0x808080, 6, 21.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    WindowPicture screen{12, 6, std::vector<std::uint32_t>(72, 0xFF000000u | c.background)};
    for (int i = 0; i < c.strokePixels; ++i) screen.pixels[static_cast<std::size_t>(2 * 12 + 2 + i)] = 0xFF000000u | c.text;
    screen.pixels[2 * 12 + 1] = 0xFF000000u | c.edge;
    // Outside the box: a white border the reading must not take for text.
    for (int x = 0; x < 12; ++x) screen.pixels[static_cast<std::size_t>(x)] = 0xFFFFFFFFu;
    const auto drawn = drawnColoursIn(screen, QRect(1, 1, 10, 4));
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->background, c.background);
    EXPECT_EQ(drawn->text, c.contrast > 1.0 ? c.text : c.background);
    EXPECT_NEAR(drawn->contrast, c.contrast, 0.01);
  }
  EXPECT_FALSE(drawnColoursIn(WindowPicture{4, 4, std::vector<std::uint32_t>(16)}, QRect(8, 8, 3, 3)));
}

TEST(DrawnColours, RawKeysAreToldFromTexts) {
  for (const char* key : {"EnterApplicationName", "TravexDiscoveryFailurePair", "NO_OPTIMIZED_APP", "Searching_Apps"})
    EXPECT_TRUE(looksLikeRawKey(key)) << key;
  for (const char* text : {"Pointer speed", "POINT & SCROLL", "OK", "Corvane", "F1-F12", "YOUR DEVICES", "MacBook",
                           "Simulated Mouse", "Bluetooth"})
    EXPECT_FALSE(looksLikeRawKey(text)) << text;
}

// Where the windows show a gesture player, on the screen.
std::vector<QRect> playersIn(const std::vector<ProbedWindow>& windows) {
  std::vector<QRect> players;
  for (const ProbedWindow& window : windows)
    for (const ProbedWidget& player : window.find("prefpane::AnimationLooper"))
      players.push_back(player.visible().translated(window.geometry().topLeft()));
  return players;
}

class WindowContrast : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startOnSelector()) << rig.failure();
  }
  void TearDown() override {
    if (!rig.window) return;
    for (const std::string& line : measured) std::printf("%s\n", line.c_str());
  }

  // The window once it has stopped changing (the same report three times over).
  std::optional<ProbedWindow> settled() {
    std::optional<ProbedWindow> last;
    int same = 0;
    rig.probeUntil([&](const ProbedWindow& w) {
      same = last && QJsonDocument(last->o["widgets"].toArray()).toJson() == QJsonDocument(w.o["widgets"].toArray()).toJson()
                 ? same + 1
                 : 0;
      last = w;
      return same >= 2;
    });
    return last;
  }

  // Reads every shown text on the screen as it is now, as step `step`; `popup`: the name of
  // a popup open over the page.
  void review(const std::string& step, const QString& popup = {}) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(settled()) << "the window does not settle";
    // The screen as it stays; a gesture player shown plays on, and the rest of the screen settles.
    const std::vector<QRect> moving = playersIn(rig.shownWindows());
    const auto rested = rig.screenAtRest(moving);
    ASSERT_TRUE(rested) << "the window answers no probe, or the screen beside its players does not come to rest";
    const WindowPicture& screen = rested->screen;
    const std::vector<ProbedWindow> windows = rig.shownWindows();
    EXPECT_TRUE(saveScreenPart(screen, windows, "contrast-" + step));
    const TextReview seen = reviewTexts(windows, screen, popup);
    EXPECT_FALSE(seen.texts.empty()) << "no text read";
    EXPECT_EQ(seen.faults, std::vector<std::string>{}) << joined(seen.faults);
    if (const auto worst = seen.worst()) {
      char line[512];
      std::snprintf(line, sizeof line, "%-28s lowest contrast %5.2f:1 (%s on %s) %s", step.c_str(), worst->drawn.contrast,
                    colourName(worst->drawn.text).c_str(), colourName(worst->drawn.background).c_str(),
                    worst->widget.c_str());
      measured.push_back(line);
    }
  }

  // The "YOUR DEVICES" button's chevron, left of its title, stands out of the button's
  // colour as a control's picture must (3:1), on every page that shows the button.
  void chevronReads(const std::string& step) {
    SCOPED_TRACE(step);
    const auto back = rig.probeUntil([](const ProbedWindow& w) {
      const auto b = w.named("addDeviceOutlet");
      return b && b->text() == "YOUR DEVICES";
    });
    ASSERT_TRUE(back) << "no YOUR DEVICES button";
    const QRect button = back->named("addDeviceOutlet")->visible();
    const QRect chevron(button.left() + 4, button.top() + 4, 18, button.height() - 8);
    std::optional<DrawnColours> drawn;
    waitFor([&] {
      drawn = drawnColoursIn(rig.x->grab(rig.xWindow), chevron);
      return drawn && drawn->contrast >= 3.0;
    });
    ASSERT_TRUE(drawn);
    EXPECT_GE(drawn->contrast, 3.0) << "the chevron reads at " << drawn->contrast << ":1 ("
                                    << colourName(drawn->text) << " on " << colourName(drawn->background) << ")";
  }

  // A shown widget of the window whose text (upper-cased) is `title`, or of that name.
  std::optional<ProbedWidget> titled(const QString& title) {
    const auto now = rig.probe();
    if (!now) return std::nullopt;
    for (const ProbedWidget& w : now->widgets())
      if (!w.visible().isEmpty() && w.text().toUpper() == title) return w;
    return now->named(title);
  }

  // The device's page from the selector, its first-visit notices and tours closed.
  bool openPage(std::uint32_t pid) {
    const std::string name = nameOf(rig.devices, pid);
    if (name.empty()) return false;
    // On a device's page: back to the list first, as soon as its back button can be
    // reached (not after waiting out the ceiling for a tile that page never shows); a
    // click the window was not yet ready for is made again.
    std::optional<ProbedWindow> selector;
    auto clicked = std::chrono::steady_clock::time_point{};
    waitFor([&] {
      const auto now = rig.probe();
      if (!now) return false;
      if (tileOf(*now, name)) {
        selector = now;
        return true;
      }
      if (std::chrono::steady_clock::now() - clicked > std::chrono::seconds(2)) {
        if (const auto back = titled("YOUR DEVICES"); back && back->reachable() && rig.click(*back))
          clicked = std::chrono::steady_clock::now();
      }
      return false;
    });
    if (!selector) return false;
    rig.click(*tileOf(*selector, name));
    const auto page = rig.probeUntil([&](const ProbedWindow& w) {
      const auto shown = w.named("deviceNameOutlet");
      return w.find("prefpane::DeviceSelectorItemView").empty() && shown && shown->text().toStdString() == name;
    });
    return page && rig.dismissNotices();
  }

  // Clicks the widget of that title or name; false when none shows.
  bool clickOn(const QString& title) {
    const auto target = titled(title);
    return target && rig.click(*target);
  }

  // Every tab of the page shown, each reviewed as `<prefix>-tab<N>`.
  void reviewEveryTab(const std::string& prefix) {
    for (int tab = 0; tab < 4; ++tab) {
      const QString name = QString("tab%1").arg(tab);
      const auto button = titled(name);
      if (!button || !button->o["enabled"].toBool()) continue;
      rig.click(*button);
      // The touchpad's gesture player shows once its tab has faded in, and plays on: read
      // the tab with it, where the rest of the screen settles.
      if (button->text() == "TOUCHPAD") {
        EXPECT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.find("prefpane::AnimationLooper").empty(); }))
            << prefix << ": the touchpad tab shows no gesture player\n" << rig.windowLog();
      }
      review(prefix + "-" + button->text().toLower().replace(' ', '-').replace('&', "and").toStdString());
    }
  }

  DesktopWindowRig rig;
  std::vector<std::string> measured;
};

TEST_F(WindowContrast, EveryTextOfEveryPageReadsOnWhatIsDrawnBehindIt) {
  review("selector");

  // The mouse: its buttons, a hotspot's label, its point & scroll with the scroll direction's
  // list open.
  ASSERT_TRUE(openPage(kMouse)) << rig.failure() << rig.windowLog();
  review("mouse-buttons");
  chevronReads("mouse");
  if (const auto hotspot = titled("hotspot1")) {
    rig.hover(*hotspot);
    EXPECT_TRUE(rig.probeUntil([](const ProbedWindow& w) {
      return w.named("labelAssignmentTop") || w.named("labelAssignmentSide");
    })) << "hovering the hotspot shows no label";
    review("mouse-hotspot-label");
    // Its assignment popup, with its section headers, then expanded ("Less").
    rig.click(*hotspot);
    const auto popup = rig.probeUntil([](const ProbedWindow& w) {
      const auto more = w.named("moreLessButton");
      return more && more->reachable();
    });
    EXPECT_TRUE(popup) << "the assignment popup does not open\n" << rig.windowLog();
    if (popup) {
      review("mouse-assignment-popup", "contentsView");
      rig.click(*popup->named("moreLessButton"));
      settled();
      review("mouse-assignment-popup-expanded", "contentsView");
    }
    rig.key("Escape");
    EXPECT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.named("moreLessButton"); })) << "the popup stays";
    const auto footer = titled("footer");
    if (footer) rig.hover(*footer);
  } else {
    ADD_FAILURE() << "no hotspot on the mouse's page";
  }
  ASSERT_TRUE(clickOn("tab1")) << "no point & scroll tab";
  ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return w.named("scrollDirection").has_value(); }))
      << "the point & scroll tab does not open";
  review("mouse-point-and-scroll");
  ASSERT_TRUE(clickOn("scrollDirection"));
  EXPECT_TRUE(waitFor([&] { return rig.probe() && rig.shownWindows().size() > 1; })) << "the list does not open";
  review("mouse-scroll-direction-list");
  // A click on the button closes the list, choosing nothing. As a person clicks: the release
  // comes once the window has handled the press (the list, past its guard, has gone for it).
  const auto listButton = titled("scrollDirection");
  ASSERT_TRUE(listButton);
  ASSERT_TRUE(waitFor([&] {
    if (!rig.probe()) return false;
    for (const ProbedWindow& w : rig.shownWindows())
      for (const ProbedWidget& widget : w.widgets())
        if (widget.o["clickGuardOver"].toBool()) return true;
    return false;
  })) << "the list takes no click";
  ASSERT_TRUE(rig.hover(*listButton));
  ASSERT_TRUE(xtestLeftButton(rig.display->name(), true));
  EXPECT_TRUE(waitFor([&] { return rig.probe() && rig.shownWindows().size() == 1; })) << "the press leaves the list up";
  ASSERT_TRUE(xtestLeftButton(rig.display->name(), false));
  // Two turns of the window's loop after the release: a list it opened again shows.
  ASSERT_TRUE(rig.probe() && rig.probe());
  EXPECT_EQ(rig.shownWindows().size(), 1u) << "the release opens the list again";

  // Every page of More Settings.
  ASSERT_TRUE(clickOn("moreSettings")) << "no More Settings on the mouse page";
  const auto sheet = rig.probeUntil([](const ProbedWindow& w) { return w.named("okButton").has_value(); });
  ASSERT_TRUE(sheet) << rig.windowLog();
  const std::vector<ProbedWidget> items = sheet->find("CorvaneButtonMatrixCell");
  EXPECT_GE(items.size(), 2u) << "More Settings lists no pages";
  for (const ProbedWidget& item : items) {
    rig.click(item);
    review("more-settings-" + item.text().toLower().replace(' ', '-').toStdString());
  }
  ASSERT_TRUE(clickOn("okButton"));
  ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.named("okButton"); })) << "More Settings stays";

  // The keyboards: every tab of their pages (the keys, the cross-computer tab, the dial, the
  // touchpad with its gesture player).
  for (const std::uint32_t keyboard : {kKeyboard, kDialKeyboard, kTouchKeyboard}) {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "keyboard-%x", keyboard);
    ASSERT_TRUE(openPage(keyboard)) << prefix << " " << rig.failure() << rig.windowLog();
    review(prefix);
    chevronReads(prefix);
    reviewEveryTab(prefix);
  }

  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The application popup, opened from the mouse's buttons tab: it stays up, below the page's
// tab row, its texts read, opening it stores nothing, and a click outside it (on the page's
// empty part) or Escape closes it.
TEST_F(WindowContrast, TheApplicationPopupsTextsReadOnWhatIsDrawnBehindThem) {
  ASSERT_TRUE(openPage(kMouse)) << rig.failure() << rig.windowLog();
  std::int64_t unit = -1;
  for (const auto& device : rig.client->getDeviceInfoList())
    if (device.getInteger("productId") == kMouse) unit = device.getInteger("unitId");
  ASSERT_GE(unit, 0) << "the agent lists no mouse";
  const auto stored = [&] { return rig.client->getDeviceSettingsUnitId(kMouse, static_cast<std::uint32_t>(unit)); };
  const auto popupOpen = [](const ProbedWindow& w) { return w.find("prefpane::AppSSTableView").size() > 0; };
  const auto popupGone = [](const ProbedWindow& w) { return w.find("prefpane::AppSSTableView").empty(); };
  // The application popup, from the buttons tab.
  const auto openPopup = [&] {
    const auto appButton = rig.probeUntil([](const ProbedWindow& w) {
      const auto button = w.named("appSpecificSettingsButton");
      return button && button->reachable() && button->visible() == button->frame();
    });
    return appButton && rig.click(*appButton->named("appSpecificSettingsButton")) && rig.probeUntil(popupOpen);
  };
  const plist::Dictionary before = stored();
  ASSERT_TRUE(openPopup()) << "the application popup does not open\n" << rig.windowLog();
  review("application-popup");
  // It stays up (the press that opened it does not close it), and the page's tab titles
  // stay in sight beside it.
  const auto shown = rig.probe();
  ASSERT_TRUE(shown);
  const std::vector<ProbedWidget> popups = shown->find("CorvaneRectangularPopupView");
  ASSERT_EQ(popups.size(), 1u) << "the application popup went by itself\n" << rig.windowLog();
  for (const char* tab : {"tab0", "tab1", "tab2"})
    if (const auto title = shown->named(tab)) {
      EXPECT_FALSE(popups.front().frame().intersects(title->frame()))
          << "the popup " << popups.front().describe() << " covers " << title->describe();
    }
  EXPECT_EQ(plist::Value(stored()), plist::Value(before)) << "opening the popup stored something";

  // A click on the page's empty part, left of the popup and below the tab row, closes it.
  const ProbedWidget& popup = popups.front();
  const QPoint windowOrigin = popup.centre() - popup.frame().center();
  rig.click(windowOrigin + QPoint(popup.frame().left() / 2, popup.frame().center().y()));
  EXPECT_TRUE(rig.probeUntil(popupGone)) << "a click outside leaves the application popup up";

  ASSERT_TRUE(openPopup()) << "the application popup does not open again\n" << rig.windowLog();
  rig.key("Escape");
  EXPECT_TRUE(rig.probeUntil(popupGone)) << "Escape leaves the application popup up";
  EXPECT_EQ(plist::Value(stored()), plist::Value(before)) << "opening and closing the popup stored something";

  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The add-devices sheet as a person meets it, from the selector's ADD DEVICES: its texts
// read; its Bluetooth button starts the desktop's Bluetooth settings (a desktop entry the
// window finds installed, which logs its start); its receiver button, with no pairing page
// set, says why it cannot open one; Escape closes the sheet after those clicks, and OK
// closes it too.
TEST_F(WindowContrast, TheAddDevicesSheetReadsItsButtonsWorkOrSayWhyAndItCloses) {
  rig.close();
  ASSERT_EQ(rig.window->waitForExit(), 0);
  const fs::path entries = rig.home / "desktop-entries";
  fs::create_directories(entries / "applications");
  const fs::path settings = entries / "bluetooth-settings";
  std::ofstream(settings) << "#!/bin/sh\necho started >> \"$(dirname \"$0\")/started.log\"\n";
  fs::permissions(settings, fs::perms::owner_all);
  std::ofstream(entries / "applications" / "blueman-manager.desktop")
      << "[Desktop Entry]\nType=Application\nName=Bluetooth Manager\nExec=\"" << settings.string() << "\"\n";
  rig.windowEnvironment.push_back("XDG_DATA_DIRS=" + entries.string());
  rig.windowEnvironment.push_back("XDG_DATA_HOME=" + (rig.home / "no-data").string());
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  const auto openSheet = [&] {
    std::optional<ProbedWidget> add;
    rig.probeUntil([&](const ProbedWindow& w) {
      add = w.named("addDeviceOutlet");
      return add && add->text() == "ADD DEVICES" && add->reachable() && !add->o["underShade"].toBool();
    });
    if (!add || !rig.click(*add)) return std::optional<ProbedWindow>{};
    return rig.probeUntil([](const ProbedWindow& w) {
      const auto ok = w.named("okButton");
      const auto status = w.named("bluetoothLowEnergyStatusText");
      return ok && ok->reachable() && status && !status->visible().isEmpty();
    });
  };
  const auto sheet = openSheet();
  ASSERT_TRUE(sheet) << "ADD DEVICES opens no sheet with a status line and OK\n" << rig.windowLog();
  EXPECT_FALSE(sheet->named("bluetoothLowEnergyStatusText")->text().contains("Mac"))
      << "the sheet names a Mac: " << sheet->named("bluetoothLowEnergyStatusText")->describe();
  review("add-devices");

  ASSERT_TRUE(rig.click(*sheet->named("addBluetoothButtonOutlet")));
  EXPECT_TRUE(waitFor([&] { return fs::exists(entries / "started.log"); }))
      << "ADD BLUETOOTH DEVICE does not start the installed Bluetooth settings\n" << rig.windowLog();
  const bool pairingPageSet = fs::exists("/etc/corvane/com.corvane.manager.generalsettings.plist");
  ASSERT_TRUE(rig.click(*sheet->named("addKestrinButtonOutlet")));
  if (!pairingPageSet) {
    EXPECT_TRUE(rig.probeUntil([](const ProbedWindow& w) {
      const auto message = w.named("addDeviceMessageText");
      return message && !message->visible().isEmpty() && message->text().contains("pairing page");
    })) << "ADD KESTRIN DEVICE says nothing without a pairing page\n" << rig.windowLog();
    review("add-devices-message");
  }
  EXPECT_TRUE(rig.screenshot("add-devices-after-its-buttons"));

  // Its buttons took the focus: Escape closes it all the same.
  ASSERT_TRUE(rig.key("Escape"));
  EXPECT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.named("bluetoothLowEnergyStatusText"); }))
      << "Escape leaves the sheet up after a click on its buttons";
  const auto again = openSheet();
  ASSERT_TRUE(again) << "the sheet does not open again\n" << rig.windowLog();
  ASSERT_TRUE(rig.click(*again->named("okButton")));
  EXPECT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.named("bluetoothLowEnergyStatusText"); }))
      << "OK leaves the sheet up";
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The middle button's assignment popup after each switch of its task, as a person makes it:
// each task of its list, wheeled into view and clicked, and the popup read with the editor
// that task shows (the keystroke field also while it waits for a chord).
TEST_F(WindowContrast, TheAssignmentPopupReadsAfterEachTaskSwitch) {
  ASSERT_TRUE(openPage(kMouse)) << rig.failure() << rig.windowLog();
  const auto rows = [](const ProbedWindow& w) {
    std::vector<ProbedWidget> found;
    for (const ProbedWidget& row : w.find("CorvaneRadioboxView"))
      if (!row.text().trimmed().isEmpty()) found.push_back(row);
    return found;
  };
  const auto rowTitled = [&](const ProbedWindow& w, const QString& title) -> std::optional<ProbedWidget> {
    for (const ProbedWidget& row : rows(w))
      if (row.text() == title) return row;
    return std::nullopt;
  };
  // The popup, open and expanded, listing every task.
  const auto openPopup = [&]() -> std::optional<ProbedWindow> {
    const auto hotspot = rig.probeUntil([](const ProbedWindow& w) {
      const auto h = w.named("hotspot1");
      return h && h->reachable();
    });
    if (!hotspot || !rig.click(*hotspot->named("hotspot1"))) return std::nullopt;
    const auto popup = rig.probeUntil([&](const ProbedWindow& w) {
      const auto more = w.named("moreLessButton");
      return more && more->reachable() && !rows(w).empty();
    });
    if (!popup) return std::nullopt;
    if (popup->named("moreLessButton")->text() == "More") {
      rig.click(*popup->named("moreLessButton"));
      return rig.probeUntil([](const ProbedWindow& w) {
        const auto more = w.named("moreLessButton");
        return more && more->text() == "Less";
      });
    }
    return popup;
  };
  auto popup = openPopup();
  ASSERT_TRUE(popup) << "the middle button's popup does not open\n" << rig.windowLog();
  // The tasks as the list shows them, those further down added as the wheel brings them
  // (the list makes rows only near its view): wheeled down until the rows stay the same.
  std::vector<QString> tasks;
  const auto learnTasks = [&](const ProbedWindow& w) {
    for (const ProbedWidget& row : rows(w))
      if (std::find(tasks.begin(), tasks.end(), row.text()) == tasks.end()) tasks.push_back(row.text());
  };
  const auto rowInView = [&](const ProbedWindow& w) -> std::optional<ProbedWidget> {
    for (const ProbedWidget& r : rows(w))
      if (r.visible() == r.frame()) return r;
    return std::nullopt;
  };
  learnTasks(*popup);
  for (int turn = 0; turn < 40; ++turn) {
    const auto now = settled();
    const auto inView = now ? rowInView(*now) : std::nullopt;
    if (!inView) break;
    rig.wheel(*inView, 3);
    const auto moved = settled();
    if (!moved) break;
    learnTasks(*moved);
    const auto after = rowInView(*moved);
    if (after && after->text() == inView->text() && after->frame() == inView->frame()) break;  // the list's end
  }
  ASSERT_GE(tasks.size(), 3u) << "the popup lists too few tasks";
  int step = 0;
  bool captured = false;
  for (std::size_t i = 0; i < tasks.size() && i < 60; ++i) {
    const QString task = tasks[i];
    SCOPED_TRACE(task.toStdString());
    if (!rig.probe() || !rig.probe()->named("moreLessButton")) {
      ASSERT_TRUE(openPopup()) << "the popup does not open again";
    }
    // Wheeled into view (towards the row's place in the list), then clicked.
    std::optional<ProbedWidget> row;
    for (int turn = 0; turn < 40; ++turn) {
      const auto now = settled();
      ASSERT_TRUE(now);
      row = rowTitled(*now, task);
      if (row && row->visible() == row->frame() && row->reachable()) break;
      const auto inView = rowInView(*now);
      ASSERT_TRUE(inView) << "no row of the list in view";
      const auto seen = std::find(tasks.begin(), tasks.end(), inView->text()) - tasks.begin();
      const bool below = row ? row->frame().top() > inView->frame().top() : static_cast<std::ptrdiff_t>(i) > seen;
      rig.wheel(*inView, below ? 1 : -1);
    }
    ASSERT_TRUE(row && row->reachable()) << "the task's row does not come into view";
    if (const auto now = rig.probe()) learnTasks(*now);
    ASSERT_TRUE(rig.click(*row));
    const std::string name = "mouse-task-" + std::to_string(++step);
    review(name, "contentsView");
    if (const auto field = titled("textFieldOutlet")) {
      rig.click(*field);
      EXPECT_TRUE(waitFor([&] { return rig.windowLog().find("Keystroke entry field got the focus") != std::string::npos; }));
      review(name + "-capturing", "contentsView");
      captured = true;
      rig.key("Escape");
    }
  }
  EXPECT_TRUE(captured) << "no task showed a keystroke field to read while it captures; the tasks: "
                        << QStringList(tasks.begin(), tasks.end()).join(", ").toStdString();
  rig.key("Escape");
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The dial keyboard's DIAL tab with each zone's popup open: the popup's texts read, its
// More button shows its title the first time it opens, and Escape closes it; the ring's
// left and right parts light the overlays of its halves.
TEST_F(WindowContrast, TheDialPopupsTextsReadOnWhatIsDrawnBehindThem) {
  ASSERT_TRUE(openPage(kDialKeyboard)) << rig.failure() << rig.windowLog();
  ASSERT_TRUE(clickOn("DIAL")) << "no DIAL tab";
  ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) {
    const auto dial = w.named("dialImage");
    return dial && !dial->visible().isEmpty();
  })) << "the DIAL tab shows no dial";
  review("dial-tab");
  for (const char* action : {"rotate", "press", "pressandrotate"}) {
    SCOPED_TRACE(action);
    const QString zone = QString(action) + "Zone";
    ASSERT_TRUE(clickOn(zone)) << "no zone " << zone.toStdString();
    const auto popup = rig.probeUntil([](const ProbedWindow& w) {
      const auto more = w.named("moreLessButton");
      return more && more->reachable();
    });
    ASSERT_TRUE(popup) << "the popup of " << action << " does not open\n" << rig.windowLog();
    EXPECT_FALSE(popup->named("moreLessButton")->text().trimmed().isEmpty())
        << "its More button has no title: " << popup->named("moreLessButton")->describe();
    review(std::string("dial-") + action + "-popup", "contentsView");
    rig.key("Escape");
    ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.named("moreLessButton"); }))
        << "Escape leaves the popup of " << action << " up";
  }
  // The ring's left and right parts answer the pointer as its upper and lower halves do.
  const auto tab = rig.probe();
  ASSERT_TRUE(tab && tab->named("dialImage") && tab->named("rotateZone"));
  const QRect dial = tab->named("dialImage")->frame();
  const QPoint windowOrigin = tab->named("rotateZone")->centre() - tab->named("rotateZone")->frame().center();
  const struct {
    const char* part;
    QPoint at;
    const char* overlay;
  } sides[] = {{"the ring's left part", QPoint(dial.left() + 12, dial.center().y() - 20), "rotateOverlay"},
               {"the ring's right part", QPoint(dial.right() - 12, dial.center().y() + 20), "pressandrotateOverlay"}};
  for (const auto& side : sides) {
    SCOPED_TRACE(side.part);
    const QPoint at = windowOrigin + side.at;
    ASSERT_TRUE(xtestMove(rig.display->name(), at.x(), at.y()));
    EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return w.named(side.overlay).has_value(); }))
        << side.overlay << " does not light";
  }
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The notices a person meets beside the pages: SIGN IN on a desktop without a browser, and,
// for root, a presentation the web engine cannot show.
TEST_F(WindowContrast, TheNoBrowserNoticesTextsReadOnWhatIsDrawnBehindThem) {
  rig.close();
  ASSERT_EQ(rig.window->waitForExit(), 0);
  // The introduction ran before: SIGN IN goes straight to the browser, of which there is none.
  constexpr std::uint32_t kGlobal = 0xFFFF;  // the agent's global settings
  rig.client->setDeviceSettingsUnitIdSettings(kGlobal, kGlobal, plist::Dictionary{{"SSOOnboardingHasRun", true}});
  fs::create_directories(rig.home / "no-browser");
  rig.windowEnvironment.push_back("PATH=" + (rig.home / "no-browser").string());
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  std::optional<ProbedWidget> button;
  ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
    button = w.named("SSOButton");
    return button && button->o["enabled"].toBool() && button->reachable();
  })) << rig.windowLog();
  rig.click(*button);
  ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) {
    for (const ProbedWidget& widget : w.widgets())
      if (!widget.visible().isEmpty() && widget.text().contains("No web browser could be opened")) return true;
    return false;
  })) << "no notice says the browser could not be opened\n" << rig.windowLog();
  review("no-browser-notice");
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The mouse's cross-computer tab, offered while the agent keeps a cross-computer configuration
// of the mouse (this computer alone, the feature not yet set up), and the control that asks
// for its presentation; the window started again to read the configuration.
class WindowContrastCrossComputer : public WindowContrast {
 protected:
  std::optional<ProbedWidget> openCrossComputerTab() {
    rig.close();
    if (rig.window->waitForExit() != 0) return std::nullopt;
    std::int64_t unit = -1;
    for (const auto& device : rig.client->getDeviceInfoList())
      if (device.getInteger("productId") == kMouse) unit = device.getInteger("unitId");
    if (unit < 0) return std::nullopt;
    rig.client->setDeviceSettingsUnitIdSettings(kMouse, static_cast<std::uint32_t>(unit),
                                                plist::Dictionary{{"travexSettings", thisComputerAlone()}});
    if (!rig.open() || !rig.dismissNotices() || !openPage(kMouse)) return std::nullopt;
    std::optional<ProbedWidget> control;
    const auto clickable = [&](const char* name) {
      return rig.probeUntil([&](const ProbedWindow& w) {
        control = w.named(name);
        return control && control->o["enabled"].toBool() && control->reachable() && !control->o["underShade"].toBool();
      });
    };
    if (!clickable("tab2") || !rig.click(*control) || !clickable("howToEnableTravexButton")) return std::nullopt;
    return control;
  }
};

TEST_F(WindowContrastCrossComputer, TheCrossComputerTabsTextsReadOnWhatIsDrawnBehindThem) {
  ASSERT_TRUE(openCrossComputerTab()) << "the mouse's cross-computer tab does not open\n" << rig.windowLog();
  review("mouse-cross-computer");
  // Before the feature is set up the page's button row makes way, and LEARN MORE shows once.
  const auto tab = rig.probe();
  ASSERT_TRUE(tab);
  for (const char* button : {"restoreDefaults", "moreSettings", "featureTourButton"}) {
    const auto shown = tab->named(button);
    EXPECT_TRUE(!shown || shown->visible().isEmpty()) << "shown before the set-up: " << shown->describe();
  }
  EXPECT_LE(shownButtonsTitled(*tab, "LEARN MORE").size(), 1u) << described(shownButtonsTitled(*tab, "LEARN MORE"));
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// Root, the web engine's sandbox on: the presentation the tab asks for cannot be shown, and
// the notice that says so reads on what is drawn behind it.
TEST_F(WindowContrastCrossComputer, TheRootNoticesTextsReadOnWhatIsDrawnBehindThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root meets the web engine's refusal of its sandbox";
  VariableAway sandbox("QTWEBENGINE_DISABLE_SANDBOX"), flags("QTWEBENGINE_CHROMIUM_FLAGS");
  rig.webEngineSandboxOffForRoot = false;
  const auto howTo = openCrossComputerTab();
  ASSERT_TRUE(howTo) << "the mouse's cross-computer tab does not open\n" << rig.windowLog();
  rig.click(*howTo);
  ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) {
    for (const ProbedWidget& widget : w.widgets())
      if (!widget.visible().isEmpty() && widget.text().contains("This presentation cannot be opened")) return true;
    return false;
  })) << "no notice says the presentation cannot be opened\n" << rig.windowLog();
  review("root-notice");
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

}  // namespace
}  // namespace prefpane::testing
