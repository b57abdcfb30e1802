#pragma once
// The assignment popup of a mouse's control over the fake agent on a private bus, as a page
// opens it, made of the assignment room and the rooms below it: the agent holds the settings
// the test gives the mouse; the page holds them as the agent gave them, sends them whole with
// the popup's context after each change and lets the popup go when it asks to close; the
// window runs on the test's loop (the main loop, on a fake clock), shows its notices over the
// page at once, reads the test's general settings and records the links it opens; a click
// comes a second after the last (popups guard against quick ones).

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/CorvUIControls/UIClock.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/AssignmentPage.h"
#include "Mac/PreferencePane/Assignment/AssignmentPopupDelegate.h"
#include "Mac/PreferencePane/Assignment/AssignmentWindow.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/EditorServices.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
#include "Mac/PreferencePane/Notices/NoticeCatalogue.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Mac/PreferencePane/tests/AssignmentPopupRows.h"
#include "Mac/PreferencePane/tests/ControlTexts.h"
#include "Mac/PreferencePane/tests/FakeMouse.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/RecordedLinks.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"
#include "testing/agent/ServedAgent.h"

namespace prefpane::testing {

// A mouse's page as its popups see it: the mouse's settings as the agent gave them, sent
// whole after each change, as the device pages send theirs.
class AgentSettingsPage final : public AssignmentPopupDelegate, public AssignmentPage {
 public:
  AgentSettingsPage(QBUIDaemonInterface& link, std::uint32_t pid, std::uint32_t unit)
      : link_(link), pid_(pid), unit_(unit) {}

  // Reads the settings again from the agent.
  void refreshDeviceSettings() {
    if (auto agent = link_.daemonProxy()) settings_ = agent->getDeviceSettingsUnitId(pid_, unit_);
  }
  // What the page does when the popup asks to close.
  std::function<void()> closeRequested;

  plist::Dictionary& preferences() override { return settings_; }
  void settingsUpdated() override { settingsUpdatedWithContext(kDefaultRefreshContext); }
  void settingsUpdatedWithContext(std::int32_t context) override {
    if (auto agent = link_.daemonProxy())
      agent->setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext(pid_, unit_, settings_, profile_,
                                                                                     group_, context);
  }
  void requestPopupClose(std::int32_t) override {
    if (closeRequested) closeRequested();
  }
  const std::optional<plist::Dictionary>& notificationSettings() const override { return notice_; }
  void setNotificationSettings(std::optional<plist::Dictionary> settings) override { notice_ = std::move(settings); }

  std::uint32_t modelId() const override { return pid_; }
  std::uint32_t extendedModelId() const override { return 0; }
  const std::string& configuredProfilePath() const override { return profile_; }
  const std::string& configuredSettingsGroup() const override { return group_; }
  void masterTrackingSpeedChangeNotification(const plist::Dictionary&) override {}

 private:
  QBUIDaemonInterface& link_;
  std::uint32_t pid_, unit_;
  plist::Dictionary settings_;
  std::optional<plist::Dictionary> notice_;
  const std::string profile_;  // all applications
  const std::string group_;    // the default group
};

// The window around that page as the assignment room sees it: its loop, a notice queue that
// shows each notice over the page at once (a window at its full height), made as the
// window makes them over its agent link, the general settings' root and the links it opens.
// It lists no devices and shows no other page.
class PageOnlyWindow final : public AssignmentWindow {
 public:
  struct Surroundings {
    runloop::RunLoop& loop;
    QWidget& pageView;
    AssignmentPage& page;
    QBUIDaemonInterface& link;
    const corv::ui::SystemLinks& links;
    std::filesystem::path generalSettingsRoot;
  };
  explicit PageOnlyWindow(Surroundings around)
      : around_(std::move(around)),
        queue_(ModalNotificationQueue::Context{&around_.loop, [this] { return around_.pageView.window(); },
                                               [] { return false; }, [this] { return around_.pageView.window(); },
                                               [this](const plist::Dictionary& settings) {
                                                 return NoticeCatalogue::modalNotificationDialog(
                                                     settings,
                                                     {around_.link, keylessResources(), around_.links,
                                                      around_.generalSettingsRoot, around_.loop, controlTexts_});
                                               }}) {}

