// Before the system sleeps (logind's PrepareForSleep, python3-dbusmock's logind template on
// a private bus), another computer's offer leaves this computer's clipboard, and sleep may
// go on once it has.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <thread>

#include "Mac/Daemon/clipboard/TPUtils.h"
#include "Mac/Daemon/clipboard/TravexPasteboardSessionManager.h"
#include "Mac/Daemon/clipboard/tests/TemporaryFolder.h"
#include "Platform/clipboard/MemoryClipboard.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/power/LogindSystemPower.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"

namespace tp {
namespace {

using namespace std::chrono_literals;

// Runs a session manager against a mock logind, gives it another computer's hint, emits the sleep
// signal and waits in real time until the offer and the sleep inhibitor are gone. The loop, the
// power object and the board are created before the manager that uses them, so they outlive it.
class SleepClearsOffer : public testing::TemporaryFolderTest {};

TEST_F(SleepClearsOffer, PrepareForSleepTakesACachedOfferOffTheClipboard) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  ipc::testing::DbusMockTemplate logind(bus.address(), "logind");
  // The name must be on the bus before the power object below connects and looks for logind.
  ASSERT_TRUE(logind.waitForName("org.freedesktop.login1"));
  power::LogindSystemPower systemPower(bus.address());

  runloop::ManualRunLoop loop;
  auto board = std::make_shared<clipboard::MemoryClipboard>();
  TravexPasteboardSessionManager::Services services;
  services.clipboard = board;
  services.loop = &loop;
  services.stagingBase = (dir / "staging").string();
  services.power = &systemPower;
  // Claims success and sends nothing: the test has no second computer, and the hint is handed to
  // the manager directly.
  services.sendPacket = [](const std::string&, std::vector<std::uint8_t>) { return true; };
  TravexPasteboardSessionManager manager(std::move(services));
  manager.setHostId("host-b");
  // Checked before the signal is emitted, because D-Bus does not keep signals for those who
  // subscribe later.
  ASSERT_TRUE(systemPower.registered());

  const Json types = Json::array({Json{{"mime_type", "text/plain"}}});
  // The source, host-a, differs from the host id set above, so this is an offer from another
  // computer.
  manager.handleClipboardMessage(TPUtils::jsonFromDictionary(Json{{"message_type", "pasteboard_hint"},
                                                                  {"pasteboard_id", TPUtils::newPasteboardId()},
                                                                  {"items", Json::array({Json{{"item_index", 0},
                                                                                              {"types", types}}})},
                                                                  {"source_host_id", "host-a"},
                                                                  {"source_host_name", "Computer A"}}),
                                 std::nullopt, "host-a");
  // Without these two checks the test would also pass if the hint had never been taken up.
  ASSERT_TRUE(board->offering());
  ASSERT_TRUE(manager.cachedHint());

  auto mock = sdbus::createProxy(logind.connection(), "org.freedesktop.login1", "/org/freedesktop/login1");
  // PrepareForSleep carries one boolean, signature "b"; true means that the system is about to
  // sleep, false that it has woken.
  std::vector<sdbus::Variant> args{sdbus::Variant(true)};
  mock->callMethod("EmitSignal")
      .onInterface("org.freedesktop.DBus.Mock")
      .withArguments("org.freedesktop.login1.Manager", "PrepareForSleep", "b", args);

  // One deadline for both waits below, so together they take no longer than the patience allows.
  const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
  // The signal comes from another process at a time of its own, while the manual loop does work
  // only when it is run; hence a run in each round. The wait also ends at the deadline, so the
  // result is checked afterwards.
  while (board->offering() && std::chrono::steady_clock::now() < end) {
    loop.runUntilIdle();
    std::this_thread::yield();
  }
  EXPECT_FALSE(board->offering());
  EXPECT_FALSE(manager.cachedHint());
  // The sleep was let go on: the agent's delay inhibitor is released.
  while (systemPower.holdsInhibitor() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  // The wait before this does not run the loop, so the release has to come about without further
  // loop work.
  EXPECT_FALSE(systemPower.holdsInhibitor());
}

}  // namespace
}  // namespace tp
