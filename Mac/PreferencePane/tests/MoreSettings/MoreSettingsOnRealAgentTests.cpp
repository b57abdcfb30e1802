// The More Settings sheet through CorvMgrDaemon as a process, offscreen: the agent on private
// buses with the simulated keyboard 0x2B365, and the window's link to it, which the pages
// use too. The sheet a device page opens, and the keyboard's own page writing and reading back
// both its contexts in the agent.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageClasses.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsButton.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeyboardFamily.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeys.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsPageFactory.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsViewController.h"
#include "Mac/PreferencePane/MoreSettings/ScrollStackViewController.h"
#include "Mac/PreferencePane/tests/WindowOnRealAgent.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/plist/File.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"

namespace agent::testing {
namespace {

using namespace prefpane;
using namespace std::chrono_literals;
using Family = MoreSettingsKeyboardFamilyViewController;

constexpr std::uint32_t kKeyboard = 0x2B365;

// The device page on screen: it counts the times it reloads its settings.
class ReloadCountingPage final : public DeviceViewController {
 public:
  using DeviceViewController::DeviceViewController;
  void refreshSettings() override { ++reloads; }
  int reloads = 0;
};

class MoreSettingsOnRealAgent : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The pages reach the agent on the bus the window's link talks to it on: the
    // environment names another bus, which has no agent.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", system->address().c_str(), 1);
    std::filesystem::create_directories(folder);
    receiver =
        std::make_unique<ControlledReceiver>(folder, std::vector<std::string>{"--model", "0:0x2B365:Quorrin Keys"});
    ASSERT_TRUE(receiver->ready());
    agent = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log", folder.string());
    reader = std::make_unique<ipc::DaemonAccessClient>(session->address());
    for (auto until = std::chrono::steady_clock::now() + kGuard; !record && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(20ms))
      try {
        for (const plist::Dictionary& r : reader->getDeviceInfoList())
          if (static_cast<std::uint32_t>(r.getInteger("productId")) == kKeyboard) record = r;
      } catch (const std::exception&) {
      }
    ASSERT_TRUE(record) << agent->log();
    // Its setup done: the settings-changed notifications the agent posts while it sets the
    // keyboard up are out before the test makes its own.
    ASSERT_TRUE(agent->waitForLog("QBDravikDevice::onConnected ...End")) << agent->log();
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    agent.reset();
    receiver.reset();
    SimulatedMouseAgentTest::TearDown();
  }
  template <class Pred>
  bool turnUntil(runloop::ManualRunLoop& loop, Pred done) {
    for (auto until = std::chrono::steady_clock::now() + kGuard; !done();) {
      if (std::chrono::steady_clock::now() > until) return false;
      QCoreApplication::processEvents();
      if (loop.runOnce() == 0) std::this_thread::yield();
    }
    return true;
  }

  std::filesystem::path folder = home / "devices";
  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<AgentProcess> agent;
  std::unique_ptr<ipc::DaemonAccessClient> reader;
  std::optional<plist::Dictionary> record;
};

