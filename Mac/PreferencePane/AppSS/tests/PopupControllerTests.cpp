// The popup over a page, with the agent in process, a made-up desktop and instant animations.

#include <gtest/gtest.h>

#include <fstream>

#include <QApplication>
#include <QFileSystemModel>
#include <QLabel>
#include <QStandardItemModel>

#include <chrono>
#include <cstdlib>

#include <stdexcept>

#include "Mac/PreferencePane/AppSS/AppCellPalette.h"
#include "Mac/PreferencePane/AppSS/AppSSOpenPanelProxyModel.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/AppSS/tests/FixtureDesktop.h"
#include "Mac/PreferencePane/AppSS/tests/PopupTestPage.h"
#include "Mac/PreferencePane/Controls/QBUIThumbSwitch.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kPluginModel = 0x2B030;
constexpr std::uint32_t kPlainModel = 0x4012;

class RecordingAnalytics : public AppSSAnalytics {
 public:
  void applicationSpecificSettingsEnabled(bool enabled, std::uint32_t model, std::uint32_t) override {
    events.push_back(std::string(enabled ? "enabled " : "disabled ") + std::to_string(model));
  }
  void applicationProfileAdded(const std::string& name, const std::optional<plist::Dictionary>& profile,
                               std::uint32_t, std::uint32_t) override {
    events.push_back("added " + name);
    lastProfile = profile;
  }
  void applicationProfileRemoved(const std::string& name, std::uint32_t, std::uint32_t) override {
    events.push_back("removed " + name);
  }
  void addApplicationProfileButtonClicked() override { events.push_back("add clicked"); }
  std::vector<std::string> events;
  std::optional<plist::Dictionary> lastProfile;
};

std::vector<std::string> names(const std::optional<AppSSList>& list) {
  std::vector<std::string> out;
  for (const AppSSListEntry& entry : list.value_or(AppSSList{})) {
    if (const std::int64_t* marker = markerOf(entry)) out.push_back(std::to_string(*marker));
    else if (const auto* profile = std::get_if<plist::Dictionary>(&entry)) out.push_back("P:" + profile->getString("name"));
    else out.push_back(std::get<AppSSApplication>(entry).name);
  }
  return out;
}

class PopupTest : public ::testing::Test {
 protected:
  NoAgentLink noAgent;  // the page's; the popup has an agent of its own
  PopupTest() {
    gimp = desktop.program("gimp");
    editor = desktop.program("editor");
    desktop.entry(desktop.systemApplications(), "org.gimp.GIMP", "GIMP", "gimp");
    desktop.entry(desktop.systemApplications(), "org.example.Editor", "Editor", "editor");
    window.resize(800, 600);
  }
  ~PopupTest() override {
    popup.reset();
    page.reset();
  }

  AppSSPopupController::Context context() {
    AppSSPopupController::Context c;
    c.agent = [this]() -> AppSSAgentRef { return reachable ? agent : nullptr; };
    c.workerAgent = [shared = agent]() -> AppSSAgentRef { return shared; };
    c.discovery = [environment = desktop.environment()] { return environment; };
    c.animator = &animator;
    c.analytics = &analytics;
    c.settingsChanged = [this] { ++settingsChanges; };
    c.showDeleteConfirmation = [this](const QString& name) { confirmations.push_back(name.toStdString()); };
    c.showBackgroundShade = [this](bool show) { shades.push_back(show); };
    if (contextInstalls)
      c.installProfiles = [this](DeviceViewController&, const std::vector<std::string>& guids) { installs.push_back(guids); };
    c.modifiers = [this] { return held; };
    c.openPanel = [this](QWidget*, std::function<bool(const std::string&)> enabled,
                         std::function<void(std::optional<std::string>)> done) {
      panelEnabled = enabled;
      panelDone = done;
    };
    return c;
  }
  void open(std::uint32_t model) {
    page = std::make_unique<PopupTestPage>("PopupTestPage", model, popupTestDevice(model), pageClass, noAgent.services);
    page->view()->resize(800, 600);
    popup = std::make_unique<AppSSPopupController>(&window, keylessResources(), context());
    popup->setAssociatedDeviceVC(page.get());
  }
  // Lets the list computations come back.
  bool settle() { return settleListComputations(*popup); }
  void showPopup() {
    popup->showAppSSPopup();
    ASSERT_TRUE(settle());
  }
  void switchOn() {
    popup->enableSwitch()->setStateShouldAnimateStateChange(1, false);
    popup->enableAppSpecificSettingsSwitchWasChanged();
  }
  int rowOf(AppSSTableView* table, const std::string& name) {
    const auto& list = table == popup->appListTableView() ? popup->deviceProfilesList() : popup->finalListOfApplications();
    const auto all = names(list);
    const auto it = std::find(all.begin(), all.end(), name);
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
  }
  QBUIAppSSTableCellView* profileCell(const std::string& name) {
    return dynamic_cast<QBUIAppSSTableCellView*>(
        popup->appListTableView()->cellWidget(rowOf(popup->appListTableView(), "P:" + name), 0));
  }

