// The updater's result notifications reach the pages the window holds: sent on the bus
// (here by the fake agent), installs and downloads with installation go to each page's
// progress report, downloads alone do not; an installed picture package of the page's own
// reloads its pictures.

#include <gtest/gtest.h>

#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"

namespace prefpane::testing {
namespace {

constexpr const char* kUpdaterNotification = "com.corvane.corvmgr.updater_notification";

class ProgressPage final : public DeviceViewController {
 public:
  using DeviceViewController::DeviceViewController;
  void updateProgressStatus(const std::string& productName, std::int64_t result) override {
    reports.emplace_back(productName, result);
    DeviceViewController::updateProgressStatus(productName, result);
  }
  void reloadDeviceImages() override { ++imageReloads; }
  std::vector<std::pair<std::string, std::int64_t>> reports;
  int imageReloads = 0;
};

plist::Dictionary result(std::int64_t messageId, std::int64_t ipcResult, const char* product) {
  return plist::Dictionary{
      {"message_id", messageId}, {"context_id", 7}, {"ipc_result", ipcResult}, {"product_name", product}};
}

class UpdaterNotifications : public PaneOnFakeAgent {
 protected:
  UpdaterNotifications() { pages.registerViewControllerForPid(progressPages, 0x4082); }

  FixedPageClass progressPages{{"ProgressPage", {0x4082}, {3}, 5, {}, [](const std::string& nib, std::uint32_t id,
                                                                           std::shared_ptr<PrefDeviceModel> model,
                                                                           const ControllerClass& cls, const EditorServices& services) {
                                  return std::make_unique<ProgressPage>(nib, id, std::move(model), cls, services);
                                }}};
  agent::testing::FakeDeviceObject mouse = fakeMouse(0x4082, "Test Mouse");
};

TEST_F(UpdaterNotifications, InstallResultsReachThePagesProgressReport) {
  startAgent();
  addDevice(mouse);
  makePane();
  openMadePaneAndGrow();
  auto* page = dynamic_cast<ProgressPage*>(pane->currentViewController());
  ASSERT_NE(page, nullptr);

  agent->postNotification(kUpdaterNotification, result(0, 1, "4082_image"));  // a download alone
  agent->postNotification(kUpdaterNotification, plist::Dictionary{});          // no user info
  agent->postNotification(kUpdaterNotification, result(3, 0, "4082_image"));  // a check's result
  agent->postNotification(kUpdaterNotification, result(1, 5, "4082_video"));
  agent->postNotification(kUpdaterNotification, result(2, 3, "4082_image"));
  ASSERT_TRUE(turnUntil([&] { return page->reports.size() >= 2; }));
  loop.runUntilIdle();
  EXPECT_EQ(page->reports, (std::vector<std::pair<std::string, std::int64_t>>{{"4082_video", 5}, {"4082_image", 3}}));
  EXPECT_EQ(page->imageReloads, 1) << "the page's own picture package, installed";

  agent->postNotification(kUpdaterNotification, result(1, 3, "4083_image"));
  ASSERT_TRUE(turnUntil([&] { return page->reports.size() >= 3; }));
  EXPECT_EQ(page->imageReloads, 1) << "another product's package changes nothing";
}

}  // namespace
}  // namespace prefpane::testing
