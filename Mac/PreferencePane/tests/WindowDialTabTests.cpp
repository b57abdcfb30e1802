// The DIAL tab of the keyboard with the dial (0x6B350), as a person meets it in the window
// started from its desktop entry on a desktop with a window manager, against the agent with
// scripts/run's devices: the tab, chosen by a click on its title, shows the dial's picture
// and a text per action; the pointer over each of the three zones shows that action's overlay
// alone, drawn on the screen in the accent colour, and leaving the dial takes it away; a
// click on the press zone opens the action's assignment popup, a click on one of its tasks
// is stored by the agent for the dial's press, and the tab's text names it. The dial's tasks are
// stored in the agent before the window starts, as an earlier session left them. On a fresh
// profile the texts and the press popup name the tasks of the global plug-in package the
// agent ships, by that package's texts, and a task picked there is the agent's.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "Mac/PreferencePane/tests/DialEventFixture.h"
#include "Mac/PreferencePane/tests/DrawnTexts.h"
#include "Mac/PreferencePane/tests/WindowPageTabs.h"
#include "generated/CorvTreePaths.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kDialKeyboard = 0x6B350;
// The window's accent colour, in which the overlays are drawn.
const QColor kAccent(1, 234, 209);

// The pixels of `area` (window coordinates) drawn within a small distance of the colour.
std::set<std::pair<int, int>> pixelsOfColour(const WindowPicture& picture, const QRect& area, const QColor& colour) {
  std::set<std::pair<int, int>> found;
  for (int y = std::max(0, area.top()); y <= std::min(picture.height - 1, area.bottom()); ++y)
    for (int x = std::max(0, area.left()); x <= std::min(picture.width - 1, area.right()); ++x) {
      const QColor c = QColor::fromRgb(picture.pixels[static_cast<std::size_t>(y * picture.width + x)]);
      const int distance =
          std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue());
      if (distance <= 24) found.insert({x, y});
    }
  return found;
}

// The dial's entry of an action in the agent's settings of the keyboard (a copy: the
// settings are the caller's temporary), or nullopt.
std::optional<plist::Dictionary> dialEvent(const plist::Dictionary& settings, const char* action) {
  const plist::Dictionary* dial = settings.getDict("0x4600");
  const plist::Dictionary* events = dial ? dial->getDict("events") : nullptr;
  const plist::Dictionary* event = events ? events->getDict(action) : nullptr;
  if (!event) return std::nullopt;
  return *event;
}

class WindowDialTab : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
    for (const plist::Dictionary& d : rig.client->getDeviceInfoList())
      if (d.getInteger("productId") == kDialKeyboard) unit = static_cast<std::uint32_t>(d.getInteger("unitId"));
    ASSERT_TRUE(unit) << "the agent lists no dial keyboard";
    if (storesTasks) storeDialTasks();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(rig.open()) << rig.failure();
    ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
      return w.find("prefpane::DeviceSelectorItemView").size() == rig.pairedCount;
    })) << rig.windowLog();
    ASSERT_TRUE(rig.dismissNotices()) << rig.windowLog();
  }
  // Each action of the dial offers three of the window's tasks, as an earlier session stored
  // them.
  void storeDialTasks() {
    plist::Dictionary stored = settings();
    const auto& tasks = kDialOfferedTasks;
    const plist::Value events = plist::Value::dict({{"rotate", dialEventWithTask(tasks[2])},
                                                    {"press", dialEventWithTask(tasks[0])},
                                                    {"pressandrotate", dialEventWithTask(tasks[1])}});
    stored.set("0x4600", plist::Value::dict({{"taskMappings", plist::Value::dict({})}, {"events", events}}));
    rig.client->setDeviceSettingsUnitIdSettings(kDialKeyboard, *unit, stored);
    ASSERT_TRUE(waitFor([&] {
      const auto press = dialEvent(settings(), "press");
      return press && press->getInteger("currentAssignment") == kDialOfferedTasks[0];
    }))
        << "the agent does not keep the dial's tasks: " << plist::Value(settings()).describe();
  }
  plist::Dictionary settings() { return rig.client->getDeviceSettingsUnitId(kDialKeyboard, *unit); }

  // The keyboard's page, its first-visit notices closed, then its DIAL tab with the dial.
  std::optional<ProbedWindow> openDialTab() {
    const auto page = openPage(rig, kDialKeyboard);
    if (!page) return std::nullopt;
    if (!openTab(rig, *page, "DIAL")) return std::nullopt;
    // A busy window may settle before it takes the click: the tab is there once its dial shows.
    return rig.probeUntil([](const ProbedWindow& w) {
      const auto dial = w.named("dialImage");
      return dial && !dial->visible().isEmpty();
    });
  }

  DesktopWindowRig rig;
  std::optional<std::uint32_t> unit;
  bool storesTasks = true;
};