  FixtureDesktop desktop;
  std::string gimp, editor;
  std::shared_ptr<FakeAppSSAgent> agent = std::make_shared<FakeAppSSAgent>();
  bool reachable = true;
  InstantAppSSAnimator animator;
  RecordingAnalytics analytics;
  int settingsChanges = 0;
  std::vector<std::string> confirmations;
  std::vector<bool> shades;
  std::vector<std::vector<std::string>> installs;
  bool contextInstalls = true;  // false: the window's default, the page's own installProfiles
  Qt::KeyboardModifiers held;
  std::function<bool(const std::string&)> panelEnabled;
  std::function<void(std::optional<std::string>)> panelDone;
  QWidget window;
  FixedPageClass pageClass{{"PopupTestPage", {kPluginModel, kPlainModel}, {}, 1, {}, {}}};
  std::unique_ptr<PopupTestPage> page;
  std::unique_ptr<AppSSPopupController> popup;
};

TEST(PopupDevices, TheSupportedAndThePlugInModels) {
  EXPECT_TRUE(AppSSPopupController::isSupportedForDeviceId(0x2B030));
  EXPECT_TRUE(AppSSPopupController::isSupportedForDeviceId(0xEB020));
  EXPECT_FALSE(AppSSPopupController::isSupportedForDeviceId(0x4082));
  EXPECT_TRUE(AppSSPopupController::pluginsAreSupportedForDeviceId(0x6B350));
  EXPECT_FALSE(AppSSPopupController::pluginsAreSupportedForDeviceId(0x4012));
}

// The popup reports to the analytics it is handed and is refused without any.
TEST_F(PopupTest, APopupHandedNoAnalyticsIsRefused) {
  AppSSPopupController::Context none = context();
  none.analytics = nullptr;
  EXPECT_THROW(AppSSPopupController(&window, keylessResources(), std::move(none)), std::invalid_argument);
}

TEST_F(PopupTest, AttachingStoresTheMissingSwitchAsOffAndEditsAllApplications) {
  page = std::make_unique<PopupTestPage>("PopupTestPage", kPlainModel, popupTestDevice(kPlainModel), pageClass, noAgent.services);
  page->currentConfiguredProfilePath = gimp;
  popup = std::make_unique<AppSSPopupController>(&window, keylessResources(), context());
  popup->setAssociatedDeviceVC(page.get());
  EXPECT_EQ(page->currentConfiguredProfilePath, "");
  ASSERT_EQ(agent->writes.size(), 1u);
  // That one key alone: the device's other settings are not written back.
  EXPECT_EQ(agent->writes[0], (plist::Dictionary{{kDaemonKeyProfilesEnabled, false}}));
  EXPECT_EQ(agent->settings.getInteger("pointerSpeed"), 5);
  EXPECT_FALSE(popup->areAppSSEnabled());
  EXPECT_EQ(popup->unitId(), 0x5A5A0000u + kPlainModel);
  // A second fill finds the key and writes nothing.
  popup->populateUIWithEnabledPrefs();
  EXPECT_EQ(agent->writes.size(), 1u);
}