  DeviceRef findDeviceByPid(std::uint32_t) const override { return nullptr; }
  void setActiveDevice(const DeviceRef&) override {}
  void changeViewController(std::uint32_t) override {}
  void addDeviceAction() override {}
  void openColvetOnboarding() override {}
  runloop::RunLoop* loop() const override { return &around_.loop; }
  ModalNotificationQueue& modalQueue() override { return queue_; }
  ipc::NotificationCenter* notificationCenter() const override { return nullptr; }
  const std::filesystem::path& generalSettingsRoot() const override { return around_.generalSettingsRoot; }
  const corv::ui::SystemLinks& systemLinks() const override { return around_.links; }
  AssignmentPage* currentAssignmentPage() const override { return &around_.page; }
  bool isInColvetEditingMode() const override { return false; }
  std::weak_ptr<const bool> liveness() const override { return up_; }

 private:
  Surroundings around_;
  const std::shared_ptr<const corv::ui::UIStrings> controlTexts_ = installedControlTexts();
  ModalNotificationQueue queue_;
  std::shared_ptr<bool> up_ = std::make_shared<bool>(true);
};

class PopupOnFakeAgent : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kPid = 0x4082;
  static constexpr std::int32_t kMouse = 3;  // the device type
  static constexpr const char* kWriteWithContext =
      "setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext";

  // What the agent holds for the mouse when the page opens.
  virtual plist::Dictionary initialSettings() const = 0;
  // The agent's services, before it starts.
  virtual void configureAgent(agent::Neighbours&) {}
  // Where the window reads the machine's general settings: the test's folder (none there).
  virtual std::filesystem::path generalSettingsRoot() const { return folder.path(); }
  // The notice the page describes for a control's popup (none).
  virtual std::optional<plist::Dictionary> noticeForControl(std::int32_t) const { return std::nullopt; }

  void SetUp() override {
    if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
    paneBus = std::make_unique<DBusAgentBus>(loop, bus->address(), corv::testing::patience());
    link = windowLinkOn(loop, *paneBus, hostDefaults, folder.path());
    services.emplace(EditorServices{*link, *keyboardGrabs, pluginTexts, keylessResources(), nullptr, optionEditors,
                                    recordedLinks.links, packedLayouts, loop});
    agent = std::make_unique<agent::testing::ServedAgent>(bus->address(), nullptr,
                                                          [this](agent::Neighbours& n) { configureAgent(n); });
    mouse = fakeMouse(kPid, "Test Mouse");
    unit = mouse.unit;
    agent->onLoop([&] { agent->rig().api->addDevice(mouse); });
    seed(initialSettings());
    // The window makes its pages once its link is made.
    ASSERT_NE(linkedProxyOf(loop, *link), nullptr);

    page = std::make_unique<AgentSettingsPage>(*link, kPid, unit);
    page->closeRequested = [this] { loop.perform([this] { releasePopup(); }); };
    pageView.resize(900, 700);
    corv::ui::UIClock::attach(pageView, clock);
    corv::ui::UIStrings::attach(pageView, installedControlTexts());
    pageView.show();
    window = std::make_unique<PageOnlyWindow>(
        PageOnlyWindow::Surroundings{loop, pageView, *page, *link, recordedLinks.links, generalSettingsRoot()});
    page->refreshDeviceSettings();
    settleAll();
    agent->clearCalls();
  }
  void TearDown() override {
    popup_.reset();
    window.reset();
    page.reset();
    link.reset();
    paneBus.reset();
    agent.reset();
  }

