#pragma once
// A mouse page of the catalogue over the fake agent on a private bus, without the window: the
// agent lists one of the suite's mice; the page is made through the registry of the mouse
// pages from the device the agent lists, with the window's services over the link, and shown
// in a top-level widget of its size in a window of the rooms below (PageAloneWindow.h); the
// writes the agent records, and a popup class that records what the page opened it for (the
// control, whether its list opens at once, where it stands). The loop is the main loop, on a
// fake clock; a click comes a second after the last.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/CorvUIControls/CorvaneRectangularPopupView.h"
#include "Mac/CorvUIControls/UIClock.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/EditorServices.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/MousePages/MousePage.h"
#include "Mac/PreferencePane/MousePages/MousePageAddresses.h"
#include "Mac/PreferencePane/MousePages/MousePageCatalogue.h"
#include "Mac/PreferencePane/MousePages/MousePageClasses.h"
#include "Mac/PreferencePane/MousePages/tests/PageAloneWindow.h"
#include "Mac/PreferencePane/MousePages/tests/MousePageProbes.h"
#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"
#include "Mac/PreferencePane/Pages/QBGestureSync2.h"
#include "Mac/PreferencePane/tests/ControlTexts.h"
#include "Mac/PreferencePane/tests/FakeMouse.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/RecordedLinks.h"
#include "Mac/PreferencePane/tests/ScriptedAgentBus.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TurnUntil.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"
#include "testing/agent/ServedAgent.h"

namespace prefpane::mousepages::testing {

class MousePageOnFakeAgent : public ::testing::Test, public MousePageProbes {
 protected:
  MousePageOnFakeAgent() : MousePageProbes(agent, loop, [this] { syncWithAgent(); }) {
    registerMousePageControllers(pages);
  }

  void SetUp() override {
    if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
    paneBus = std::make_unique<DBusAgentBus>(loop, bus->address(), corv::testing::patience());
    paneNotifications = prefpane::testing::windowNotificationsOn(bus->address());
    link = prefpane::testing::windowLinkOn(loop, *paneBus, hostDefaults, folder.path());
    mousePagePopups = [this](const std::string&, std::shared_ptr<PrefDeviceModel>, std::int32_t controlId,
                             bool forceListOpen, const TaskIdMappings&) {
      return std::make_unique<RecordingPopup>(opened, controlId, forceListOpen);
    };
    agent = std::make_unique<agent::testing::ServedAgent>(bus->address());
  }
  void TearDown() override {
    if (window) window->hidePage();
    page = nullptr;
    ownedPage_.reset();
    window.reset();
    shown_.reset();
    paneNotifications.reset();
    link.reset();
    paneBus.reset();
    agent.reset();
  }

  // Lists the mouse with these settings stored and opens its page; false when the registry
  // makes none for the device the agent lists. `beforeWindow` runs once the agent lists the
  // mouse, before the page is made.
  bool open(std::uint32_t pid, std::int32_t type, const plist::Dictionary& settings = {},
            const std::function<void()>& beforeWindow = {}) {
    listMouse(pid, type, settings, beforeWindow);

    auto proxy = prefpane::testing::linkedProxyOf(loop, *link);
    if (!proxy) return false;
    std::shared_ptr<PrefDeviceModel> device;
    for (const plist::Dictionary& record : proxy->getDeviceInfoList())
      if (static_cast<std::uint32_t>(record.getInteger("productId")) == pid)
        device =
            std::make_shared<PrefDeviceModel>(PrefDeviceModel::createWithAKDevice(record, pages, *windowResources));
    if (!device) return false;
    ownedPage_ =
        pages.createControllerFromPidWithDeviceTypeWithDeviceModel(pid, device->deviceType, device, editorServices());
    if (!ownedPage_) return false;
    page = ownedPage_.get();

    shown_ = std::make_unique<QWidget>();
    corv::ui::UIClock::attach(*shown_, clock);
    corv::ui::UIStrings::attach(*shown_, controlTexts);
    window = std::make_unique<PageAloneWindow>(PageAloneWindow::Surroundings{.loop = loop,
                                                                             .link = *link,
                                                                             .resources = *windowResources,
                                                                             .controlTexts = controlTexts,
                                                                             .hostDefaults = hostDefaults,
                                                                             .links = recordedLinks.links,
                                                                             .generalSettingsRoot = folder.path(),
                                                                             .notifications = paneNotifications.get(),
                                                                             .mousePagePopups = mousePagePopups,
                                                                             .buttonSwap = swap},
                                               *shown_);
    window->show(*page, device);
    page->view()->resize(MousePageView::kWidth, MousePageView::kHeight);
    shown_->resize(MousePageView::kWidth, MousePageView::kHeight);
    shown_->show();
    page->view()->show();
    return shownPageSettles(window->aspc());
  }
  // Waits until the agent has taken every call sent before (one-way ones too): calls of
  // one connection are served in order.
  void syncWithAgent() {
    const std::shared_ptr<QBDaemonProxy> proxy = prefpane::testing::linkedProxyOf(loop, *link);
    ASSERT_NE(proxy, nullptr) << "the link reaches no agent";
    proxy->getDaemonVersion();
  }
  bool turnUntil(const std::function<bool()>& done) { return prefpane::testing::turnUntil(loop, done); }
  // What the pages and their popups are made with: the link, capture fields' grabs, plug-in
  // texts, pictures and texts, option editors, links, packed layouts and loop.
  EditorServices editorServices() {
    return {*link,   *keyboardGrabs, pluginTexts,         *windowResources,
            nullptr, optionEditors,  recordedLinks.links, packedLayouts,
            loop};
  }

  ControllerClassesFactory pages;  // the mouse pages' registry
  prefpane::WindowKeyboardGrabs windowKeyboardGrabs;
  KeyboardGrabMaker* keyboardGrabs = &windowKeyboardGrabs;  // its capture fields' grabs: the window's own
  PluginLocalizedStringReader pluginTexts;                  // its plug-in texts
  const AssignmentOptionsControllerFactory optionEditors = AssignmentOptionsControllerFactory::withWindowEditors();
  // The packed layouts of the pages: the window's own, which a test may take one out of.
  std::set<std::string> packedLayouts = MousePageAddresses::packedLayoutsOf(MousePageCatalogue::shared());
  std::shared_ptr<const corv::ui::UIStrings> controlTexts = prefpane::testing::installedControlTexts();
  // The pictures and texts, set before the page is opened: none read (every text its key) or a test's own.
  const PaneResources* windowResources = &prefpane::testing::keylessResources();
  prefpane::testing::RecordedLinks recordedLinks;      // what the links open: recorded, never started
  AssignmentPopupViewControllerClass mousePagePopups;  // the popups the pages open; empty: the window's own
  corv::testing::TempDir folder;
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  runloop::ManualRunLoop loop;
  defaults::UserDefaults hostDefaults{"com.corvane.brivel", folder / "defaults"};
  std::unique_ptr<DBusAgentBus> paneBus;
  std::unique_ptr<ipc::DBusNotificationCenter> paneNotifications;  // the distributed notifications
  std::unique_ptr<QBUIDaemonInterface> link;
  std::unique_ptr<agent::testing::ServedAgent> agent;
  prefpane::testing::CapturedLog log;
  std::unique_ptr<PageAloneWindow> window;  // the window around the page

 private:
  std::unique_ptr<QWidget> shown_;  // the top-level widget the page is shown in
  std::unique_ptr<DeviceViewController> ownedPage_;
};

}  // namespace prefpane::mousepages::testing