TEST_F(PopupTest, SwitchingOnStoresReportsAndShowsTheProfiles) {
  agent->addProfileFor("Editor", editor);
  open(kPlainModel);
  showPopup();
  EXPECT_EQ(popup->popupAlpha(), 1);
  EXPECT_EQ(popup->shownPanel(), 0u);
  EXPECT_TRUE(page->uiIsDisabled());
  switchOn();
  EXPECT_TRUE(agent->settings.getBool(kDaemonKeyProfilesEnabled));
  EXPECT_EQ(settingsChanges, 1);
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"enabled " + std::to_string(kPlainModel)}));
  EXPECT_EQ(popup->shownPanel(), 1u);
  EXPECT_EQ(names(popup->deviceProfilesList()), (std::vector<std::string>{"101", "102", "P:Editor", "103", "110"}));
  EXPECT_EQ(popup->appListTableView()->selectedRow(), 1);  // all applications, never row 0
  EXPECT_EQ(popup->numberOfProfiles(), 1u);
}

// The page's button shows a profile's name whole when it fits beside the icon; one too long
// is cut with an ellipsis so that the icon keeps its room, the whole name its tool tip.
TEST_F(PopupTest, ALongProfileNameIsCutOnThePagesButtonAndLeavesItsIconRoom) {
  agent->settings.set(kDaemonKeyProfilesEnabled, true);
  const QString longName = "Editor Whose Made-Up Name Runs Far Past The Page's Button";
  agent->addProfileFor(longName.toStdString(), editor);
  agent->addProfileFor("GIMP", gimp);
  open(kPlainModel);
  CorvaneRoundedDualImageButtonView* button = page->button();
  button->resize(200, 32);
  showPopup();
  page->currentConfiguredProfilePath = editor;
  popup->selectProfile(editor);
  const QString shown = button->attributedTitle().string();
  ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(longName.startsWith(shown.chopped(1))) << shown.toStdString();
  EXPECT_GT(shown.size(), 4) << "cut further than the room asks";
  EXPECT_TRUE(button->image());
  EXPECT_LE(button->intrinsicWidth(), button->width()) << "the title leaves the image no room";
  EXPECT_EQ(button->toolTip(), longName);

  page->currentConfiguredProfilePath = gimp;
  popup->selectProfile(gimp);
  EXPECT_EQ(button->attributedTitle().string(), "GIMP");
  EXPECT_EQ(button->toolTip(), QString());
}

TEST_F(PopupTest, SwitchingOffShowsAllApplicationsAndTheInstructions) {
  agent->settings.set(kDaemonKeyProfilesEnabled, true);
  agent->settings.set("scrollingSpeed", 61);  // another setting of the device, not the switch's
  agent->addProfileFor("Editor", editor);
  open(kPlainModel);
  showPopup();
  page->currentConfiguredProfilePath = editor;
  popup->selectProfile(editor);
  EXPECT_EQ(page->button()->attributedTitle().string().toStdString(), "Editor");
  popup->enableSwitch()->setStateShouldAnimateStateChange(0, false);
  popup->enableAppSpecificSettingsSwitchWasChanged();
  EXPECT_FALSE(agent->settings.getBool(kDaemonKeyProfilesEnabled, true));
  ASSERT_FALSE(agent->writes.empty());
  EXPECT_EQ(plist::Value(agent->writes.back()), plist::Value(plist::Dictionary{{kDaemonKeyProfilesEnabled, false}}))
      << "the switch writes more than its key";
  EXPECT_EQ(page->currentConfiguredProfilePath, "");
  EXPECT_EQ(page->button()->attributedTitle().string(), paneLocalizedString(keylessResources(), "AllApplications"));
  EXPECT_EQ(popup->shownPanel(), 0u);
  EXPECT_FALSE(popup->deviceProfilesList());
  EXPECT_EQ(popup->userFriendlyNameOfProfileCurrentlyBeingEdited(), std::nullopt);
}

