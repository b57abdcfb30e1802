// The application popup of the mouse's page as a person uses it, on the desktop rig (the
// agent with scripts/run's devices, the window from its desktop entry under a window manager,
// clicks through XTest, results read from the agent):
// - Add application lists every desktop entry of a made-up data folder (XDG_DATA_DIRS) and of
//   the user's own (~/.local/share/applications), each row named and with its own icon, the
//   entries all starting one program; a row picked becomes a profile of that entry's name,
//   shown named with its icon in the profile list and on the page's button; a second entry of
//   the same program gets a profile of its own;
// - its first view shows whole rows, beside no profile and beside profiles whose list is the
//   taller;
// - each desktop file id is one row, as the user's menus show it: the user's copy of a
//   system entry stands in for it, and entries hidden or not to be shown are none;
// - an entry whose icon is installed nowhere gets a generic one;
// - a profile name too long for the page's button is cut there with an ellipsis, the
//   application's icon still in sight beside it;
// - the popup opens at the button that opened it, framed and drawn in the window's colours,
//   its list starting at its top.
// Icons are squares of one colour each, read back from the screen's pixels.

#include <QColor>
#include <QImage>

#include <sdbus-c++/sdbus-c++.h>

#include "Mac/PreferencePane/tests/WindowPageTabs.h"
#include "Platform/ipc/UserInfoCodec.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kMouse = 0x2B030;
constexpr std::uint32_t kKeyboard = 0x6B35B;
constexpr const char* kProgram = "/bin/true";
// The window's palette: what it paints behind everything, and its lines.
const QColor kWindowColour(0, 0, 0);
const QColor kLineColour(88, 90, 91);

struct MadeUpEntry {
  std::string id;
  QString name;
  QColor colour;
  // Its icon named as the icon theme knows it (installed in its data folder's hicolor
  // theme), else given as a file.
  bool themedIcon = false;
  // Further lines of its desktop file.
  std::string extraLines = {};
};

// The shown label with that text, whole in view.
std::optional<ProbedWidget> labelled(const ProbedWindow& w, const QString& text) {
  for (const ProbedWidget& label : w.find("QLabel"))
    if (label.text() == text && label.visible() == label.frame()) return label;
  return std::nullopt;
}

// The popup's row holding the widget.
std::optional<ProbedWidget> rowHolding(const ProbedWindow& w, const ProbedWidget& part) {
  for (const ProbedWidget& row : w.find("QBUIAppSSTableCellView"))
    if (row.frame().contains(part.frame())) return row;
  return std::nullopt;
}

// How many of the popup's rows show exactly that name.
int rowsShowing(const ProbedWindow& w, const QString& name) {
  int count = 0;
  for (const ProbedWidget& row : w.find("QBUIAppSSTableCellView"))
    for (const ProbedWidget& label : w.find("QLabel"))
      if (row.frame().contains(label.frame()) && (label.text() == name || row.o["toolTip"].toString() == name)) {
        ++count;
        break;
      }
  return count;
}

// The popup's row of that name, whole in view: it shows the name, or its beginning and an
// ellipsis with the whole name its tool tip.
std::optional<ProbedWidget> rowNamed(const ProbedWindow& w, const QString& name) {
  for (const ProbedWidget& label : w.find("QLabel")) {
    if (label.visible() != label.frame() || !label.text().startsWith(name.left(8))) continue;
    const auto row = rowHolding(w, label);
    if (row && (label.text() == name || row->o["toolTip"].toString() == name)) return row;
  }
  return std::nullopt;
}

// Where the row draws its icon: its 32-point picture.
std::optional<ProbedWidget> iconOf(const ProbedWindow& w, const ProbedWidget& row) {
  for (const ProbedWidget& label : w.find("QLabel"))
    if (label.frame().size() == QSize(32, 32) && row.frame().contains(label.frame())) return label;
  return std::nullopt;
}

QColor pixelAt(const WindowPicture& screen, QPoint at) {
  if (at.x() < 0 || at.y() < 0 || at.x() >= screen.width || at.y() >= screen.height) return {};
  return QColor::fromRgb(screen.pixels[static_cast<std::size_t>(at.y() * screen.width + at.x())] & 0xFFFFFFu);
}

bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
}

