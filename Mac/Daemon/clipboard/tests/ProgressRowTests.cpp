// The rows of the paste-progress window: 3 s after a start a transfer gets one when the
// rest would take more than 7 s at the rate of those 3 s, or when its size is not known
// yet; the row follows the owner's header progress, then the bytes, and goes at the first
// tick at which the transfer no longer runs. Its abort button stops the transfer and the
// pasteboard stays offered for a later paste.

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "Mac/Daemon/clipboard/tests/TwoComputersRig.h"
#include "Platform/clipboard/FileUriList.h"

namespace tp {
namespace {

namespace fs = std::filesystem;
using testing::TwoComputers;
using testing::picture;
using namespace std::chrono_literals;

TEST(ProgressRowDecision, ARowForWhatWouldTakeMoreThanSevenSecondsMore) {
  constexpr std::uint64_t MB = 1000000;
  struct Case {
    std::uint64_t atStart, copied, total;
    bool row;
  } cases[] = {
      {0, 3 * MB, 100 * MB, true},    // 97 MB at 1 MB/s
      {0, 30 * MB, 100 * MB, false},  // 70 MB at 10 MB/s: exactly 7 s
      {0, 0, 0, true},                // no header yet
      {0, 0, 100, true},              // nothing moved: a byte a second
      {0, 3, 10, false},              // 7 bytes at a byte a second
      {10 * MB, 40 * MB, 100 * MB, false},  // the bytes of before the start do not count: 60 MB at 10 MB/s
      {10 * MB, 13 * MB, 100 * MB, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TPSource::needsProgressRow(c.atStart, c.copied, c.total), c.row)
        << c.atStart << " " << c.copied << " " << c.total;
}

TEST_F(TwoComputers, AQuickPasteGetsNoRow) {
  int changes = 0;
  b->manager->source().setDisplayedTransactionsChanged([&] { ++changes; });
  copyOnAAndMoveToB({{"image/png", picture(3u << 20)}});
  auto image = paste(*b, "image/png");
  loop.runUntilIdle();
  ASSERT_TRUE(image->data);
  loop.advance(4s);
  EXPECT_TRUE(b->manager->source().displayedTransactions().empty());
  EXPECT_EQ(changes, 0);
}

TEST_F(TwoComputers, AStalledPasteGetsARowThatShowsItsBytesAndGoesWhenTheTransferAborts) {
  int changes = 0;
  b->manager->source().setDisplayedTransactionsChanged([&] { ++changes; });
  copyOnAAndMoveToB({{"image/png", picture(3u << 20)}});
  network.change = [](testing::Packet& p) { return p.kind() != "pasteboard_data"; };  // the chunks get lost
  auto image = paste(*b, "image/png");
  loop.runUntilIdle();
  loop.advance(2900ms);
  EXPECT_TRUE(b->manager->source().displayedTransactions().empty());
  loop.advance(200ms);
  const auto& rows = b->manager->source().displayedTransactions();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(rows[0]->displayTransferTitle(), "Transferring data…");
  EXPECT_FALSE(rows[0]->indeterminateProgress());
  EXPECT_EQ(rows[0]->displayBytesTotal(), 3 << 20);
  EXPECT_EQ(rows[0]->displayBytesTransfered(), 0);
  EXPECT_EQ(rows[0]->displayBytesString(), "0 bytes/3.1\u00a0MB");  // the desktop keeps number and unit together

  // The owner stays silent: the watchdog aborts, the row goes.
  loop.advance(20s);
  EXPECT_TRUE(b->manager->source().displayedTransactions().empty());
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(image->answered);
  EXPECT_FALSE(image->data);
}

TEST_F(TwoComputers, TheRowFollowsTheOwnersHeaderProgressAndItsAbortKeepsTheOffer) {
  const fs::path copied = dir / "on-a" / "Folder";
  fs::create_directories(copied);
  std::ofstream(copied / "one.txt") << "first file";
  copyOnAAndMoveToB({{"text/uri-list", clipboard::uriListFromPaths({copied.string()})}});
  // A's job queue is held: the freeze waits, A's header progress goes on.
  std::mutex mutex;
  std::condition_variable released;
  bool open = false;
  a->manager->source().jobs().async([&] {
    std::unique_lock lock(mutex);
    released.wait(lock, [&] { return open; });
  });
  auto pasted = paste(*b, "text/uri-list");
  loop.runUntilIdle();
  loop.advance(3100ms);
  const auto rows = b->manager->source().displayedTransactions();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->displayTransferTitle(), "Preparing the transfer…");
  EXPECT_TRUE(rows[0]->indeterminateProgress());
  loop.advance(1s);  // a progress message came: the row shows the header's bytes so far
  EXPECT_EQ(rows[0]->displayBytesString(), "0 bytes/0 bytes");

  rows[0]->abortTransaction();
  EXPECT_EQ(rows[0]->transaction()->state(), TPTransferTransaction::kNotRunning);
  loop.advance(100ms);
  EXPECT_TRUE(b->manager->source().displayedTransactions().empty());
  EXPECT_TRUE(b->board->offering());
  {
    std::lock_guard lock(mutex);
    open = true;
  }
  released.notify_all();
  a->manager->source().waitForJobs();
}

}  // namespace
}  // namespace tp