TEST_F(PopupTest, WithoutTheAgentAShownPopupStillFadesInAndFreesThePageWhenDismissed) {
  open(kPlainModel);
  reachable = false;
  showPopup();
  EXPECT_EQ(popup->popupAlpha(), 1);
  EXPECT_EQ(popup->shownPanel(), 0u);
  EXPECT_FALSE(popup->enableSwitch()->isEnabled());
  EXPECT_TRUE(page->uiIsDisabled());
  popup->popupView()->dismissPopupView();
  EXPECT_EQ(popup->popupAlpha(), 0);
  EXPECT_FALSE(page->uiIsDisabled());
  EXPECT_FALSE(popup->popupView()->isVisible());
}

TEST_F(PopupTest, WithoutTheAgentChoosingAnApplicationChangesNothing) {
  agent->settings.set(kDaemonKeyProfilesEnabled, true);
  agent->addProfileFor("Editor", editor);
  open(kPlainModel);
  showPopup();
  page->currentConfiguredProfilePath = editor;
  popup->selectProfile(editor);
  reachable = false;
  popup->addNewProfileInDaemonForApplicationAtPath(gimp);
  EXPECT_TRUE(agent->added.empty());
  EXPECT_EQ(page->currentConfiguredProfilePath, editor);
  EXPECT_EQ(page->button()->attributedTitle().string().toStdString(), "Editor");
  EXPECT_TRUE(analytics.events.empty());
}

TEST_F(PopupTest, ProfileTableRowsHeightsAndSelectionRules) {
  agent->settings.set(kDaemonKeyProfilesEnabled, true);
  agent->addProfileFor("Editor", editor);
  agent->addProfileFor("GIMP", gimp);
  open(kPlainModel);
  showPopup();
  AppSSTableView* table = popup->appListTableView();
  ASSERT_EQ(popup->numberOfRowsInTableView(table), 2 + 4);
  const double heights[] = {10, 48, 48, 48, 48, 10};
  for (int row = 0; row < 6; ++row) EXPECT_EQ(popup->heightOfRow(table, row), heights[row]) << row;
  EXPECT_EQ(popup->heightOfRow(table, 6), 1);
  EXPECT_FALSE(popup->shouldSelectRow(table, 0));  // the endcap
  EXPECT_FALSE(popup->shouldSelectRow(table, 5));
  EXPECT_TRUE(popup->shouldSelectRow(table, 2));
  popup->enableSwitch()->setStateShouldAnimateStateChange(0, false);
  EXPECT_FALSE(popup->shouldSelectRow(table, 2));
}

TEST_F(PopupTest, ChoosingAProfileOrAllApplicationsEditsItAndCloses) {
  agent->settings.set(kDaemonKeyProfilesEnabled, true);
  agent->addProfileFor("Editor", editor);
  open(kPlainModel);
  showPopup();
  AppSSTableView* table = popup->appListTableView();
  table->chooseRow(rowOf(table, "P:Editor"));
  EXPECT_EQ(page->currentConfiguredProfilePath, editor);
  EXPECT_EQ(page->refreshedProfiles.back(), editor);
  EXPECT_EQ(popup->popupAlpha(), 0);
  EXPECT_EQ(popup->applicationProfileDictionaryForAnalytics(),
            (plist::Dictionary{{"params", plist::Dictionary{{"CommandLineArgs", ""}, {"Executable", "Editor"},
                                                           {"VersionInfo", ""}}}}));
  EXPECT_EQ(popup->userFriendlyNameOfProfileCurrentlyBeingEdited(), "Editor");
  showPopup();
  table->chooseRow(rowOf(table, "102"));
  EXPECT_EQ(page->currentConfiguredProfilePath, "");
  EXPECT_EQ(popup->applicationProfileDictionaryForAnalytics(), std::nullopt);
}