struct Zone {
  const char* action;
  QString zone, overlay, text;
};
const Zone kZones[] = {{"rotate", "rotateZone", "rotateOverlay", "rotateTaskText"},
                       {"press", "pressZone", "pressOverlay", "pressTaskText"},
                       {"pressandrotate", "pressandrotateZone", "pressandrotateOverlay", "pressandrotateTaskText"}};

TEST_F(WindowDialTab, TheDialsZonesShowTheirOverlaysAndThePressPopupStoresItsChoice) {
  const auto tab = openDialTab();
  ASSERT_TRUE(tab) << "the DIAL tab does not show the dial\n" << rig.windowLog();
  const QRect picture = tab->named("dialImage")->frame();
  WindowPicture plain;
  EXPECT_TRUE(waitFor([&] { return distinctColoursIn(plain = rig.x->grab(rig.xWindow), picture) > 8; }))
      << "the dial's picture is not drawn";
  EXPECT_TRUE(pixelsOfColour(plain, picture, kAccent).empty()) << "an overlay shows with no zone hovered";
  for (const Zone& z : kZones) {
    const auto text = tab->named(z.text);
    ASSERT_TRUE(text) << z.text.toStdString() << " does not show";
    EXPECT_FALSE(text->text().isEmpty()) << "no task named for " << z.action;
  }
  EXPECT_TRUE(rig.screenshot("window-dial-tab"));

  // Each zone hovered: its overlay alone, drawn in the accent colour over the picture, each
  // overlay a drawing of its own.
  std::vector<std::set<std::pair<int, int>>> lit;
  for (const Zone& z : kZones) {
    SCOPED_TRACE(z.action);
    const auto zone = tab->named(z.zone);
    ASSERT_TRUE(zone) << "no zone " << z.zone.toStdString();
    ASSERT_TRUE(rig.hover(*zone));
    const auto hovered = rig.probeUntil([&](const ProbedWindow& w) {
      for (const Zone& other : kZones)
        if (w.named(other.overlay).has_value() != (&other == &z)) return false;
      return true;
    });
    ASSERT_TRUE(hovered) << "the overlay of " << z.action << " does not show alone\n" << rig.windowLog();
    std::set<std::pair<int, int>> pixels;
    waitFor([&] { return (pixels = pixelsOfColour(rig.x->grab(rig.xWindow), picture, kAccent)).size() > 200; });
    EXPECT_GT(pixels.size(), 200u) << "the overlay is not drawn on the screen";
    for (const auto& before : lit) EXPECT_NE(pixels, before) << "two actions show the same overlay";
    lit.push_back(pixels);
    EXPECT_TRUE(rig.screenshot(std::string("window-dial-") + z.action));
  }
  // Off the dial: no overlay.
  const auto restore = tab->named("restoreDefaults");
  ASSERT_TRUE(restore);
  ASSERT_TRUE(rig.hover(*restore));
  EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
    return std::none_of(std::begin(kZones), std::end(kZones), [&](const Zone& z) { return w.named(z.overlay); });
  })) << "an overlay stays after the pointer left the dial";
  EXPECT_TRUE(waitFor([&] { return pixelsOfColour(rig.x->grab(rig.xWindow), picture, kAccent).empty(); }));

  // The press zone's popup: a task other than the current one, clicked, is the agent's.
  const auto pressBefore = dialEvent(settings(), "press");
  ASSERT_TRUE(pressBefore);
  const std::int64_t taskBefore = pressBefore->getInteger("currentAssignment");
  const QString textBefore = tab->named("pressTaskText")->text();
  ASSERT_TRUE(rig.click(*tab->named("pressZone")));
  std::optional<ProbedWidget> choice;
  const auto popup = rig.probeUntil([&](const ProbedWindow& w) {
    choice.reset();
    for (const ProbedWidget& row : w.find("CorvaneRadioboxView"))
      if (!choice && row.reachable() && row.visible() == row.frame() && !row.text().isEmpty() &&
          row.text() != textBefore)
        choice = row;
    return choice.has_value();
  });
  ASSERT_TRUE(popup) << "the press popup offers no other task\n" << rig.windowLog();
  EXPECT_NE(rig.windowLog().find("===> About to open a new popup!"), std::string::npos);
  ASSERT_TRUE(rig.click(*choice));
  std::int64_t stored = taskBefore;
  EXPECT_TRUE(waitFor([&] {
    const auto press = dialEvent(settings(), "press");
    stored = press ? press->getInteger("currentAssignment") : taskBefore;
    return stored != taskBefore;
  })) << "the agent does not hold the new task for the press\n" << rig.windowLog();
  EXPECT_NE(std::find(std::begin(kDialOfferedTasks), std::end(kDialOfferedTasks), stored), std::end(kDialOfferedTasks))
      << "not a task the press offers: " << stored;
  const auto rotate = dialEvent(settings(), "rotate");
  ASSERT_TRUE(rotate) << "the other actions are kept";
  EXPECT_EQ(rotate->getInteger("currentAssignment"), kDialOfferedTasks[2]);
  EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
    const auto text = w.named("pressTaskText");
    return text && text->text() == choice->text();
  })) << "the press text does not name " << choice->text().toStdString() << " (task " << stored << ")";

  // Escape closes the popup; the zones answer the pointer again.
  ASSERT_TRUE(rig.key("Escape"));
  EXPECT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return w.find("CorvaneRadioboxView").empty(); }))
      << "the popup stays open";
  // The pointer rests on the popup's row, off the dial: no overlay is left lit.
  EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
    return std::none_of(std::begin(kZones), std::end(kZones), [&](const Zone& z) { return w.named(z.overlay); });
  })) << "an overlay stays lit after the popup closed with the pointer off the dial\n" << rig.windowLog();
  EXPECT_TRUE(waitFor([&] { return pixelsOfColour(rig.x->grab(rig.xWindow), picture, kAccent).empty(); }))
      << "an overlay is still drawn after the popup closed";
  const auto again = rig.probe();
  ASSERT_TRUE(again && again->named("rotateZone"));
  ASSERT_TRUE(rig.hover(*again->named("rotateZone")));
  EXPECT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return w.named("rotateOverlay").has_value(); }))
      << "the zones stay disabled after the popup closed\n" << rig.windowLog();
}