std::string text(const QColor& c) { return c.isValid() ? c.name().toStdString() : "nothing"; }

// The screen rectangle of a widget of the report.
QRect onScreen(const ProbedWidget& w) { return w.frame().translated(w.centre() - w.frame().center()); }

class WindowApplications : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
    // Only the made-up folders: what the machine has installed stays out of the lists.
    rig.windowEnvironment = {"XDG_DATA_DIRS=" + dataFolder().string(), "XDG_DATA_HOME=" + userFolder().string()};
  }

  // A data folder of the desktop's (with a space in its name), and the user's own.
  fs::path dataFolder() const { return rig.home / "made up data"; }
  fs::path userFolder() const { return rig.home / ".local/share"; }

  // The entry's desktop file in `folder`'s applications, starting kProgram, its icon a
  // square of its colour.
  void install(const fs::path& folder, const MadeUpEntry& entry) {
    fs::create_directories(folder / "applications");
    const fs::path icons = entry.themedIcon ? folder / "icons/hicolor/48x48/apps" : rig.home / "icons";
    fs::create_directories(icons);
    // A file of its own for each copy of an id, named by its colour.
    const fs::path icon = icons / (entry.id + (entry.themedIcon ? "" : "-" + text(entry.colour).substr(1)) + ".png");
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(entry.colour);
    ASSERT_TRUE(image.save(QString::fromStdString(icon.string())));
    std::ofstream(folder / "applications" / (entry.id + ".desktop"))
        << "[Desktop Entry]\nType=Application\nName=" << entry.name.toStdString() << "\nExec=" << kProgram
        << "\nIcon=" << (entry.themedIcon ? entry.id : icon.string()) << "\n"
        << entry.extraLines;
  }

  std::uint32_t mouseUnit() {
    for (const auto& device : rig.client->getDeviceInfoList())
      if (device.getInteger("productId") == kMouse) return static_cast<std::uint32_t>(device.getInteger("unitId"));
    ADD_FAILURE() << "the agent lists no mouse";
    return 0;
  }
  // The mouse's profiles, as the agent keeps them.
  std::vector<plist::Dictionary> profiles() {
    std::vector<plist::Dictionary> found;
    const std::uint32_t unit = mouseUnit();
    rig.client->call(ipc::DaemonAccessClient::kInterface, "getProfilesListForPidUnitId",
                     [&](sdbus::Message& m) { m << kMouse << unit; },
                     [&](sdbus::Message& m) {
                       const plist::Value list = ipc::UserInfoCodec::readVariant(m);
                       if (list.asArray())
                         for (const plist::Value& profile : *list.asArray())
                           if (profile.asDict()) found.push_back(*profile.asDict());
                     });
    return found;
  }
  // A profile of the mouse's for that program, kept by the agent as the window's pick makes it.
  bool addProfile(const std::string& name, const std::string& bundleId, const std::string& path) {
    bool added = false;
    const std::uint32_t unit = mouseUnit();
    rig.client->call(
        ipc::DaemonAccessClient::kInterface, "addProfileForPidUnitIdWithNameWithBundleIdWithAppPath",
        [&](sdbus::Message& m) { m << kMouse << unit << name << bundleId << path; },
        [&](sdbus::Message& m) { m >> added; });
    return added;
  }
  std::optional<plist::Dictionary> profileNamed(const QString& name) {
    for (const plist::Dictionary& profile : profiles())
      if (QString::fromStdString(profile.getString("name")) == name) return profile;
    return std::nullopt;
  }

  // The page with the application popup open on its profile list (its switch turned on
  // where it was off).
  std::optional<ProbedWindow> openPopup() {
    const auto page = rig.probeUntil([](const ProbedWindow& w) {
      const auto button = w.named("appSpecificSettingsButton");
      return button && button->reachable() && w.find("prefpane::AppSSTableView").empty();
    });
    if (!page) return std::nullopt;
    rig.click(*page->named("appSpecificSettingsButton"));
    std::optional<ProbedWidget> off;
    const auto shown = rig.probeUntil([&](const ProbedWindow& w) {
      off.reset();
      for (const ProbedWidget& popup : w.find("CorvaneRectangularPopupView"))
        for (const ProbedWidget& toggle : w.find("QBUIThumbSwitch"))
          if (toggle.seen() && toggle.reachable() && popup.frame().contains(toggle.frame())) off = toggle;
      return labelled(w, "Add application").has_value() || (off && labelled(w, "Application-specific settings"));
    });
    if (!shown) return std::nullopt;
    if (!labelled(*shown, "Add application")) rig.click(*off);
    return rig.probeUntil([](const ProbedWindow& w) { return labelled(w, "Add application").has_value(); });
  }
  // The window at rest (the popup's panels done sliding) with a row for every name, and the
  // screen as it shows it; nullopt when it never comes.
  std::optional<DesktopWindowRig::ScreenAtRest> restingWithRows(const std::vector<QString>& names) {
    const auto showsAll = [&](const ProbedWindow& w) {
      return std::all_of(names.begin(), names.end(), [&](const QString& name) { return rowNamed(w, name).has_value(); });
    };
    std::optional<DesktopWindowRig::ScreenAtRest> rested;
    waitFor([&] {
      if (!rig.probeUntil(showsAll)) return true;
      rested = rig.screenAtRest();
      return !rested || showsAll(rested->window);
    });
    if (rested && !showsAll(rested->window)) rested.reset();
    return rested;
  }
  // From the popup's profile list, the list of applications showing every name of `names`.
  std::optional<DesktopWindowRig::ScreenAtRest> openApplicationList(const std::vector<QString>& names) {
    const auto popup = openPopup();
    if (!popup) return std::nullopt;
    rig.click(*labelled(*popup, "Add application"));
    return restingWithRows(names);
  }

  // One line for each name the window does not show as a row a click reaches with the icon
  // of its entry drawn in it.
  static std::vector<std::string> rowFaults(const DesktopWindowRig::ScreenAtRest& rested,
                                            const std::vector<MadeUpEntry>& entries) {
    std::vector<std::string> faults;
    const ProbedWindow& w = rested.window;
    for (const MadeUpEntry& entry : entries) {
      const std::string name = entry.name.toStdString();
      const auto row = rowNamed(w, entry.name);
      if (!row) {
        faults.push_back(name + ": no row shows it");
        continue;
      }
      if (!row->reachable()) faults.push_back(name + ": its row is covered by " + row->at().toStdString());
      const auto icon = iconOf(w, *row);
      const QColor drawn = icon ? pixelAt(rested.screen, icon->centre()) : QColor();
      if (!icon || !near(drawn, entry.colour))
        faults.push_back(name + ": its row draws " + text(drawn) + " for its icon, not " + text(entry.colour));
    }
    return faults;
  }

  // Clicks the row of that name and waits until the agent keeps a profile of the name.
  std::optional<plist::Dictionary> pick(const ProbedWindow& w, const QString& name) {
    const auto row = rowNamed(w, name);
    if (!row) return std::nullopt;
    rig.click(*row);
    std::optional<plist::Dictionary> made;
    waitFor([&] { return (made = profileNamed(name)).has_value(); });
    return made;
  }

  DesktopWindowRig rig;
};