TEST_F(PopupTest, AddingAnApplicationFromTheListGivesTheAgentItsProgram) {
  agent->settings.set(kDaemonKeyProfilesEnabled, true);
  desktop.run(300, gimp);
  open(kPlainModel);
  showPopup();
  popup->appListTableView()->chooseRow(rowOf(popup->appListTableView(), "103"));
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"add clicked"}));
  EXPECT_EQ(popup->shownPanel(), 2u);
  EXPECT_EQ(popup->popupAlpha(), 1);  // stays open
  EXPECT_EQ(names(popup->finalListOfApplications()),
            (std::vector<std::string>{"101", "GIMP", "107", "Editor", "108", "109", "110"}));
  EXPECT_EQ(popup->popupFrame().height, std::max(260.0, std::min(471.0, 70 + 10 + 48 + 15 + 48 + 15 + 48 + 10.0)));
  AppSSTableView* applications = popup->runningAppListTableView();
  applications->chooseRow(rowOf(applications, "GIMP"));
  EXPECT_EQ(agent->added, (std::vector<std::string>{gimp}));
  ASSERT_EQ(agent->profiles.size(), 1u);
  EXPECT_EQ(agent->profiles[0].getString("name"), "GIMP");
  EXPECT_EQ(agent->profiles[0].getString("bundleId"), "org.gimp.GIMP");
  EXPECT_EQ(page->currentConfiguredProfilePath, gimp);
  EXPECT_EQ(analytics.events.back(), "added GIMP");
  EXPECT_EQ(settingsChanges, 1);
  EXPECT_EQ(page->button()->attributedTitle().string().toStdString(), "GIMP");
  EXPECT_EQ(popup->popupAlpha(), 0);
}

// Two entries of one program, the second's icon nowhere to be found: each has its row with its
// own name, the one without an icon too, and a pick stores the picked entry's name (not the
// program's first entry's). The second entry of the program then goes under its desktop file.
TEST_F(PopupTest, EachEntryOfAProgramIsARowThatStoresItsOwnName) {
  agent->settings.set(kDaemonKeyProfilesEnabled, true);
  const auto server = desktop.systemApplications() / "org.example.EditorServer.desktop";
  std::ofstream(server) << "[Desktop Entry]\nType=Application\nName=Editor Server\nExec=editor --server\n"
                           "Icon=corvane-no-such-icon\n";
  open(kPlainModel);
  showPopup();
  popup->appListTableView()->chooseRow(rowOf(popup->appListTableView(), "103"));
  AppSSTableView* applications = popup->runningAppListTableView();
  for (const char* name : {"Editor", "Editor Server", "GIMP"}) {
    auto* cell = dynamic_cast<QBUIAppSSTableCellView*>(applications->cellWidget(rowOf(applications, name), 0));
    ASSERT_TRUE(cell) << name << " has no row";
    EXPECT_EQ(cell->name().toStdString(), name);
  }
  applications->chooseRow(rowOf(applications, "Editor Server"));
  ASSERT_EQ(agent->profiles.size(), 1u);
  EXPECT_EQ(agent->profiles[0].getString("name"), "Editor Server");
  EXPECT_EQ(agent->profiles[0].getString("bundleId"), "org.example.EditorServer");
  EXPECT_EQ(agent->profiles[0].getString("path"), editor);

  showPopup();
  popup->appListTableView()->chooseRow(rowOf(popup->appListTableView(), "103"));
  applications->chooseRow(rowOf(applications, "Editor"));
  ASSERT_EQ(agent->profiles.size(), 2u);
  EXPECT_EQ(agent->profiles[1].getString("name"), "Editor");
  EXPECT_EQ(agent->profiles[1].getString("path"), (desktop.systemApplications() / "org.example.Editor.desktop").string());
  EXPECT_EQ(page->currentConfiguredProfilePath, agent->profiles[1].getString("path"));
}

// The application chooser as a person sees it: each application's row, grabbed from the
// popup's window as it draws it, shows the application's name in the rows' text colour
// beside its icon (the names were drawn in the table's text colour, black on the black list).
TEST_F(PopupTest, TheApplicationChooserDrawsEachApplicationsName) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the grab converts the image on Qt's thread pool, whose own locks the thread checker cannot see "
                  "in the uninstrumented Qt: it reports Qt's hand-over of each buffer as a race inside Qt";
