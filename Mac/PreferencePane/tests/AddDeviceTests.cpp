// The add-device sheet: its Bluetooth status line from the host controller's version and
// the Low Energy central's state (with fakes, and on python3-dbusmock's BlueZ), its two
// buttons, and the pane opening it only while no other sheet is up.

#include <gtest/gtest.h>

#include <QTest>

#include <fstream>

#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"
#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/PreferencePane/AddDevice/AddDeviceViewController.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/Pages/NoDevicesConnectedController.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Mac/PreferencePane/PrefsPanePages.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/tests/ScriptedPaneSurroundings.h"
#include "Mac/PreferencePane/tests/TurnUntil.h"
#include "Platform/bluetooth/BluezGattCentral.h"
#include "Platform/bluetooth/FakeGattCentral.h"
#include "Platform/bluetooth/tests/BluezMock.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/plist/File.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/RecordedLinks.h"

namespace prefpane::testing {
namespace {

using bluetooth::LocalVersionAnswer;
using Outcome = LocalVersionAnswer::Outcome;

// Builds the reply that the fake host controller gives when the sheet asks for its version. A
// failed or missing answer needs no version, so lmp may stay 0 there. The cases below pair the
// numbers with Bluetooth versions: 5 is a 3.0 controller, 6 a 4.0 one and 9 a 5.0 one, and Low
// Energy counts as supported from 6 up.
LocalVersionAnswer controller(Outcome outcome, std::uint8_t lmp = 0) {
  LocalVersionAnswer answer;
  answer.outcome = outcome;
  answer.version.lmpVersion = lmp;
  answer.version.name = "computer";
  answer.version.address = "11:22:33:44:55:66";
  return answer;
}

// The loop, log and temporary folder come from ScriptedPaneSurroundings; the fakes and the two
// recording vectors are added here. GoogleTest makes a new fixture for each test, so nothing
// recorded carries over between tests, but it does carry over between the rows of a table inside
// one test.
struct AddDeviceSheet : ::testing::Test, ScriptedPaneSurroundings {
  // Each call gives a new context over the same shared fakes, so a test can still steer the
  // central or the launcher after a sheet is built. The lambdas capture the fixture, so no context
  // may outlive the test.
  AddDeviceViewController::Context context() {
    AddDeviceViewController::Context c;
    c.loop = &loop;
    c.central = central;
    c.hostController = hostController;
    c.launcher = launcher;
    // Reports success, so a test that needs a page that does not open has to replace this
    // callback.
    c.openLink = [this](const std::string& address) {
      opened.push_back(address);
      return true;
    };
    c.buttonClicked = [this](const char* event) { events.emplace_back(event); };
    return c;
  }
  std::string statusLine(AddDeviceViewController& sheet) {
    return sheet.bluetoothLowEnergyStatusText()->stringValue().toStdString();
  }

