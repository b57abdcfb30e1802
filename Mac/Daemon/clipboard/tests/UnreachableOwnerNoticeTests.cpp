// A paste whose owner cannot be reached tells the user once, through the desktop's
// notification service (python3-dbusmock's notification daemon on a private bus).

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <thread>

#include "Mac/Daemon/clipboard/TPUtils.h"
#include "Mac/Daemon/clipboard/TravexPasteboardSessionManager.h"
#include "Mac/Daemon/clipboard/tests/TemporaryFolder.h"
#include "Platform/clipboard/MemoryClipboard.h"
#include "Platform/desktop/FreedesktopNotifications.h"
#include "Platform/desktop/tests/RequestedNotices.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"

namespace tp {
namespace {

using namespace std::chrono_literals;

// The summaries and bodies of the notices the daemon was asked to show.
std::vector<std::pair<std::string, std::string>> shownNotices(ipc::testing::DbusMockTemplate& daemon) {
  std::vector<std::pair<std::string, std::string>> shown;
  for (const auto& notice : desktop::testing::requestedNotices(daemon)) shown.emplace_back(notice.summary, notice.body);
  return shown;
}

class UnreachableOwnerNotice : public testing::TemporaryFolderTest {};

TEST_F(UnreachableOwnerNotice, OneNoticeReachesTheNotificationService) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  ipc::testing::DbusMockTemplate daemon(bus.address(), "notification_daemon");
  ASSERT_TRUE(daemon.waitForName("org.freedesktop.Notifications"));

  runloop::ManualRunLoop loop;
  auto connection = sdbus::createSessionBusConnectionWithAddress(bus.address());
  ipc::BusDriver driver(*connection, loop, [](const std::string&) {});
  desktop::FreedesktopNotifications notices(*connection, "CorvMgrDaemon", [&driver] { driver.refresh(); });

  auto board = std::make_shared<clipboard::MemoryClipboard>();
  TravexPasteboardSessionManager::Services services;
  services.clipboard = board;
  services.loop = &loop;
  services.stagingBase = (dir / "staging").string();
  services.notifications = &notices;
  services.sendPacket = [](const std::string&, std::vector<std::uint8_t>) { return false; };  // no tunnel to A
  TravexPasteboardSessionManager manager(std::move(services));
  manager.setHostId("host-b");
  const Json types = Json::array({Json{{"mime_type", "text/plain"}}});
  manager.handleClipboardMessage(
      TPUtils::jsonFromDictionary(Json{{"message_type", "pasteboard_hint"},
                                       {"pasteboard_id", TPUtils::newPasteboardId()},
                                       {"items", Json::array({Json{{"item_index", 0}, {"types", types}}})},
                                       {"source_host_id", "host-a"},
                                       {"source_host_name", "Computer A"}}),
      std::nullopt, "host-a");
  ASSERT_TRUE(board->offering());

  bool answered = false;
  std::optional<std::string> data;
  board->paste("UTF8_STRING", [&](std::optional<std::string> d) {
    answered = true;
    data = std::move(d);
  });
  std::vector<std::pair<std::string, std::string>> shown;
  for (const auto end = std::chrono::steady_clock::now() + corv::testing::patience(); shown.empty() && std::chrono::steady_clock::now() < end;) {
    loop.runUntilIdle();
    shown = shownNotices(daemon);
    std::this_thread::yield();
  }
  EXPECT_TRUE(answered);
  EXPECT_FALSE(data);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, "Corvane clipboard");
  EXPECT_EQ(shown[0].second, "The other computer cannot be reached: the paste did not finish.");
  // The ticks that follow bring no second notice.
  loop.advance(2s);
  EXPECT_EQ(notices.delivered().size(), 1u);
  EXPECT_EQ(shownNotices(daemon).size(), 1u);
}

}  // namespace
}  // namespace tp