#endif
  agent->settings.set(kDaemonKeyProfilesEnabled, true);
  desktop.run(300, gimp);
  open(kPlainModel);
  window.show();
  showPopup();
  popup->appListTableView()->chooseRow(rowOf(popup->appListTableView(), "103"));
  ASSERT_EQ(popup->shownPanel(), 2u);
  AppSSTableView* applications = popup->runningAppListTableView();
  for (const char* name : {"GIMP", "Editor"}) {
    SCOPED_TRACE(name);
    const int row = rowOf(applications, name);
    ASSERT_GE(row, 0);
    auto* cell = dynamic_cast<QBUIAppSSTableCellView*>(applications->cellWidget(row, 0));
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->textField()->text().toStdString(), name);
    QWidget* top = popup->popupView()->window();
    const QImage shot = top->grab().toImage();
    const QRect label(cell->textField()->mapTo(top, QPoint(0, 0)), cell->textField()->size());
    ASSERT_TRUE(shot.rect().contains(label)) << "the name's label lies outside the popup";
    const QColor text = appcells::white();
    int textPixels = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
      for (int x = label.left(); x <= label.right(); ++x) {
        const QColor at = shot.pixelColor(x, y);
        if (std::abs(at.red() - text.red()) + std::abs(at.green() - text.green()) + std::abs(at.blue() - text.blue()) < 60)
          ++textPixels;
      }
    EXPECT_GT(textPixels, 20) << "the name is not drawn in the rows' text colour";
  }
}

TEST_F(PopupTest, OptionAloneRemovesAtOnceAnythingElseAsksFirst) {
  agent->settings.set(kDaemonKeyProfilesEnabled, true);
  agent->addProfileFor("Editor", editor);
  agent->addProfileFor("GIMP", gimp);
  open(kPlainModel);
  showPopup();
  held = Qt::AltModifier | Qt::ShiftModifier;
  popup->deleteButtonWasClickedOnCell(profileCell("Editor"));
  EXPECT_TRUE(agent->removed.empty());
  EXPECT_EQ(confirmations, (std::vector<std::string>{"Editor"}));
  popup->applicationProfileRemovalWasCanceled();
  EXPECT_TRUE(agent->removed.empty());
  showPopup();
  held = Qt::AltModifier;
  popup->deleteButtonWasClickedOnCell(profileCell("Editor"));
  EXPECT_EQ(agent->removed, (std::vector<std::string>{editor}));
  EXPECT_EQ(analytics.events.back(), "removed Editor");
  EXPECT_EQ(names(popup->deviceProfilesList()), (std::vector<std::string>{"101", "102", "P:GIMP", "103", "110"}));
}

TEST_F(PopupTest, RemovingTheEditedProfileReturnsToAllApplications) {
  agent->settings.set(kDaemonKeyProfilesEnabled, true);
  agent->addProfileFor("GIMP", gimp);
  open(kPlainModel);
  showPopup();
  popup->appListTableView()->chooseRow(rowOf(popup->appListTableView(), "P:GIMP"));
  ASSERT_EQ(page->currentConfiguredProfilePath, gimp);
  showPopup();
  popup->deleteButtonWasClickedOnCell(profileCell("GIMP"));
  ASSERT_EQ(confirmations.size(), 1u);
  popup->applicationProfileRemovalWasConfirmed();
  EXPECT_EQ(agent->removed, (std::vector<std::string>{gimp}));
  EXPECT_EQ(page->currentConfiguredProfilePath, "");
  EXPECT_EQ(settingsChanges, 1);
}

TEST_F(PopupTest, RemovalActsOnTheProfileClickedEvenWhenTheListChangedAndOnNothingOnceItIsGone) {
  agent->settings.set(kDaemonKeyProfilesEnabled, true);
  agent->addProfileFor("Editor", editor);
  agent->addProfileFor("GIMP", gimp);
  open(kPlainModel);
  showPopup();
  popup->deleteButtonWasClickedOnCell(profileCell("GIMP"));
  // Another profile comes before it while the confirmation is up.
  agent->addProfileFor("Atlas", desktop.program("atlas"));
  popup->populateUIWithEnabledPrefs();
  popup->applicationProfileRemovalWasConfirmed();
  EXPECT_EQ(agent->removed, (std::vector<std::string>{gimp}));
  showPopup();
  popup->deleteButtonWasClickedOnCell(profileCell("Editor"));
  agent->removeProfile(0, 0, editor);
  agent->removed.clear();
  popup->populateUIWithEnabledPrefs();
  popup->applicationProfileRemovalWasConfirmed();
  EXPECT_TRUE(agent->removed.empty());
}