  std::shared_ptr<bluetooth::FakeGattCentral> central = std::make_shared<bluetooth::FakeGattCentral>();
  std::shared_ptr<bluetooth::FakeHostController> hostController = std::make_shared<bluetooth::FakeHostController>();
  std::shared_ptr<desktop::RecordingLauncher> launcher = std::make_shared<desktop::RecordingLauncher>();
  std::vector<std::string> opened;
  std::vector<std::string> events;
};

// Each row names a controller answer and the central's states, and gives the line that must
// result. The state numbers are 0 unknown, 1 resetting, 2 unsupported, 3 unauthorized, 4 powered
// off and 5 powered on. Example: with lmp 5 and state 5 the power alone would give the supported
// text, but the 3.0 controller makes it the unsupported one.
TEST_F(AddDeviceSheet, TheStatusLineFollowsTheControllerAndTheCentral) {
  struct Case {
    const char* what;
    LocalVersionAnswer answer;
    // Fed to the sheet in this order, so a row can check what a later state does to a line written
    // by an earlier one.
    std::vector<std::int64_t> states;  // after the set-up's state 4
    std::string line;
    // False means that the line is hidden and its room given up, though its text can still be
    // read.
    bool shown;
  };
  const std::string off = AddDeviceViewController::kBluetoothOffText;
  const std::string no = AddDeviceViewController::kNotSupportedText;
  const std::string yes = AddDeviceViewController::kSupportedText;
  // The two powered-off rows differ on purpose. Without a controller answer, state 4 gives the
  // unsupported text; with a 5.0 controller, {5, 4} keeps the supported one, because the
  // controller's own answer still counts.
  const Case cases[] = {
      {"before the central reports, a 4.0 controller", controller(Outcome::kAnswered, 6), {}, yes, true},
      {"a 3.0 controller, powered on: unsupported outranks supported", controller(Outcome::kAnswered, 5), {5}, no, true},
      {"a failed query, powered on: off outranks all", controller(Outcome::kFailed), {5}, off, true},
      {"no controller to ask, powered on", controller(Outcome::kNotAnswered), {5}, yes, true},
      {"no controller to ask, powered off", controller(Outcome::kNotAnswered), {4}, no, true},
      {"a 5.0 controller, the central unsupported", controller(Outcome::kAnswered, 9), {2}, no, true},
      {"a 5.0 controller powered off: transitional, still supported", controller(Outcome::kAnswered, 9), {5, 4}, yes,
       true},
      {"unknown and resetting leave the line as it is", controller(Outcome::kAnswered, 6), {5, 0, 1}, yes, true},
      {"an unauthorized central without controller writes nothing: the earlier text stays, taking no room",
       controller(Outcome::kNotAnswered), {3}, no, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the sheet is built: the first row feeds no state at all and still expects the
    // supported text, so the answer has to be there from the start.
    hostController->answer = c.answer;
    AddDeviceViewController sheet(keylessResources(), context());
    // The states go straight to the sheet's handler and the loop is not run, so a report from the
    // fake central cannot mix with the row's own states.
    for (std::int64_t state : c.states) sheet.centralManagerDidUpdateState(state);
    EXPECT_EQ(statusLine(sheet), c.line);
    // isVisibleTo asks whether the line would show if the sheet did, so the check works although
    // this sheet is never shown.
    EXPECT_EQ(sheet.bluetoothLowEnergyStatusText()->isVisibleTo(sheet.sheet()), c.shown);
    // The spacing has its original value exactly when the line is shown. A hidden line must have
    // changed it, or an empty gap would stay above the button.
    EXPECT_EQ(sheet.addBluetoothButtonSpacingConstraintValue() == sheet.originalAddBluetoothButtonSpacingConstraintValue(),
              c.shown);
    EXPECT_FALSE(sheet.linkText()->isVisibleTo(sheet.sheet())) << "no receiver hint on this system";
  }
}

// Starts from the hidden line rather than the shown one, since a spacing that wrongly went back to
// its original value can be noticed only from there.
TEST_F(AddDeviceSheet, TransitionalStatesTouchNeitherTheLineNorItsSpacing) {
  hostController->answer = controller(Outcome::kNotAnswered);
  AddDeviceViewController sheet(keylessResources(), context());
  sheet.centralManagerDidUpdateState(3);  // nothing written: the line takes no room
  const double spacing = sheet.addBluetoothButtonSpacingConstraintValue();
  // Guards the loop below: if state 3 had left the spacing at its original value, finding it
  // unchanged afterwards would prove nothing.
  ASSERT_NE(spacing, sheet.originalAddBluetoothButtonSpacingConstraintValue());
  for (std::int64_t state : {0, 1}) {
    sheet.centralManagerDidUpdateState(state);
    EXPECT_EQ(sheet.addBluetoothButtonSpacingConstraintValue(), spacing);
    // The state itself is still recorded; only the display ignores it.
    EXPECT_EQ(sheet.cbstate(), state);
  }
}

// Follows a report through the loop instead of calling the handler. The central is powered before
// the sheet exists, yet the sheet must begin as powered off and change only when the loop turns,
// so code that builds a sheet cannot count on the real state at once.
TEST_F(AddDeviceSheet, TheFirstReportOfTheCentralComesOnALaterTurn) {
  hostController->answer = controller(Outcome::kNotAnswered);
  central->setPowered(true);
  AddDeviceViewController sheet(keylessResources(), context());
  EXPECT_EQ(sheet.cbstate(), AddDeviceViewController::kStatePoweredOff);
  // Powered off with no controller answer gives the unsupported text, as in the table above.
  EXPECT_EQ(statusLine(sheet), AddDeviceViewController::kNotSupportedText);
  loop.runOnce();
  EXPECT_EQ(sheet.cbstate(), AddDeviceViewController::kStatePoweredOn);
  EXPECT_EQ(statusLine(sheet), AddDeviceViewController::kSupportedText);
}

// The window may close, and the sheet go with it, before the central's first report or a
// later one arrives: the reports are taken (the state kept) with no line left to write.
TEST_F(AddDeviceSheet, ReportsArrivingAfterTheSheetWentTouchNothingOfIt) {
  hostController->answer = controller(Outcome::kAnswered, 9);
  central->setPowered(true);
  AddDeviceViewController sheet(keylessResources(), context());
  ASSERT_TRUE(sheet.sheet());
  // Deletes only the widget; the controller lives on and still receives the central's reports.
  // This is the state a closed window leaves behind.
  delete sheet.sheet();
  // The accessor must give null once the widget is gone, not a dangling pointer, since the handler
  // runs again below.
  EXPECT_EQ(sheet.bluetoothLowEnergyStatusText(), nullptr);
  // Delivers the first report, which was still waiting when the widget went; the power change
  // below then covers a later one.
  loop.runUntilIdle();
  EXPECT_EQ(sheet.cbstate(), AddDeviceViewController::kStatePoweredOn);
  central->setPowered(false);
  loop.runUntilIdle();
  EXPECT_EQ(sheet.cbstate(), AddDeviceViewController::kStatePoweredOff);
}

// Each button does its job, or says on the sheet why it cannot: no Bluetooth settings
// installed, none started, no pairing page set, none opened.
TEST_F(AddDeviceSheet, EachButtonDoesItsJobOrSaysWhyNot) {
  using Command = std::optional<std::vector<std::string>>;
  const std::vector<std::string> panel{"gnome-control-center", "bluetooth"};
  struct Case {
    const char* what;
    bool bluetooth;  // else the receiver's button
    Command command;
    bool launches;
    std::string page;
    bool opens;
    // What the launcher must have been asked to start. A start that fails is recorded as well, so
    // the row with settings that do not start still expects the panel here.
    std::vector<std::vector<std::string>> started;
    std::vector<std::string> opened;
    const char* message;  // none: the message line stays hidden
    // Null means that the log is not checked for this row, not that it must be empty.
    const char* logged;
  };
  const std::string pairing = "https://support.corvane.test/pair-receiver";
  const Case cases[] = {
      {"Bluetooth settings installed", true, panel, true, "", true, {panel}, {}, nullptr, nullptr},
      {"no Bluetooth settings installed", true, std::nullopt, true, "", true, {}, {},
       AddDeviceViewController::kNoBluetoothSettingsText,
       "no Bluetooth settings are installed: none of the desktop entries is found"},
      {"Bluetooth settings that do not start", true, panel, false, "", true, {panel}, {},
       AddDeviceViewController::kBluetoothSettingsFailedText,
       "the Bluetooth settings could not be started (gnome-control-center)"},
      {"a pairing page set", false, panel, true, pairing, true, {}, {pairing}, nullptr, nullptr},
      {"no pairing page set", false, panel, true, "", true, {}, {}, AddDeviceViewController::kNoPairingPageText,
       "no address is set for the receiver-pairing page (receiverPairingPageURL): nothing opens"},
      {"a pairing page that does not open", false, panel, true, pairing, false, {}, {pairing},
       AddDeviceViewController::kPairingPageFailedText, "the receiver-pairing page could not be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The launcher and both vectors belong to the fixture and are shared by all rows, so each row
    // has to clear what the one before it recorded.
    launcher->launches.clear();
    launcher->succeeds = c.launches;
    opened.clear();
    events.clear();
    // The this-> is needed: the new variable already hides the method of the same name within its
    // own initializer.
    auto context = this->context();
    context.bluetoothSettingsCommand = c.command;
    context.receiverPairingPage = c.page;
    // Records the address before answering, so a page that fails to open still appears in opened,
    // and the last row expects the pairing address together with an error message.
    context.openLink = [&](const std::string& address) {
      opened.push_back(address);
      return c.opens;
    };
    AddDeviceViewController sheet(keylessResources(), context);
    sheet.sheet()->show();
    QTest::mouseClick(c.bluetooth ? sheet.addBluetoothButtonOutlet() : sheet.addKestrinButtonOutlet(), Qt::LeftButton);
    EXPECT_EQ(launcher->launches, c.started);
    EXPECT_EQ(opened, c.opened);
    // The click is recorded once in every row, including those where nothing starts or opens: the
    // event tells of the click, not of its success.
    EXPECT_EQ(events, std::vector<std::string>{c.bluetooth ? "add_bluetooth_device" : "add_kestrin_device"});
    EXPECT_EQ(sheet.messageText()->isVisibleTo(sheet.sheet()), c.message != nullptr);
    if (c.message) {
      EXPECT_EQ(sheet.messageText()->stringValue().toStdString(), c.message);
      // In the section of the button clicked: under it, and for the receiver's above the
      // Bluetooth section's title.
      sheet.sheet()->layout()->activate();
      // The message takes room only since the click, so positions are read after the layout was
      // activated again. geometry() is relative to the parent widget, so the comparisons below
      // hold only while these widgets share one parent.
      const QRect message = sheet.messageText()->geometry();
      const QAbstractButton* clicked = c.bluetooth ? sheet.addBluetoothButtonOutlet() : sheet.addKestrinButtonOutlet();
      // The message line is one widget used by both buttons, so its position has to follow the
      // button clicked last.
      EXPECT_GT(message.top(), clicked->geometry().bottom()) << "the message is not under its button";
      const auto* bluetoothTitle = sheet.sheet()->findChild<QWidget*>("bluetoothDeviceTitleTextField");
      ASSERT_NE(bluetoothTitle, nullptr);
      if (!c.bluetooth) {
        EXPECT_LT(message.bottom(), bluetoothTitle->geometry().top()) << "the message is in the Bluetooth section";
      }
    }
    if (c.logged) {
      EXPECT_TRUE(log.has(0, c.logged));
    }
  }
}

// The Bluetooth settings are the first installed of the desktops' entries, started with
// their Exec line; none installed (or one that starts nothing) is none.
TEST_F(AddDeviceSheet, TheBluetoothSettingsAreTheFirstInstalledDesktopEntry) {
  struct Entry {
    // Either "a" or "b", the two data directories of the round; "a" is searched first.
    const char* folder;
    const char* id;
    // Null writes an entry without an Exec line.
    const char* exec;
  };
  struct Case {
    const char* what;
    std::vector<Entry> installed;
    std::optional<std::vector<std::string>> command;
  };
  // The row with GNOME's panel and Blueman fixes which order counts. Blueman lies in "a", the
  // directory searched first, and GNOME's panel in "b", yet the panel wins: the preference among
  // the entries outranks the order of the directories.
  const Case cases[] = {
      {"nothing installed", {}, std::nullopt},
      {"Blueman", {{"b", "blueman-manager.desktop", "blueman-manager"}}, std::vector<std::string>{"blueman-manager"}},
      {"GNOME's panel before Blueman",
       {{"a", "blueman-manager.desktop", "blueman-manager"},
        {"b", "gnome-bluetooth-panel.desktop", "gnome-control-center bluetooth"}},
       std::vector<std::string>{"gnome-control-center", "bluetooth"}},
      {"Plasma's module, its field code dropped", {{"a", "kcm_bluetooth.desktop", "systemsettings kcm_bluetooth %u"}},
       std::vector<std::string>{"systemsettings", "kcm_bluetooth"}},
      {"an entry without Exec is passed over",
       {{"a", "gnome-bluetooth-panel.desktop", nullptr}, {"a", "blueberry.desktop", "blueberry"}},
       std::vector<std::string>{"blueberry"}},
      {"an unrelated application is none", {{"a", "org.example.Editor.desktop", "editor"}}, std::nullopt},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder of its own for each round, so entries written for an earlier row cannot be found by
    // a later one.
    const std::filesystem::path root = folder / ("entries-" + std::to_string(round++));
    // Neither directory exists in the first row, since they are made only along with an entry; the
    // search has to take missing directories as empty.
    corv::DesktopEntryDirectories directories{{root / "a", root / "b"}};
    for (const Entry& e : c.installed) {
      std::filesystem::create_directories(root / e.folder / "applications");
      std::ofstream file(root / e.folder / "applications" / e.id);
      file << "[Desktop Entry]\nType=Application\nName=Bluetooth\n";
      if (e.exec) file << "Exec=" << e.exec << "\n";
    }
    EXPECT_EQ(AddDeviceViewController::installedBluetoothSettings(directories), c.command);
  }
}

// The sheet closes with its OK button as every sheet does with its own, and reads in the
// window's texts as this computer's, not a Mac's.
TEST_F(AddDeviceSheet, ItsOkButtonClosesItAndItsTextsNameThisComputer) {
  // A 3.0 controller, so the line checked below is the unsupported text, one that names the
  // computer.
  hostController->answer = controller(Outcome::kAnswered, 5);
  for (const char* locale : {"en_US", "ja_JP"}) {
    SCOPED_TRACE(locale);
    BuildWindowTexts texts(locale);
    QWidget window;
    window.resize(900, 700);
    window.show();
    auto sheet = std::make_shared<AddDeviceViewController>(texts.resources(), context());
    // Collects every end code, so the comparison below also proves that the completion block ran
    // exactly once.
    std::vector<std::int64_t> ended;
    sheet->activateSheetWithCompletionBlockWithParentWindow(
        [&](QWidget*, std::int64_t code, std::optional<bool>) { ended.push_back(code); }, &window);
    ASSERT_TRUE(sheet->isSheetBegun());
    const QString status = sheet->bluetoothLowEnergyStatusText()->stringValue();
    EXPECT_FALSE(status.contains("Mac")) << status.toStdString();
    EXPECT_TRUE(status.startsWith("This computer") || status.startsWith(QString::fromUtf8("このコンピュータ")))
        << status.toStdString();
    ASSERT_TRUE(sheet->okButton());
    EXPECT_TRUE(sheet->okButton()->isVisibleTo(sheet->sheet()));
    sheet->setParentWindow(&window);
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_EQ(ended, std::vector<std::int64_t>{ModalSheetViewController::kReturnClosed});
    EXPECT_FALSE(sheet->isSheetBegun());
    // Qt holds back deferred deletions until an event loop handles them, and none runs here.
    // Sending them by hand destroys the round's widgets while its window and texts still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Writes the setting as a property list under the test's folder and passes that folder to
// fromSystem as the root, so the computer's real settings are not read.
TEST_F(AddDeviceSheet, ThePairingPageIsAGeneralSetting) {
  std::filesystem::create_directories(folder / "etc/corvane");
  plist::Dictionary general;
  general.set(AddDeviceViewController::kReceiverPairingPageKey, plist::Value(std::string("https://corvane.test/pair")));
  ASSERT_TRUE(plist::writePropertyListFile(folder / "etc/corvane/com.corvane.manager.generalsettings.plist",
                                           plist::Value(general))
                  .ok());
  EXPECT_EQ(AddDeviceViewController::Context::fromSystem(loop, nullptr, unreadLinks().links, folder.path().string()).receiverPairingPage,
            "https://corvane.test/pair");
  // A root without the file gives an empty address, not an error; a click on the receiver's button
  // then ends in the "no pairing page set" message.
  EXPECT_EQ(AddDeviceViewController::Context::fromSystem(loop, nullptr, unreadLinks().links, (folder / "nowhere").string()).receiverPairingPage, "");
}

// The system's sheet records its buttons' clicks with the analytics object it is handed.
TEST_F(AddDeviceSheet, TheSystemsSheetRecordsItsClicksWithTheAnalyticsItIsHanded) {
  corv::testing::RecordingQBAnalytics handed(
      corv::testing::environmentIn(folder / "analytics", "com.example.suite", "com.example.brivel", loop, nullptr));
  const AddDeviceViewController::Context system =
      AddDeviceViewController::Context::fromSystem(loop, &handed, unreadLinks().links, (folder / "nowhere").string());
  // The callback is called directly, without a sheet, because the test is about the mapping from
  // button names to events.
  system.buttonClicked("add_kestrin_device");
  system.buttonClicked("add_bluetooth_device");
  system.buttonClicked("add_nothing");  // no event of its own: nothing is recorded
  // Stops the test on a wrong count, since the lines below index into the events.
  ASSERT_EQ(handed.events.size(), 2u);
  EXPECT_EQ(handed.events[0].getString("evname"), "button_click");
  EXPECT_EQ(handed.events[0].getString("evdata"), "add_kestrin_device");
  EXPECT_EQ(handed.events[1].getString("evdata"), "add_bluetooth_device");
  AddDeviceViewController::Context::fromSystem(loop, nullptr, unreadLinks().links, (folder / "nowhere").string())
      .buttonClicked("add_kestrin_device");  // none handed: recorded nowhere
  EXPECT_EQ(handed.events.size(), 2u);
  // Runs what is still queued on the loop before the analytics object is destroyed at the end of
  // the test.
  loop.runUntilIdle();
}

// The pane opens the sheet over its shade, and not while another sheet is up; the click that
// opens it is recorded with the analytics the window is handed.
TEST_F(AddDeviceSheet, ThePaneOpensItOnlyWhileNoOtherSheetIsUp) {
  // Animations advance only when the test moves this driver, so the fade takes no real time and
  // ends at a known point.
  ManualAnimationDriver driver;
  WindowKeyboardGrabs keyboardGrabs;
  PluginLocalizedStringReader pluginTexts;
  ControllerClassesFactory pages;
  corv::testing::RecordingQBAnalytics handed(
      corv::testing::environmentIn(folder / "analytics", "com.example.suite", "com.example.brivel", loop, nullptr));
  // The sheet's context is given as a function, which the pane calls when it needs one; this is
  // how the fakes reach a sheet that the pane builds itself.
  PrefsPane::Context paneContext = withKeylessResources(PrefsPane::Context{
      &host, &loop, &link, &hostDefaults, nullptr, &keyboardGrabs, &pluginTexts, &pages, {}, [this] { return context(); }, folder.path()});
  paneContext.analytics = &handed;
  auto pane = std::make_unique<PrefsPane>(std::move(paneContext));
  pane->assignMainView();
  pane->mainView()->resize(800, 600);
  pane->mainView()->show();
  pane->addDeviceAction();
  // Moves the shade's fade through its full length, then turns the loop until a turn finds nothing
  // left to do. Only then is the sheet expected to be up.
  driver.advanceBy(QBUIUnresponsiveView::kFadeMilliseconds);
  while (loop.runOnce() > 0) {
  }
  // Stops the test if no sheet came up, since front() on an empty list is undefined.
  ASSERT_TRUE(pane->modalQueue().isModalNotificationShowingForClass<AddDeviceViewController>());
  auto& shown = *pane->modalQueue().arrayModalViewControllers().front();
  EXPECT_TRUE(shown.isSheetBegun());
  pane->addDeviceAction();
  EXPECT_TRUE(log.has(3, "Another modal sheet is already visible. Cannot show the 'Add Device' modal sheet!"));
  EXPECT_EQ(pane->modalQueue().arrayModalViewControllers().size(), 1u);
  // The second request is dropped, not put off: with one sheet shown and none queued, closing the
  // first cannot bring up another.
  EXPECT_EQ(pane->modalQueue().queuedCount(), 0u);
  std::vector<std::string> clicks;
  for (const plist::Dictionary& event : handed.events) clicks.push_back(event.getString("evdata"));
  EXPECT_EQ(clicks, std::vector<std::string>{"add_devices"}) << "the refused second click records nothing";
  // The pane goes first and its deferred deletions are sent right after, while the driver, the
  // grabs and the analytics object that it points to still exist.
  pane.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The status line on BlueZ (python3-dbusmock's bluez5 template on a private system bus):
// the adapter's power, as the central reports it, moves the line.
TEST_F(AddDeviceSheet, TheLineFollowsTheAdaptersPowerOnBlueZ) {
  // A computer without the mock's prerequisites skips the test instead of failing it.
  if (auto why = bluetooth::testing::BluezMock::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus system;
  bluetooth::testing::BluezMock bluez(system.address());
  ASSERT_TRUE(bluez.ready());
  const std::string adapter = bluez.addAdapter();
  // Powered before the central connects, so the first state waited for is powered on.
  bluez.update(adapter, "org.bluez.Adapter1", {{"Powered", sdbus::Variant(true)}});
  // Without a controller answer the line depends on the central alone. With a 5.0 controller it
  // would stay at the supported text after the power goes, and the second half would see no
  // change.
  hostController->answer = controller(Outcome::kNotAnswered);
  auto c = context();
  c.central = std::make_shared<bluetooth::BluezGattCentral>(system.address());
  AddDeviceViewController sheet(keylessResources(), c);
  // The states arrive over a real bus at no fixed turn, so the loop is turned until the state is
  // there; the line is compared only afterwards.
  ASSERT_TRUE(turnUntil(loop, [&] { return sheet.cbstate() == AddDeviceViewController::kStatePoweredOn; }));
  EXPECT_EQ(statusLine(sheet), AddDeviceViewController::kSupportedText);

  bluez.update(adapter, "org.bluez.Adapter1", {{"Powered", sdbus::Variant(false)}});
  ASSERT_TRUE(turnUntil(loop, [&] { return sheet.cbstate() == AddDeviceViewController::kStatePoweredOff; }));
  EXPECT_EQ(statusLine(sheet), AddDeviceViewController::kNotSupportedText);
}

// The no-devices page: registered for id 0 only, any device type; its instructions name
// the regional brand; its button opens the add-device sheet; it ignores settings refreshes
// and notifications.
// The sheet and the no-devices page show the texts of the resources they are made with: here
// the Japanese ones.
TEST_F(AddDeviceSheet, TheSheetAndTheNoDevicesPageShowTheTextsOfTheResourcesTheyAreHanded) {
  hostController->answer = controller(Outcome::kAnswered, 5);
  // Built with the key read from the build's file, unlike the keyless resources of most tests
  // here, because this test compares the texts themselves.
  const PaneResources japanese(CORV_PREFPANE_RESOURCES_DIR, corv::readResourceKeyFile(CORV_RESOURCE_KEY_FILE),
                               corv::BrandDomains{}, corv::Locale("ja_JP"));
  // Ends the test here when no key was read, so a missing key is not mistaken for a wrong text.
  ASSERT_TRUE(japanese.hasKey());
  const QString computer = QString::fromUtf8("\u3053\u306e\u30b3\u30f3\u30d4\u30e5\u30fc\u30bf");  // "this computer"

  AddDeviceViewController sheet(japanese, context());
  EXPECT_TRUE(sheet.bluetoothLowEnergyStatusText()->stringValue().startsWith(computer))
      << sheet.bluetoothLowEnergyStatusText()->stringValue().toStdString();

  ManualAnimationDriver driver;
  WindowKeyboardGrabs keyboardGrabs;
  PluginLocalizedStringReader pluginTexts;
  ControllerClassesFactory pages;
  registerPageControllers(pages);
  RecordedLinks recordedLinks;
  const auto optionEditors = AssignmentOptionsControllerFactory::withWindowEditors();
  const std::set<std::string> packedLayouts;  // the page builds from none
  auto page = pages.classForPid(kNoDevicesConnectedViewPid)
                  ->initWithNibNameModelIdModel("NoDevicesConnectedController", 0, nullptr,
                                                EditorServices{link, keyboardGrabs, pluginTexts, japanese, nullptr,
                                                               optionEditors, recordedLinks.links, packedLayouts, loop});
  auto* noDevices = dynamic_cast<NoDevicesConnectedController*>(page.get());
  ASSERT_NE(noDevices, nullptr);
  // Called for its effect: it builds the view that holds the instructions read below.
  noDevices->view();
  EXPECT_TRUE(noDevices->instructions()->stringValue().startsWith(QString::fromUtf8("Corvanu ")))
      << noDevices->instructions()->stringValue().toStdString();
  // The brand alone could come from a page that was otherwise untranslated; this Japanese word for
  // "device" shows that the sentence is translated too.
  EXPECT_TRUE(noDevices->instructions()->stringValue().contains(QString::fromUtf8("\u30c7\u30d0\u30a4\u30b9")));
  // The view was put into no window that would delete it, so the test does so itself.
  delete noDevices->view();
}

// Covers the page in three steps: how it is registered, its exact texts in two languages, and its
// button inside a real pane. The registered class found first also builds the pages of the second
// step, and the pane of the third uses the same registry.
TEST_F(AddDeviceSheet, TheNoDevicesPageNamesTheRegionalBrandAndOffersTheSheet) {
  ManualAnimationDriver driver;
  WindowKeyboardGrabs keyboardGrabs;
  PluginLocalizedStringReader pluginTexts;
  ControllerClassesFactory pages;
  registerPageControllers(pages);
  const ControllerClass* registered = pages.classForPid(kNoDevicesConnectedViewPid);
  ASSERT_NE(registered, nullptr);
  EXPECT_FALSE(registered->supportsPid(kDeviceSelectorViewPid));
  // 0 and 255 are the ends of a byte's range and 5 a value between them, standing for any device
  // type.
  EXPECT_TRUE(registered->supportsType(0) && registered->supportsType(5) && registered->supportsType(255));
  EXPECT_EQ(registered->matchingPriority(), 1);

  const struct {
    const char* locale;
    const char* instructions;
  } texts[] = {
      {"ja_JP",
       "Corvanu \u30c7\u30d0\u30a4\u30b9\u304c\u63a5\u7d9a\u3055\u308c\u3066\u3044\u307e\u305b\u3093\u3002"
       "\u30c7\u30d0\u30a4\u30b9\u3092\u63a5\u7d9a\u3059\u308b\u304b\u3001\u300c\u30c7\u30d0\u30a4\u30b9"
       "\u3092\u8ffd\u52a0\u300d\u3067\u65b0\u3057\u3044\u30c7\u30d0\u30a4\u30b9\u3092\u30da\u30a2\u30ea"
       "\u30f3\u30b0\u3057\u3066\u304f\u3060\u3055\u3044\u3002"},
      {"en_US", "No Corvane device is connected. Connect your device, or pair a new one with Add Device."},
  };
  for (const auto& expected : texts) {
    SCOPED_TRACE(expected.locale);
    // The texts, links and editors of a round are made before its page, so they outlive it.
    BuildWindowTexts windowTexts(expected.locale);
    RecordedLinks recordedLinks;
    const auto optionEditors = AssignmentOptionsControllerFactory::withWindowEditors();
    const std::set<std::string> packedLayouts;  // the page builds from none
    auto page = registered->initWithNibNameModelIdModel(
        "NoDevicesConnectedController", 0, nullptr,
        EditorServices{link, keyboardGrabs, pluginTexts, windowTexts.resources(), nullptr, optionEditors,
                       recordedLinks.links, packedLayouts, loop});
    auto* noDevices = dynamic_cast<NoDevicesConnectedController*>(page.get());
    ASSERT_NE(noDevices, nullptr);
    noDevices->view();
    const QString text = noDevices->instructions()->stringValue();
    EXPECT_EQ(text.toStdString(), expected.instructions);
    plist::Dictionary changed;
    changed.set("notificationType", plist::Value(7));
    // Neither a notification nor a refresh may rewrite the instructions; the text read before both
    // is compared with the text after.
    noDevices->dataFromDaemonViaVC(changed);
    noDevices->refreshSettings();
    EXPECT_EQ(noDevices->instructions()->stringValue(), text);
    delete noDevices->view();
  }

  auto pane = std::make_unique<PrefsPane>(withKeylessResources(PrefsPane::Context{
      &host, &loop, &link, &hostDefaults, nullptr, &keyboardGrabs, &pluginTexts, &pages, {}, [this] { return context(); }, folder.path()}));
  pane->assignMainView();
  pane->mainView()->resize(800, 600);
  pane->mainView()->show();
  pane->changeViewController(kNoDevicesConnectedViewPid);
  auto* shown = dynamic_cast<NoDevicesConnectedController*>(pane->currentViewController());
  ASSERT_NE(shown, nullptr);
  // Goes through the page's own button instead of calling the pane's action, so it proves that the
  // page is connected to the pane that shows it.
  shown->addDeviceButton()->click();
  driver.advanceBy(QBUIUnresponsiveView::kFadeMilliseconds);
  while (loop.runOnce() > 0) {
  }
  EXPECT_TRUE(pane->modalQueue().isModalNotificationShowingForClass<AddDeviceViewController>());
  // Taken down as in the test above: the pane first, then its deferred deletions, while the
  // objects it points to still exist.
  pane.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace prefpane::testing