// Three entries of a data folder and one of the user's, all starting one program: four rows,
// each named with its own icon; the user's becomes a profile of its name, which the profile
// list shows named with that icon; a second entry of the program gets its own profile.
TEST_F(WindowApplications, EveryEntryOfEveryDataFolderIsARowOfItsOwnAndKeepsItsNameAsAProfile) {
  const std::vector<MadeUpEntry> system{{"com.corvane.madeup.Alpha", "Corvane Alpha", QColor(220, 40, 40)},
                                        {"com.corvane.madeup.Beta", "Corvane Beta", QColor(40, 200, 60)},
                                        {"com.corvane.madeup.Gamma", "Corvane Gamma", QColor(40, 80, 230), true}};
  const MadeUpEntry own{"com.corvane.madeup.Delta", "Corvane Delta", QColor(230, 200, 30), true};
  for (const MadeUpEntry& entry : system) install(dataFolder(), entry);
  install(userFolder(), own);
  std::vector<MadeUpEntry> all = system;
  all.push_back(own);
  std::vector<QString> names;
  for (const MadeUpEntry& entry : all) names.push_back(entry.name);

  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(openPage(rig, kMouse)) << rig.failure() << rig.windowLog();
  const auto listed = openApplicationList(names);
  ASSERT_TRUE(listed) << "Add application does not list every entry\n" << rig.windowLog();
  const ProbedWindow& list = listed->window;
  const auto faults = rowFaults(*listed, all);
  EXPECT_EQ(faults, std::vector<std::string>{}) << joined(faults);
  EXPECT_TRUE(rig.screenshot("window-applications-every-entry")) << rig.failure();

  // The user's entry picked: a profile of its name for the program, made for that entry.
  const auto delta = pick(list, own.name);
  ASSERT_TRUE(delta) << "picking " << own.name.toStdString() << " stored no profile of its name\n" << rig.windowLog();
  EXPECT_EQ(delta->getString("path"), fs::canonical(kProgram).string());
  EXPECT_EQ(delta->getString("bundleId"), own.id);
  EXPECT_EQ(profiles().size(), 1u);
  EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
    const auto button = w.named("appSpecificSettingsButton");
    return button && button->text().compare(own.name, Qt::CaseInsensitive) == 0;
  })) << "the page's button does not name the profile";

  // The profile list shows it named, with its icon, a row a click reaches.
  const auto popup = rig.probeUntil([&](const ProbedWindow& w) {
    return w.find("prefpane::AppSSTableView").empty() && w.named("appSpecificSettingsButton");
  });
  ASSERT_TRUE(popup) << "the popup stays after the pick";
  const auto profileList = openPopup();
  ASSERT_TRUE(profileList) << rig.windowLog();
  const auto shown = restingWithRows({own.name});
  ASSERT_TRUE(shown) << "the profile list does not name the profile";
  const auto profileFaults = rowFaults(*shown, {own});
  EXPECT_EQ(profileFaults, std::vector<std::string>{}) << joined(profileFaults);
  EXPECT_TRUE(rig.screenshot("window-applications-profile-list")) << rig.failure();

  // The other entries of the program are still offered, each its own; one picked keeps its
  // own name and profile beside the first.
  rig.click(*labelled(shown->window, "Add application"));
  std::vector<QString> others;
  for (const MadeUpEntry& entry : system) others.push_back(entry.name);
  const auto again = restingWithRows(others);
  ASSERT_TRUE(again) << "the other entries of the program are no longer offered";
  EXPECT_FALSE(rowNamed(again->window, own.name)) << "the entry that has its profile is offered again";
  const auto otherFaults = rowFaults(*again, system);
  EXPECT_EQ(otherFaults, std::vector<std::string>{}) << joined(otherFaults);
  const auto beta = pick(again->window, system[1].name);
  ASSERT_TRUE(beta) << "picking " << system[1].name.toStdString() << " stored no profile of its name\n" << rig.windowLog();
  EXPECT_EQ(beta->getString("bundleId"), system[1].id);
  EXPECT_TRUE(profileNamed(own.name)) << "the first profile went";
  EXPECT_EQ(profiles().size(), 2u);
  EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
    const auto button = w.named("appSpecificSettingsButton");
    return button && button->text().compare(system[1].name, Qt::CaseInsensitive) == 0;
  })) << "the page's button does not name the second profile";
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The desktop's menus, as Add application offers them: the user's copy of a system entry
// (the same desktop file id, as a menu editor writes it, renamed and with an icon of its
// own) is one row, named and drawn as the copy says; a system entry the user's copy hides
// (Hidden=true) and one not to be shown (NoDisplay=true) are no rows at all.
TEST_F(WindowApplications, AddApplicationOffersEachEntryOnceAsTheUsersMenusShowIt) {
  const MadeUpEntry alpha{"com.corvane.madeup.Alpha", "Corvane Alpha", QColor(220, 40, 40)};
  const MadeUpEntry ownAlpha{alpha.id, "Corvane Alpha Of Mine", QColor(230, 200, 30)};
  const MadeUpEntry beta{"com.corvane.madeup.Beta", "Corvane Beta", QColor(40, 200, 60)};
  const MadeUpEntry hiddenBeta{beta.id, "Corvane Beta Hidden", QColor(90, 90, 200), false, "Hidden=true\n"};
  const MadeUpEntry gamma{"com.corvane.madeup.Gamma", "Corvane Gamma", QColor(40, 80, 230), true, "NoDisplay=true\n"};
  const MadeUpEntry delta{"com.corvane.madeup.Delta", "Corvane Delta", QColor(200, 40, 170)};
  for (const MadeUpEntry& entry : {alpha, beta, gamma, delta}) install(dataFolder(), entry);
  for (const MadeUpEntry& entry : {ownAlpha, hiddenBeta}) install(userFolder(), entry);

  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(openPage(rig, kMouse)) << rig.failure() << rig.windowLog();
  const auto listed = openApplicationList({ownAlpha.name, delta.name});
  ASSERT_TRUE(listed) << "Add application does not list the shown entries\n" << rig.windowLog();
  const ProbedWindow& list = listed->window;
  EXPECT_TRUE(rig.screenshot("window-applications-users-menus")) << rig.failure();
  const auto faults = rowFaults(*listed, {ownAlpha, delta});
  EXPECT_EQ(faults, std::vector<std::string>{}) << joined(faults);
  for (const MadeUpEntry& entry : {ownAlpha, delta})
    EXPECT_EQ(rowsShowing(list, entry.name), 1) << entry.name.toStdString() << " is not one row";
  for (const MadeUpEntry& entry : {alpha, beta, hiddenBeta, gamma})
    EXPECT_EQ(rowsShowing(list, entry.name), 0) << entry.name.toStdString() << " is offered";

  // The copy picked: a profile of the copy's name, for the id both entries share.
  const auto made = pick(list, ownAlpha.name);
  ASSERT_TRUE(made) << "picking the user's copy stored no profile of its name\n" << rig.windowLog();
  EXPECT_EQ(made->getString("bundleId"), alpha.id);
  EXPECT_FALSE(profileNamed(alpha.name)) << "the system entry's name was stored as well";
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// More entries than the list shows at once, beside none or some profiles: its first view
// shows whole rows only, each row in sight inside the list's viewport, none cut by its edge,
// also where the profiles' list made the popup taller than the applications' own would be.
class WindowApplicationsFirstView : public WindowApplications, public ::testing::WithParamInterface<int> {};

TEST_P(WindowApplicationsFirstView, AddApplicationsFirstViewShowsWholeRows) {
  const char* const programs[] = {"/bin/cat", "/bin/ls", "/bin/date"};
  ASSERT_LE(static_cast<std::size_t>(GetParam()), std::size(programs));
  for (int i = 0; i < GetParam(); ++i)
    ASSERT_TRUE(addProfile("Corvane Profile " + std::to_string(i + 1),
                           "com.corvane.madeup.Profile" + std::to_string(i + 1), programs[i]))
        << "the agent keeps no profile " << i + 1;
  std::string kept;
  for (const plist::Dictionary& profile : profiles())
    kept += " " + profile.getString("name") + ":" + profile.getString("path");
  ASSERT_EQ(profiles().size(), static_cast<std::size_t>(GetParam())) << "the agent keeps" << kept;
  std::vector<MadeUpEntry> entries;
  for (int i = 0; i < 16; ++i) {
    const QString letter(QChar('A' + i));
    entries.push_back({"com.corvane.madeup.Many" + letter.toStdString(), "Corvane Many " + letter,
                       QColor(40 + 12 * i, 200 - 8 * i, 60 + 10 * i)});
    install(dataFolder(), entries.back());
  }
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(openPage(rig, kMouse)) << rig.failure() << rig.windowLog();
  const auto listed = openApplicationList({entries.front().name});
  ASSERT_TRUE(listed) << "Add application does not list the entries\n" << rig.windowLog();
  const ProbedWindow& w = listed->window;
  EXPECT_TRUE(rig.screenshot("window-applications-first-view-" + std::to_string(GetParam()))) << rig.failure();
  const auto first = rowNamed(w, entries.front().name);
  ASSERT_TRUE(first);
  // The list holding the first entry's row; its viewport is what the list shows of its rows.
  std::optional<ProbedWidget> list;
  for (const ProbedWidget& table : w.find("prefpane::AppSSTableView"))
    if (table.visible().contains(first->visible())) list = table;
  ASSERT_TRUE(list) << "no list holds " << first->describe();
  const QRect viewport = list->visible();
  int inSight = 0;
  for (const ProbedWidget& row : w.find("QBUIAppSSTableCellView")) {
    if (!row.seen() || !viewport.intersects(row.frame())) continue;
    ++inSight;
    const QRect shown = row.visible();
    EXPECT_TRUE(viewport.contains(row.frame()) && shown == row.frame())
        << "a row cut by the list's edge: " << row.describe() << ", of it shown " << shown.height() << " high at "
        << shown.y() << ", in " << list->describe();
  }
  EXPECT_GT(inSight, 1);
  EXPECT_EQ(rowsShowing(w, entries.back().name), 0) << "the list shows every entry: nothing to cut";
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Profiles, WindowApplicationsFirstView, ::testing::Values(0, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("NoProfile") : std::to_string(info.param) + "Profiles";
                         });

// An entry whose icon is installed nowhere (its name found in no theme, no pixmap of it):
// its row in Add application still draws an icon, a generic one.
TEST_F(WindowApplications, AnEntryWithoutAnInstalledIconGetsAGenericOne) {
  const MadeUpEntry entry{"com.corvane.madeup.Plain", "Corvane Plain", QColor(220, 40, 40)};
  install(dataFolder(), entry);
  // Its desktop file names an icon that nothing installs.
  const fs::path file = dataFolder() / "applications" / (entry.id + ".desktop");
  std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=" << entry.name.toStdString() << "\nExec=" << kProgram
                      << "\nIcon=com.corvane.madeup.NoSuchIcon\n";
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(openPage(rig, kMouse)) << rig.failure() << rig.windowLog();
  const auto listed = openApplicationList({entry.name});
  ASSERT_TRUE(listed) << rig.windowLog();
  const auto row = rowNamed(listed->window, entry.name);
  ASSERT_TRUE(row);
  const auto icon = iconOf(listed->window, *row);
  ASSERT_TRUE(icon) << "the row has no icon's place";
  // Drawn: pixels of the icon's place that are not the row's ground.
  const QRect place = onScreen(*icon);
  const QColor ground = pixelAt(listed->screen, place.topLeft() - QPoint(2, 0));
  int drawn = 0;
  for (int y = place.top(); y <= place.bottom(); ++y)
    for (int x = place.left(); x <= place.right(); ++x) drawn += !near(pixelAt(listed->screen, QPoint(x, y)), ground);
  EXPECT_GE(drawn, 32 * 32 / 8) << "the row draws no icon for the entry";
  EXPECT_TRUE(rig.screenshot("window-applications-generic-icon")) << rig.failure();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// A profile whose name is far too long for the page's button: the button shows its
// beginning and an ellipsis, room to spare, the application's icon inside it, and tips the
// whole name.
TEST_F(WindowApplications, ALongProfileNameIsCutOnThePagesButtonWhichKeepsTheIcon) {
  const MadeUpEntry entry{"com.corvane.madeup.Long", "Corvane Made-Up Application Whose Name Runs Far Past Its Button",
                          QColor(200, 40, 170)};
  install(dataFolder(), entry);
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(openPage(rig, kMouse)) << rig.failure() << rig.windowLog();
  const auto list = openApplicationList({entry.name});
  ASSERT_TRUE(list) << rig.windowLog();
  ASSERT_TRUE(pick(list->window, entry.name)) << rig.windowLog();
  const QString beginning = entry.name.left(12);
  const auto page = rig.probeUntil([&](const ProbedWindow& w) {
    const auto button = w.named("appSpecificSettingsButton");
    return w.find("prefpane::AppSSTableView").empty() && button &&
           button->text().startsWith(beginning, Qt::CaseInsensitive);
  });
  ASSERT_TRUE(page) << "the page's button does not show the profile\n" << rig.windowLog();
  const ProbedWidget button = *page->named("appSpecificSettingsButton");
  EXPECT_TRUE(button.text().endsWith(QChar(0x2026))) << "cut without an ellipsis: " << button.describe();
  EXPECT_TRUE(button.o["textFits"].toBool()) << "its title runs to its edges: " << button.describe();
  EXPECT_EQ(button.o["toolTip"].toString(), entry.name) << "the button does not tip the whole name";
  const WindowPicture screen = rig.settledScreen();
  const QRect area = onScreen(button);
  int iconPixels = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) iconPixels += near(pixelAt(screen, QPoint(x, y)), entry.colour);
  EXPECT_GE(iconPixels, 28 * 28) << "the application's icon is not in sight on " << button.describe();
  EXPECT_TRUE(rig.screenshot("window-applications-long-name-button")) << rig.failure();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// The popup opens at the page's button, beside it and leaving it in reach: above the mouse's
// (near the page's bottom), below the keyboard's (at its top). Its frame line and its inside
// are the window palette's colours (its line set off from the page around it); its list's
// first row lies at its top, below the list's spacer only.
TEST_F(WindowApplications, ThePopupOpensAtItsButtonFramedInTheWindowsColours) {
  ASSERT_TRUE(rig.open()) << rig.failure();
  struct Case {
    std::uint32_t device;
    bool above;
  };
  for (const Case& c : {Case{kMouse, true}, Case{kKeyboard, false}}) {
    SCOPED_TRACE(nameOf(rig.devices, c.device));
    ASSERT_TRUE(openPage(rig, c.device)) << rig.failure() << rig.windowLog();
    ASSERT_TRUE(openPopup()) << "the application popup does not open\n" << rig.windowLog();
    // Read once it rests: its panels done sliding and growing.
    const auto rested = rig.screenAtRest();
    ASSERT_TRUE(rested) << "the screen does not hold still";
    const ProbedWindow* shown = &rested->window;
    const auto popups = shown->find("CorvaneRectangularPopupView");
    ASSERT_EQ(popups.size(), 1u);
    const ProbedWidget popup = popups.front();
    const ProbedWidget button = *shown->named("appSpecificSettingsButton");
    const QRect p = popup.frame(), b = button.frame();
    EXPECT_EQ(p.left(), b.left()) << popup.describe() << " is not aligned with " << button.describe();
    const bool above = p.bottom() < b.top() && b.top() - p.bottom() <= 8;
    const bool below = p.top() > b.bottom() && p.top() - b.bottom() <= 8;
    EXPECT_TRUE(c.above ? above : below) << popup.describe() << " does not open " << (c.above ? "above " : "below ")
                                         << button.describe();
    EXPECT_TRUE(button.reachable()) << "the popup covers its button: " << button.describe();
    EXPECT_TRUE(QRect(QPoint(0, 0), shown->geometry().size()).contains(p)) << "outside the window: " << popup.describe();

    // Its list starts at its top: the "All applications" row below the spacer only.
    const auto all = labelled(*shown, "All applications");
    const auto firstRow = all ? rowHolding(*shown, *all) : std::nullopt;
    ASSERT_TRUE(firstRow) << "no \"All applications\" row";
    EXPECT_LE(firstRow->frame().top() - p.top(), 11) << "a gap above the list: " << firstRow->describe() << " in "
                                                     << popup.describe();

    // Its colours, read from the screen: the frame line the palette's, the inside the window's.
    const QRect r = onScreen(popup);
    const int middle = r.top() + 4 * r.height() / 5;
    const QColor line = pixelAt(rested->screen, QPoint(r.left(), middle));
    const QColor inside = pixelAt(rested->screen, QPoint(r.left() + 3, middle));
    const QColor outside = pixelAt(rested->screen, QPoint(r.left() - 3, middle));
    EXPECT_TRUE(near(line, kLineColour)) << "its frame line is " << text(line);
    EXPECT_TRUE(near(inside, kWindowColour)) << "its inside is " << text(inside);
    EXPECT_FALSE(near(line, outside)) << "its frame line is the page's own " << text(outside);
    EXPECT_TRUE(rig.screenshot("window-applications-popup-at-button-" + std::to_string(c.device))) << rig.failure();

    // Closed, back to the devices.
    rig.key("Escape");
    const auto page = rig.probeUntil([](const ProbedWindow& w) { return w.find("CorvaneRectangularPopupView").empty(); });
    ASSERT_TRUE(page) << "Escape leaves the popup up";
    ASSERT_TRUE(page->named("addDeviceOutlet"));
    rig.click(*page->named("addDeviceOutlet"));
    ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.find("prefpane::DeviceSelectorItemView").empty(); }))
        << "\"Your devices\" does not lead back to the selector";
  }
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

}  // namespace
}  // namespace prefpane::testing