TEST_F(PopupTest, CandidatesSetTheBadgeAndTheirTicksTheInstallButton) {
  agent->settings.set(kDaemonKeyProfilesEnabled, true);
  desktop.run(300, gimp);
  agent->addPlugin("{A1B2-0001}", gimp, "GIMP.app");
  open(kPluginModel);
  showPopup();
  EXPECT_EQ(popup->badge()->number(), 1u);
  EXPECT_TRUE(page->button()->showBadge());
  EXPECT_EQ(names(popup->mirellePotentials()), (std::vector<std::string>{"GIMP.app"}));
  popup->appListTableView()->chooseRow(rowOf(popup->appListTableView(), "103"));
  AppSSTableView* applications = popup->runningAppListTableView();
  const int candidateRow = rowOf(applications, "GIMP.app");
  EXPECT_EQ(popup->markedForInstall(), (std::map<int, bool>{{candidateRow, true}}));
  EXPECT_EQ(popup->numberOfRemainingMirelleApplications(), 1u);
  auto* cell = dynamic_cast<QBUIAppCheckBoxCellView*>(applications->cellWidget(candidateRow, 0));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->state(), 1);
  EXPECT_EQ(cell->name(), "GIMP");
  EXPECT_TRUE(popup->installMirelleProfilesButton()->isEnabled());
  cell->setState(0);
  popup->checkBoxStateChanged(cell);
  EXPECT_FALSE(popup->installMirelleProfilesButton()->isEnabled());
  cell->setState(1);
  popup->checkBoxStateChanged(cell);
  EXPECT_TRUE(popup->installMirelleProfilesButton()->isEnabled());
  cell->setTag(99);  // beyond the list: changes nothing
  cell->setState(0);
  popup->checkBoxStateChanged(cell);
  EXPECT_TRUE(popup->installMirelleProfilesButton()->isEnabled());
  popup->installMirelleProfiles();
  EXPECT_EQ(installs, (std::vector<std::vector<std::string>>{{"{A1B2-0001}"}}));
}

TEST_F(PopupTest, WithoutAnInstallerInItsContextThePopupAsksThePageToInstallTheProfiles) {
  contextInstalls = false;
  agent->settings.set(kDaemonKeyProfilesEnabled, true);
  desktop.run(300, gimp);
  agent->addPlugin("{A1B2-0001}", gimp, "GIMP.app");
  open(kPluginModel);
  showPopup();
  popup->appListTableView()->chooseRow(rowOf(popup->appListTableView(), "103"));
  ASSERT_TRUE(popup->installMirelleProfilesButton()->isEnabled());
  popup->installMirelleProfiles();
  EXPECT_TRUE(installs.empty());
  EXPECT_EQ(page->installedProfiles, (std::vector<plist::Array>{plist::Array{plist::Value("{A1B2-0001}")}}));
}

TEST_F(PopupTest, ModelsWithoutPlugInsNeverShowTheBadgeNorSwitchOnFromABadgeUpdate) {
  desktop.run(300, gimp);
  agent->addPlugin("{A1B2-0001}", gimp, "GIMP.app");
  open(kPlainModel);
  page->button()->setShowBadge(true);
  popup->updateBadgeAndEnableAppSpecificSettings(true);
  ASSERT_TRUE(settle());
  EXPECT_FALSE(page->button()->showBadge());
  EXPECT_FALSE(agent->settings.getBool(kDaemonKeyProfilesEnabled, false));
  // A plug-in model switches on from a badge update while all applications are edited.
  open(kPluginModel);
  popup->updateBadgeAndEnableAppSpecificSettings(true);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(agent->settings.getBool(kDaemonKeyProfilesEnabled, false));
  EXPECT_EQ(popup->enableSwitch()->state(), 1);
}

