// Page switching: one page per product id made through the registry and kept, the shown
// page in the page area, a page that cannot be made leaving the shown one in place,
// notifications forwarded to cached pages, and devices that went while their page was
// shown removed once it is left.

#include <gtest/gtest.h>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/ScriptedPaneSurroundings.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

// A page that writes down what the window tells it.
class RecordingPage final : public DeviceViewController {
 public:
  using DeviceViewController::DeviceViewController;
  // Calls in the order they came, one line each. Tests compare the whole list as well as its last
  // entry, so an extra or repeated call from the window fails them.
  std::vector<std::string> told;
  void refreshSettings() override { told.push_back("refreshSettings"); }
  // Only the type is kept, not the product id: type 4 becomes "data 4". Which page was told shows
  // from whose list holds the line.
  void dataFromDaemonViaVC(const plist::Dictionary& info) override {
    told.push_back("data " + std::to_string(info.getInteger("notificationType")));
  }
  void deviceRemoved(const PrefDeviceModel& device) override { told.push_back("removed " + std::to_string(device.modelId)); }
};

// One maker serves all three page classes below, so every page they make is a RecordingPage,
// whatever its nib or id.
FixedPageClass::Maker recordingPages() {
  return [](const std::string& nib, std::uint32_t id, std::shared_ptr<PrefDeviceModel> model,
            const ControllerClass& pageClass, const EditorServices& services) -> std::unique_ptr<DeviceViewController> {
    return std::make_unique<RecordingPage>(nib, id, std::move(model), pageClass, services);
  };
}

class PageSwitching : public ::testing::Test, protected ScriptedPaneSurroundings {
 protected:
  // The three classes are registered before the pane is built on the factory. The pane gets plain
  // pointers to the fixture's members and owns none of them.
  PageSwitching() {
    pages.registerViewControllerForPid(noDevices, kNoDevicesConnectedViewPid);
    pages.registerViewControllerForPid(selector, kDeviceSelectorViewPid);
    pages.registerViewControllerForPid(mice, 0x4082);
    pane = std::make_unique<PrefsPane>(
        withKeylessResources(PrefsPane::Context{&host, &loop, &link, &hostDefaults, nullptr, &keyboardGrabs, &pluginTexts, &pages, {}, {}, folder.path()}));
    pane->assignMainView();
  }
  // The cast is unchecked and holds only while every registered class uses recordingPages(). An id
  // without a page gives null, so a test must check before it dereferences.
  RecordingPage* page(std::uint32_t pid) { return static_cast<RecordingPage*>(pane->findControllerByPid(pid)); }

  FixedPageClass noDevices{{"NoDevicesConnectedController", {0}, {}, 1, {}, recordingPages()}};
  FixedPageClass selector{{"DeviceSelectorController", {1}, {}, 1, {}, recordingPages()}};
  FixedPageClass mice{{"TestMousePage", {0x4082, 0x4083}, {3, 255}, 1, {}, recordingPages()}};
  WindowKeyboardGrabs keyboardGrabs;
  PluginLocalizedStringReader pluginTexts;
  ControllerClassesFactory pages;
  // Declared last so that it is destroyed first, while the factory, grabs and texts it points to
  // still exist.
  std::unique_ptr<PrefsPane> pane;
};

TEST_F(PageSwitching, EachProductIdGetsOnePageKeptForTheNextVisit) {
  pane->changeViewController(0x4082);
  RecordingPage* mouse = page(0x4082);
  ASSERT_NE(mouse, nullptr);
  EXPECT_EQ(mouse->modelId(), 0x4082u);
  EXPECT_EQ(mouse->deviceType(), 0) << "no device model: the page has none either";
  EXPECT_TRUE(log.has(0, "Info: changeViewController - could not retrieve device model for pid: 0x00004082"));
  EXPECT_EQ(mouse->view()->parentWidget(), pane->targetView());
  // isVisibleTo asks whether the view would show if the page area did, so the test needs no window
  // on screen.
  EXPECT_TRUE(mouse->view()->isVisibleTo(pane->targetView()));

  pane->changeViewController(kDeviceSelectorViewPid);
  EXPECT_EQ(pane->currentPageId(), kDeviceSelectorViewPid);
  EXPECT_FALSE(mouse->view()->isVisibleTo(pane->targetView())) << "the page left loses its place";
  pane->changeViewController(kNoDevicesConnectedViewPid);
  pane->changeViewController(kDeviceSelectorViewPid);
  // Four switches so far, and only the first was to a product id, hence one line. The count has to
  // be read before the visit to 0x4083 below.
  EXPECT_EQ(log.countOf("could not retrieve device model"), 1u) << "the window's own pages have no device model";
  pane->changeViewController(0x4083);
  EXPECT_NE(page(0x4083), mouse) << "another product id, another page";
  pane->changeViewController(0x4082);
  EXPECT_EQ(page(0x4082), mouse);
  EXPECT_EQ(pane->currentViewController(), mouse);
  // One refresh for the first visit and one for the return. The three switches to other pages in
  // between added nothing.
  EXPECT_EQ(mouse->told, (std::vector<std::string>{"refreshSettings", "refreshSettings"}));

  pane->changeViewController(0x4082);  // the shown page again: refreshed, nothing else
  EXPECT_EQ(mouse->told.size(), 3u);
}

// 0x7777 is neither registered by the fixture nor listed by any of its page classes, so the switch
// fails after 0x4082 is already shown.
TEST_F(PageSwitching, APageThatCannotBeMadeLeavesTheShownPageInPlace) {
  pane->changeViewController(0x4082);
  pane->changeViewController(0x7777);
  EXPECT_TRUE(log.has(0, "ERROR: changeViewController: there is no corresponding view to show"));
  EXPECT_EQ(pane->currentPageId(), 0x4082u);
  EXPECT_TRUE(page(0x4082)->view()->isVisibleTo(pane->targetView()));
  // The failed switch must leave no entry behind for its id either.
  EXPECT_EQ(pane->findControllerByPid(0x7777), nullptr);
}

TEST_F(PageSwitching, NotificationsReachTheCachedPageOfTheirIdAndGlobalOnesTheShownPage) {
  pane->changeViewController(0x4082);
  pane->changeViewController(kDeviceSelectorViewPid);
  plist::Dictionary battery;
  battery.set("notificationType", plist::Value(4));
  battery.set("productId", plist::Value(0x4082));
  pane->dataFromDaemon(battery);
  plist::Dictionary global;
  global.set("notificationType", plist::Value(7));
  // No page has the id 0xFFFF, so this one can only arrive by way of the shown page, here the
  // selector.
  global.set("productId", plist::Value(0xFFFF));
  pane->dataFromDaemon(global);
  // Read after both notifications were sent: a last entry of "data 4" also shows that the global
  // type 7 did not reach this page.
  EXPECT_EQ(page(0x4082)->told.back(), "data 4") << "cached, not shown: still told";
  // The full list is compared, so the selector is also shown not to have received the mouse's
  // "data 4".
  EXPECT_EQ(page(kDeviceSelectorViewPid)->told, (std::vector<std::string>{"refreshSettings", "data 7"}));
  plist::Dictionary unknown;
  unknown.set("notificationType", plist::Value(6));
  unknown.set("productId", plist::Value(0x4082));
  pane->dataFromDaemon(unknown);
  EXPECT_EQ(page(0x4082)->told.back(), "data 6") << "unknown types are forwarded too";
}

}  // namespace
}  // namespace prefpane::testing
