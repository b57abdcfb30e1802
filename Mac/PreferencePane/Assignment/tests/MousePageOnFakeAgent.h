#pragma once
// A mouse page on the page bases (the tests' own, kind Page) over the fake agent on a
// private bus, as the assignment editor's tests drive it: the agent holds the settings the
// test gives the mouse, the window runs on its loop (the main loop, on a fake clock), a
// click comes a second after the last (hotspots and popups guard against quick ones), and
// the popup is the one the page's hotspot opened.

#include <QTest>

#include <chrono>
#include <filesystem>
#include <memory>

#include "Mac/CorvUIControls/UIClock.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/Pages/QBGestureSync2.h"
#include "Mac/PreferencePane/tests/AssignmentPopupRows.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TestMousePage.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {

template <class Page = TestMousePage>
class MousePageOnFakeAgent : public PaneOnFakeAgent {
 protected:
  static constexpr std::uint32_t kPid = 0x4082;
  static constexpr const char* kWriteWithContext =
      "setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext";

  // What the agent holds for the mouse when the window opens.
  virtual plist::Dictionary initialSettings() const = 0;
  // The agent's services, before it starts.
  virtual void configureAgent(agent::Neighbours&) {}
  // Where the window reads the machine's general settings: the test's folder (none there).
  virtual std::filesystem::path generalSettingsRoot() const { return folder.path(); }

  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    if (IsSkipped()) return;
    pages.registerViewControllerForPid(pageClass_, kPid);
    agent = std::make_unique<agent::testing::ServedAgent>(bus->address(), nullptr,
                                                          [this](agent::Neighbours& n) { configureAgent(n); });
    agent::testing::FakeDeviceObject device = fakeMouse(kPid, "Test Mouse");
    unit = device.unit;
    addDevice(device);
    seed(initialSettings());
    PrefsPane::Context context{&host, &loop, link.get(), &hostDefaults, permissions.get(), keyboardGrabs, &pluginTexts, &pages};
    context.resources = &prefpane::testing::keylessResources();
    context.controlTexts = prefpane::testing::installedControlTexts();
    context.links = &recordedLinks.links;
    context.notifications = paneNotifications.get();
    context.generalSettingsRoot = generalSettingsRoot();
    context.buttonSwap = swap;
    context.clock = clock;
    pane = std::make_unique<PrefsPane>(std::move(context));
    openMadePaneAndGrow();
    ASSERT_TRUE(turnUntil([&] { return pane->currentPageId() == kPid; }));
    page = static_cast<Page*>(pane->currentViewController());
    page->view()->resize(kTestPageWidth, kTestPageHeight);
    page->view()->show();
    page->refreshDeviceSettings();
    settleAll();
    agent->clearCalls();
  }
  void TearDown() override {
    page = nullptr;
    PaneOnFakeAgent::TearDown();
  }

  void seed(const plist::Dictionary& settings) {
    agent->onLoop([&] { agent->rig().api->setDeviceSettingsUnitIdSettings(kPid, unit, settings); });
  }
  assignment::AssignmentPopupViewController* popup() const {
    return dynamic_cast<assignment::AssignmentPopupViewController*>(page->assignmentPopupViewController());
  }
  void click(QWidget* widget, QPoint at) {
    clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    driver.advanceBy(0);
  }
  // Opens the popup of the hotspot's control and lets it settle.
  void openPopup(std::int64_t hotspotTag) {
    click(page->hotspot(hotspotTag), QPoint(TestMousePage::kHotspotSize / 2, TestMousePage::kHotspotSize / 2));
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

  std::uint32_t unit = 0;
  std::shared_ptr<corv::ui::ManualUIClock> clock = std::make_shared<corv::ui::ManualUIClock>();
  std::shared_ptr<FixedLeftHandedSetting> swap = std::make_shared<FixedLeftHandedSetting>();
  SteppedAnimationDriver driver;
  RecordedLinks recordedLinks;  // the links the window opens
  Page* page = nullptr;

 private:
  FixedPageClass pageClass_{{"TestMousePage", {kPid}, {3}, 1, {},
                             [](const std::string& nib, std::uint32_t id, std::shared_ptr<PrefDeviceModel> model,
                                const ControllerClass& pageClass, const EditorServices& services) -> std::unique_ptr<DeviceViewController> {
                               return std::make_unique<Page>(nib, id, std::move(model), pageClass, services, 4);
                             }}};
};

}  // namespace prefpane::testing