TEST_F(PopupTest, BadgeUpdatesWhilePagesComeAndGo) {
  desktop.run(300, gimp);
  agent->addPlugin("{A1B2-0001}", gimp, "GIMP.app");
  open(kPluginModel);
  auto other = std::make_unique<PopupTestPage>("PopupTestPage", kPlainModel, popupTestDevice(kPlainModel), pageClass, noAgent.services);
  other->view()->resize(800, 600);
  for (int i = 0; i < 8; ++i) {
    popup->setAssociatedDeviceVC(i % 2 ? other.get() : page.get());
    popup->updateBadge();
  }
  ASSERT_TRUE(settle());
  EXPECT_EQ(popup->associatedDeviceVC(), other.get());
  EXPECT_FALSE(other->button()->showBadge());
}

TEST_F(PopupTest, TheOpenPanelDisablesApplicationsWithAProfile) {
  agent->settings.set(kDaemonKeyProfilesEnabled, true);
  agent->addProfileFor("GIMP", gimp);
  open(kPlainModel);
  showPopup();
  const std::string gimpEntry = (desktop.systemApplications() / "org.gimp.GIMP.desktop").string();
  const std::string editorEntry = (desktop.systemApplications() / "org.example.Editor.desktop").string();
  EXPECT_FALSE(popup->panelShouldEnablePath(gimpEntry));
  EXPECT_FALSE(popup->panelShouldEnablePath(gimp));
  EXPECT_TRUE(popup->panelShouldEnablePath(editorEntry));
  EXPECT_FALSE(popup->panelShouldEnablePath(""));
  // The file dialog's rows of those entries are greyed out.
  QStandardItemModel files;
  for (const std::string& path : {gimpEntry, editorEntry}) {
    auto* item = new QStandardItem(QString::fromStdString(path));
    item->setData(QString::fromStdString(path), QFileSystemModel::FilePathRole);
    files.appendRow(item);
  }
  AppSSOpenPanelProxyModel proxy([&](const std::string& path) { return popup->panelShouldEnablePath(path); });
  proxy.setSourceModel(&files);
  EXPECT_FALSE(proxy.flags(proxy.index(0, 0)) & Qt::ItemIsEnabled);
  EXPECT_TRUE(proxy.flags(proxy.index(1, 0)) & Qt::ItemIsEnabled);
  // The other-application entry opens it; a chosen entry gets a profile for its program.
  popup->addNewProfileUsingOpenPanel();
  ASSERT_TRUE(panelDone);
  EXPECT_EQ(shades, (std::vector<bool>{true}));
  panelDone(editorEntry);
  EXPECT_EQ(agent->added, (std::vector<std::string>{editor}));
  EXPECT_EQ(shades, (std::vector<bool>{true, false}));
}

// Without its button in the view it floats over, the popup takes the view's top right corner;
// with it, it opens just above a button near the view's bottom, in the view's colours.
TEST_F(PopupTest, PlacementAndTheSamePanelWhileVisibleChangesNothing) {
  open(kPlainModel);
  ASSERT_TRUE(popup->loadNibIfNecessary());
  EXPECT_EQ(popup->popupFrame(), (AppSSFrame{800 - 337, 600 - 272, 302, 260}));
  EXPECT_EQ(popup->panelHeights().maximum, 600 - 129);
  EXPECT_EQ(popup->panelHeights().original[0], 260);
  showPopup();
  const std::size_t groups = animator.durations.size();
  popup->switchToPanelAtIndex(0);
  EXPECT_EQ(animator.durations.size(), groups);
  EXPECT_EQ(popup->popupView()->geometry(), QRect(463, 12, 302, 260));
  popup->dismissPopup();

  page->view()->setParent(&window);
  page->view()->show();
  page->button()->setGeometry(20, 440, 280, 30);
  showPopup();
  EXPECT_EQ(popup->popupView()->geometry(), QRect(20, 440 - 4 - 260, 302, 260));
  EXPECT_EQ(popup->popupView()->roundedPopupViewBackgroundColor(), window.palette().color(QPalette::Window));
  EXPECT_EQ(popup->popupView()->roundedPopupViewLineColor(), window.palette().color(QPalette::Mid));
}

}  // namespace
}  // namespace prefpane::testing