// The global plug-in package as the agent ships it: a file of it, read as JSON.
QJsonObject globalPackageFile(const char* file) {
  std::ifstream in(std::string(CORV_SOURCE_DIR) + "/Mac/Daemon/Resources/Plugins/95a7c72d-86dd-4e81-90f5-7e7c9cb2c472/" +
                   file);
  std::stringstream text;
  text << in.rdbuf();
  return QJsonDocument::fromJson(QByteArray::fromStdString(text.str())).object();
}

class WindowDialTabOnAFreshProfile : public WindowDialTab {
 protected:
  WindowDialTabOnAFreshProfile() { storesTasks = false; }
};

TEST_F(WindowDialTabOnAFreshProfile, TheTextsAndThePressPopupNameTheShippedTasks) {
  const QJsonObject dial = globalPackageFile("Manifest/defaults_6b350.json")["vantor"].toObject();
  std::map<QString, std::int64_t> ids;
  for (const QJsonValue task : globalPackageFile("Manifest/tools_6b350.json")["tasks"].toArray())
    ids[task["name"].toString()] = task["mac_id"].toInteger();
  std::map<QString, QString> texts;
  for (const QJsonValue entry : globalPackageFile("Languages/en.json")["LocalizedStrings"].toArray())
    texts[entry["ID"].toString()] = entry["value"].toString();

  const auto tab = openDialTab();
  ASSERT_TRUE(tab) << "the DIAL tab does not show the dial\n" << rig.windowLog();
  for (const Zone& z : kZones) {
    const auto text = tab->named(z.text);
    ASSERT_TRUE(text) << z.text.toStdString() << " does not show";
    EXPECT_EQ(text->text(), texts[dial[z.action]["default_task"].toString()]) << z.action;
  }

  // The press popup: the package's default and recommended tasks in rows of their own, by
  // their texts, and no row of a task the package does not offer.
  ASSERT_TRUE(rig.click(*tab->named("pressZone")));
  std::set<QString> offered, first{texts[dial["press"]["default_task"].toString()]};
  for (const QJsonValue task : dial["press"]["tasks"].toArray()) offered.insert(texts[task.toString()]);
  for (const QJsonValue task : dial["press"]["short_list"].toArray()) first.insert(texts[task.toString()]);
  std::set<QString> shown;
  std::optional<ProbedWidget> choice;
  const QString current = tab->named("pressTaskText")->text();
  EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
    shown.clear();
    choice.reset();
    for (const ProbedWidget& row : w.find("CorvaneRadioboxView")) {
      if (row.text().isEmpty()) continue;
      shown.insert(row.text());
      if (!choice && row.reachable() && row.visible() == row.frame() && row.text() != current) choice = row;
    }
    return std::includes(offered.begin(), offered.end(), shown.begin(), shown.end()) &&
           std::includes(shown.begin(), shown.end(), first.begin(), first.end()) && choice;
  })) << "the press popup shows " << QStringList(shown.begin(), shown.end()).join(", ").toStdString() << "\n"
      << rig.windowLog();
  ASSERT_TRUE(choice);
  QString picked;
  for (const auto& [name, text] : texts)
    if (text == choice->text()) picked = name;
  ASSERT_TRUE(rig.click(*choice));
  EXPECT_TRUE(waitFor([&] {
    const auto press = dialEvent(settings(), "press");
    return press && press->getInteger("currentAssignment", -1) == ids[picked];
  })) << "the agent does not hold " << picked.toStdString() << " for the press\n"
      << rig.windowLog();
  EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
    const auto text = w.named("pressTaskText");
    return text && text->text() == choice->text();
  })) << "the press text does not name " << choice->text().toStdString();
}

}  // namespace
}  // namespace prefpane::testing