TEST_F(MoreSettingsOnRealAgent, TheKeyboardsPageWritesBothContextsAndFollowsTheAgent) {
  runloop::ManualRunLoop loop;
  ControllerClassesFactory registry;
  keyboardpages::registerKeyboardPages(registry);
  auto device = std::make_shared<PrefDeviceModel>(
      PrefDeviceModel::createWithAKDevice(*record, registry, prefpane::testing::keylessResources()));
  ASSERT_EQ(device->modelId, kKeyboard);
  const ControllerClass* pageClass = keyboardpages::keyboardPageClassNamed("XX_2B365Controller");
  ASSERT_NE(pageClass, nullptr);
  prefpane::testing::NoAgentLink noAgent;  // the page's own calls reach no agent; the sheet's go through the window's
  ReloadCountingPage shown("XX_2B365", kKeyboard, device, *pageClass, noAgent.services);
  ipc::DBusNotificationCenter::Options options;
  options.address = session->address();
  ipc::DBusNotificationCenter notifications(options);
  DBusAgentBus paneBus(loop, session->address(), corv::testing::patience());
  QBUIDaemonInterface windowLink({&loop, &paneBus, nullptr, home / "com.corvane.manager.daemon.plist"});
  ASSERT_NE(prefpane::testing::linkedProxyOf(loop, windowLink), nullptr) << agent->log();
  const MoreSettingsAgentRef link = moreSettingsAgentOf(windowLink);
  ASSERT_NE(link, nullptr) << agent->log();
  int accountReports = 0;
  MoreSettingsServices services{prefpane::testing::keylessResources(), loop, noAgent.recorded.links, home.path(),
                                prefpane::testing::installedControlTexts()};
  services.agent = [&]() -> MoreSettingsAgentRef { return link; };
  services.notifications = &notifications;
  services.settingsChanged = [&](const QBSSO::Response&) { ++accountReports; };
  services.activeDevice = [&] { return device; };
  services.currentView = [&]() -> DeviceViewController* { return &shown; };
  services.registry = &registry;

  auto page =
      std::dynamic_pointer_cast<Family>(makeMoreSettingsPage(moreSettingsClassOf(*pageClass), *pageClass, services));
  ASSERT_NE(page, nullptr);
  QWidget* view = page->view();
  // The keyboard's identity as the simulated firmware gives it.
  EXPECT_EQ(page->information().deviceModelTextFieldOutlet->stringValue().toStdString(), device->name);
  EXPECT_NE(page->information().firmwareVersionTextFieldOutlet->stringValue().indexOf("61.02"), -1)
      << page->information().firmwareVersionTextFieldOutlet->stringValue().toStdString();
  EXPECT_TRUE(page->information().copyTextButton->isVisibleTo(view)) << device->deviceSerialNumber;
  EXPECT_TRUE(page->box(Family::deviceBatteryLowOutlet)->isVisibleTo(view));

  const bool before = page->box(Family::showCapsLockNotificationOnScreen)->state() == CorvaneCheckboxView::On;
  QTest::mouseClick(page->box(Family::showCapsLockNotificationOnScreen), Qt::LeftButton);
  QCoreApplication::processEvents();
  loop.advance(99ms);
  EXPECT_EQ(accountReports, 0);
  loop.advance(1ms);
  EXPECT_EQ(accountReports, 2) << "two backup reports";
  EXPECT_EQ(shown.reloads, 1) << "the device page reloads";

  // Read back from the agent: the global context holds the low-battery notice, the
  // keyboard's all seven keys, the ticked one changed.
  // The writes went over the window's connection: this one may read before the agent has
  // taken them.
  plist::Dictionary global, product;
  EXPECT_TRUE(turnUntil(loop, [&] {
    global = reader->getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
    product = reader->getDeviceSettingsUnitId(kKeyboard, 0);
    return global.contains("lowBatteryOsd") && product.contains("enableCapsLockOsd") &&
           product.getBool("enableCapsLockOsd") == !before;
  })) << agent->log();
  EXPECT_TRUE(global.contains("lowBatteryOsd")) << agent->log();
  for (const char* key :
       {"enableCapsLockMenuBarIcon", "enableCapsLockOsd", "enableBacklight", "alwaysStayInMacKeyboardLayout",
        "enableBacklightOsd", "allowedBatterySavingMode", "enableMuteMicrophoneOsd"})
    EXPECT_TRUE(product.contains(key)) << key;
  EXPECT_EQ(product.getBool("enableCapsLockOsd"), !before);

  // The keyboard's settings changed elsewhere: a settings-changed notification for it
  // re-reads both contexts; one for the global settings reads nothing.
  reader->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, {{"lowBatteryOsd", false}});
  reader->setDeviceSettingsUnitIdSettings(kKeyboard, 0, {{"enableCapsLockMenuBarIcon", true}});
  ipc::DBusNotificationCenter poster(options);
  poster.post(kDaemonDeviceNotification, {}, {{"notificationType", 7}, {"productId", 0xFFFF}});
  int markers = 0;
  const ipc::ObserverId marker =
      notifications.addObserver("com.corvane.test.marker", loop, [&](const ipc::Notification&) { ++markers; });
  poster.post("com.corvane.test.marker", {}, {});
  ASSERT_TRUE(turnUntil(loop, [&] { return markers == 1; }));
  EXPECT_EQ(page->box(Family::deviceBatteryLowOutlet)->state(), CorvaneCheckboxView::On) << "not re-read for 0xFFFF";
  poster.post(kDaemonDeviceNotification, {},
              {{"notificationType", 7}, {"productId", static_cast<std::int64_t>(kKeyboard)}});
  // The two contexts are read one after the other: wait for both.
  EXPECT_TRUE(turnUntil(loop, [&] {
    return page->box(Family::showCapsLockStatusInMenuBar)->state() == CorvaneCheckboxView::On &&
           page->box(Family::deviceBatteryLowOutlet)->state() == CorvaneCheckboxView::Off;
  })) << "both contexts re-read";
  notifications.removeObserver(marker);
}