  void seed(const plist::Dictionary& settings) {
    agent->onLoop([&] { agent->rig().api->setDeviceSettingsUnitIdSettings(kPid, unit, settings); });
  }
  // Waits until the agent has taken every call sent before.
  void syncWithAgent() {
    auto proxy = linkedProxyOf(loop, *link);
    ASSERT_NE(proxy, nullptr);
    proxy->getDaemonVersion();
  }
  assignment::AssignmentPopupViewController* popup() const { return popup_.get(); }
  void click(QWidget* widget, QPoint at) {
    clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    driver.advanceBy(0);
  }
  // Opens the popup of the control, as the page does on a click of its hotspot, and lets it
  // settle.
  void openPopup(std::int32_t control) {
    clock->advance(std::chrono::seconds(1));
    page->setNotificationSettings(noticeForControl(control));
    auto model = std::make_shared<PrefDeviceModel>();
    model->modelId = kPid;
    model->unitId = unit;
    model->deviceType = kMouse;
    popup_ = std::make_unique<assignment::AssignmentPopupViewController>(
        "AssignmentPopupView", model, control, false, TaskIdMappings::defaultsForDeviceType(kMouse), *services);
    popup_->setWindow(window.get());
    popup_->setDelegate(page.get());
    popup_->view()->setParent(&pageView);
    popup_->populateAssignmentWithPosition(QPoint(40, 20));
    ASSERT_NE(popup(), nullptr);
    settleAll();
  }
  // Picks the task's row in the open popup.
  void pickTask(std::int64_t task) {
    QWidget* row = rowOfTask(popup(), task);
    ASSERT_NE(row, nullptr) << ::testing::PrintToString(listedTasks(popup()));
    click(row, QPoint(6, row->height() / 2));
    settleAll();
  }
  // The window's loop and animations run until nothing is left to do.
  void settleAll() {
    for (int i = 0; i < 3; ++i) {
      loop.runUntilIdle();
      driver.settle();
    }
  }
  // The settings the page has sent the agent so far, in order.
  std::vector<plist::Dictionary> writes() {
    syncWithAgent();
    std::vector<plist::Dictionary> out;
    for (const auto& call : agent->recordedCalls(kWriteWithContext))
      if (call.arguments.size() > 2 && call.arguments[2].asDict()) out.push_back(*call.arguments[2].asDict());
    return out;
  }

  corv::testing::TempDir folder;
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  runloop::ManualRunLoop loop;
  defaults::UserDefaults hostDefaults{"com.corvane.brivel", folder / "defaults"};
  std::unique_ptr<DBusAgentBus> paneBus;
  std::unique_ptr<QBUIDaemonInterface> link;
  WindowKeyboardGrabs windowKeyboardGrabs;
  KeyboardGrabMaker* keyboardGrabs = &windowKeyboardGrabs;  // its capture fields' grabs: the window's own
  PluginLocalizedStringReader pluginTexts;
  const AssignmentOptionsControllerFactory optionEditors = AssignmentOptionsControllerFactory::withWindowEditors();
  RecordedLinks recordedLinks;          // the links the window opens
  std::set<std::string> packedLayouts;  // no page view is built from one
  std::optional<EditorServices> services;
  std::unique_ptr<agent::testing::ServedAgent> agent;
  agent::testing::FakeDeviceObject mouse;
  std::uint32_t unit = 0;
  std::shared_ptr<corv::ui::ManualUIClock> clock = std::make_shared<corv::ui::ManualUIClock>();
  SteppedAnimationDriver driver;
  QWidget pageView;
  std::unique_ptr<AgentSettingsPage> page;
  std::unique_ptr<PageOnlyWindow> window;

 private:
  // Lets the popup go as the page does once it has faded out.
  void releasePopup() {
    if (!popup_) return;
    std::unique_ptr<assignment::AssignmentPopupViewController> closing = std::move(popup_);
    closing->deInit();
    CorvaneRectangularPopupView* view = closing->view();
    if (view) view->hide();
    closing->removeOptionsControllerAdjustMatrix(false, false);
    delete view;
  }
  std::unique_ptr<assignment::AssignmentPopupViewController> popup_;
};

}  // namespace prefpane::testing
