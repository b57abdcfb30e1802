// The clipboard's 100 ms tick runs only while another computer is connected or a transfer
// is under way: with neither, the agent's loop holds no timer of the clipboard's and a
// copy waits to be seen until a computer connects; a transfer whose owner left keeps the
// tick until its watchdog ends it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Mac/Daemon/clipboard/tests/TwoComputersRig.h"

namespace tp {
namespace {

using namespace std::chrono_literals;
using testing::Computer;

class ClipboardTick : public testing::TemporaryFolderTest {
 protected:
  void SetUp() override {
    TemporaryFolderTest::SetUp();
    const auto peersOf = [](std::shared_ptr<bool> connected) {
      return [connected](TravexPasteboardServices& services) {
        services.peersConnected = [connected] { return *connected; };
      };
    };
    a = std::make_unique<Computer>(network, "host-a", loop, dir, nullptr, nullptr, peersOf(aConnected));
    b = std::make_unique<Computer>(network, "host-b", loop, dir, nullptr, nullptr, peersOf(bConnected));
  }
  void TearDown() override {
    b.reset();
    a.reset();
    TemporaryFolderTest::TearDown();
  }
  // The tunnel between A and B comes up or goes down; both are told.
  void connect(bool up) {
    *aConnected = *bConnected = up;
    a->manager->peersChanged();
    b->manager->peersChanged();
    loop.runUntilIdle();
  }

  runloop::ManualRunLoop loop;
  testing::Network network{loop};
  std::shared_ptr<bool> aConnected = std::make_shared<bool>(false);
  std::shared_ptr<bool> bConnected = std::make_shared<bool>(false);
  std::unique_ptr<Computer> a, b;
};

TEST_F(ClipboardTick, NothingTicksWithoutAPeerAndACopyIsSeenOnceOneConnects) {
  EXPECT_FALSE(a->manager->ticking());
  EXPECT_FALSE(b->manager->ticking());
  EXPECT_EQ(loop.activeTimers(), 0u);
  a->board->copy({{"UTF8_STRING", "copied while alone"}});
  // A minute of an idle agent: no callback at all.
  EXPECT_EQ(loop.advance(60s), 0u);
  EXPECT_FALSE(a->manager->currentlyOwnsPasteboard());

  connect(true);
  // The copy is seen at once, so the hint can go to the computer that just connected.
  EXPECT_TRUE(a->manager->currentlyOwnsPasteboard());
  a->manager->sendClipboardHint("host-b");
  loop.runUntilIdle();
  EXPECT_TRUE(b->board->offering());
  // Both tick every 100 ms while connected.
  ASSERT_TRUE(a->manager->ticking());
  ASSERT_TRUE(b->manager->ticking());
  EXPECT_GE(loop.advance(1s), 20u);

  connect(false);
  EXPECT_FALSE(a->manager->ticking());
  EXPECT_FALSE(b->manager->ticking());
  EXPECT_EQ(loop.advance(60s), 0u);
  EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST_F(ClipboardTick, ATickThatFindsThePeerGoneStopsWithoutBeingTold) {
  connect(true);
  ASSERT_TRUE(a->manager->ticking());
  // The peer layer shut its tunnels down without telling anyone (the session resigned).
  *aConnected = *bConnected = false;
  loop.advance(100ms);
  EXPECT_FALSE(a->manager->ticking());
  EXPECT_FALSE(b->manager->ticking());
  EXPECT_EQ(loop.advance(60s), 0u);
}

TEST_F(ClipboardTick, ATransferWhoseOwnerLeftTicksUntilItsWatchdogEndsIt) {
  connect(true);
  a->board->copy({{"UTF8_STRING", "hello from A"}});
  loop.advance(100ms);
  a->manager->sendClipboardHint("host-b");
  loop.runUntilIdle();
  ASSERT_TRUE(b->board->offering());
  // A goes silent and leaves while B pastes.
  network.change = [](testing::Packet&) { return false; };
  bool answered = false;
  b->board->paste("UTF8_STRING", [&answered](std::optional<std::string>) { answered = true; });
  loop.runUntilIdle();
  ASSERT_EQ(b->manager->source().transferTransactions().size(), 1u);
  *aConnected = *bConnected = false;
  loop.advance(100ms);
  EXPECT_FALSE(a->manager->ticking());
  EXPECT_TRUE(b->manager->ticking());
  // The watchdog gives up after 20 s without an answer; the tick goes with the transfer.
  loop.advance(21s);
  EXPECT_EQ(b->manager->source().transferTransactions().front()->state(), TPTransferTransaction::kNotRunning);
  EXPECT_TRUE(answered);
  EXPECT_FALSE(b->manager->ticking());
  EXPECT_EQ(loop.advance(60s), 0u);
}

TEST_F(ClipboardTick, WithoutAPeerSourceTheTickRunsForGood) {
  Computer alone(network, "host-c", loop, dir);
  EXPECT_TRUE(alone.manager->ticking());
  loop.advance(10s);
  EXPECT_TRUE(alone.manager->ticking());
}

}  // namespace
}  // namespace tp