TEST_F(MoreSettingsOnRealAgent, TheSheetListsTheKeyboardsPagesAndKeepsWhatWasWritten) {
  // The keyboard's tour has been taken before.
  reader->setDeviceSettingsUnitIdSettings(kKeyboard, static_cast<std::uint32_t>(record->getInteger("unitId")),
                                          {{"onBoardingHasRun", true}});
  ManualAnimationDriver driver;
  prefpane::testing::WindowOnRealAgent window(session->address(), home.path());
  ipc::DBusNotificationCenter::Options options;
  options.address = session->address();
  ipc::DBusNotificationCenter notifications(options);
  const std::filesystem::path root = home / "root";
  PrefsPane::Context context{&window.host,
                             &window.loop,
                             &window.link,
                             &window.hostDefaults,
                             nullptr,
                             &window.keyboardGrabs,
                             &window.pluginTexts,
                             &window.pages,
                             {},
                             {},
                             root};
  context.resources = &prefpane::testing::keylessResources();
  context.controlTexts = prefpane::testing::installedControlTexts();
  context.links = &prefpane::testing::unreadLinks().links;
  context.notifications = &notifications;
  window.pane = std::make_unique<PrefsPane>(context);
  PrefsPane& pane = *window.pane;
  pane.assignMainView();
  pane.mainView()->resize(900, 700);
  pane.mainViewDidLoad();
  pane.willSelect();
  pane.didSelect();
  window.loop.advance(PrefsPane::kFirstAgentCallDelay);
  ASSERT_TRUE(turnUntil(window.loop, [&] { return pane.hasCurrentPage() && pane.currentPageId() == kKeyboard; }))
      << agent->log();
  pane.resizeAnimation();
  DeviceViewController& keyboardPage = *pane.currentViewController();

  // Any notice the keyboard's page brings goes first.
  auto dismissOthers = [&] {
    turnUntil(window.loop, [&] {
      driver.advanceBy(50);
      const auto& sheets = pane.modalQueue().arrayModalViewControllers();
      if (sheets.empty()) return true;
      if (sheets.front()->isSheetBegun()) sheets.front()->cancelSheet();
      return false;
    });
  };
  // The button opens the sheet when no other notice is up; a notice of the agent's (a
  // receiver's installation notice) may come up at any time, before or after the click:
  // it is dismissed, and the click made again once the queue is empty.
  auto openSheet = [&](Qt::KeyboardModifiers modifiers) -> MoreSettingsViewController* {
    dismissOthers();
    MoreSettingsViewController* sheet = nullptr;
    int turnsSinceClick = -1;
    turnUntil(window.loop, [&] {
      driver.advanceBy(50);
      const auto& sheets = pane.modalQueue().arrayModalViewControllers();
      sheet = nullptr;
      for (const auto& queued : sheets)
        if (auto* found = dynamic_cast<MoreSettingsViewController*>(queued.get())) sheet = found;
      if (sheet && sheets.front().get() == sheet) return sheet->isSheetBegun();
      if (!sheets.empty()) {
        if (sheets.front()->isSheetBegun()) sheets.front()->cancelSheet();
        return false;
      }
      if (turnsSinceClick < 0 || ++turnsSinceClick > 40) {
        MoreSettingsButton::moreSettingsClicked(keyboardPage, pane, MoreSettingsServices::ofPane(pane), modifiers, 0ms);
        turnsSinceClick = 0;
      }
      return false;
    });
    return sheet;
  };
  auto names = [](MoreSettingsViewController& sheet) {
    std::vector<std::string> out;
    for (const auto& p : sheet.arraySettingsControllers()) out.push_back(p->settingsItemName());
    return out;
  };

  MoreSettingsViewController* sheet = openSheet(Qt::NoModifier);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(names(*sheet), (std::vector<std::string>{"This device", "Backups", "Software", "Analytics"}));
  auto* stack = dynamic_cast<ScrollStackViewController*>(sheet->arraySettingsControllers()[0].get());
  ASSERT_NE(stack, nullptr) << "the keyboard's page is stacked with the Bluetooth report";
  auto* family = dynamic_cast<Family*>(stack->viewControllerArray()[0].get());
  ASSERT_NE(family, nullptr);
  EXPECT_STREQ(family->member().className, "X_2B365_MoreSettingsViewController");
  const bool before = family->box(Family::alwaysKeepKeyboardInMacLayout)->state() == CorvaneCheckboxView::On;
  family->box(Family::alwaysKeepKeyboardInMacLayout)->click();  // the stack may still hide it behind its spinner
  QCoreApplication::processEvents();
  sheet->closeSheet();  // OK just after the click: the pending write still runs
  window.loop.advance(100ms);
  EXPECT_EQ(reader->getDeviceSettingsUnitId(kKeyboard, 0).getBool("alwaysStayInMacKeyboardLayout"), !before);

  sheet = openSheet(Qt::ShiftModifier | Qt::ControlModifier);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(names(*sheet), (std::vector<std::string>{"This device", "Backups", "Software", "Logging", "Analytics"}));
  sheet->cancelSheet();
  turnUntil(window.loop, [&] {
    driver.advanceBy(50);
    return pane.modalQueue().arrayModalViewControllers().empty();
  });
  EXPECT_EQ(reader->getDeviceSettingsUnitId(kKeyboard, 0).getBool("alwaysStayInMacKeyboardLayout"), !before)
      << "Cancel keeps what was written";

  ASSERT_TRUE(plist::writePropertyListFile(root / "etc/corvane/com.corvane.manager.generalsettings.plist",
                                           plist::Value(plist::Dictionary{{"silent_mode_enabled", true}})));
  sheet = openSheet(Qt::NoModifier);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(names(*sheet), (std::vector<std::string>{"This device", "Software"}));
  sheet->closeSheet();
  turnUntil(window.loop, [&] {
    driver.advanceBy(50);
    return pane.modalQueue().arrayModalViewControllers().empty();
  });
  window.pane.reset();
}

}  // namespace
}  // namespace agent::testing
