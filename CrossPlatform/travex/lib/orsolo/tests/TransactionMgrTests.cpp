/*
 * Drives the transaction manager with a hand-advanced loop, so its idle sweep is checked to the
 * second without waiting. The fixture's clock reads that same loop, and the transactions made
 * there write their aborts to a shared journal, which shows who was aborted and in what order. The
 * registry test uses static state of Transaction instead, and the last test leaves the loop alone
 * and calls the alarm from a thread of its own, against three that add, look up and delete.
 */
#include <gtest/gtest.h>

#include <thread>

#include "CrossPlatform/travex/lib/orsolo/src/TransactionMgr.h"
#include "Platform/net/Exception.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace corvane::orsolo {
namespace {

using std::chrono::seconds;

// The first byte tells ids apart and sets their order; 0xEE in the last byte shows that the whole
// guid is printed: GuidOf(1) reads 01, 28 zeros, ee.
net::Guid GuidOf(uint8_t first) {
  net::Guid guid;
  guid.bytes[0] = first;
  guid.bytes[15] = 0xEE;
  return guid;
}

// A serving transaction that, like the file copy's, leaves the manager when it aborts.
class RecordingTransaction : public Transaction {
 public:
  RecordingTransaction(TransactionMgr& mgr, std::vector<std::string>& journal, uint8_t id, bool abortFails = false)
      : Transaction(nullptr, 2, GuidOf(id), mgr.Now()), mgr_(mgr), journal_(journal), abortFails_(abortFails) {}

  void Abort() override {
    // Written before the throw, so a failing abort still leaves its line. The first two hex digits
    // are the id's first byte.
    journal_.push_back("abort " + GetTransactionId().ToHexString().substr(0, 2));
    if (abortFails_) NET_THROW("Host @ channel %u is not connected.", GetChannel());
    // Runs inside the manager's own pass over its transactions, so that pass must bear an entry
    // leaving while it is under way.
    mgr_.DeleteTransaction(GetTransactionId());
  }

 private:
  TransactionMgr& mgr_;
  std::vector<std::string>& journal_;
  bool abortFails_;
};

class TransactionMgrTest : public ::testing::Test {
 protected:
  std::shared_ptr<RecordingTransaction> Make(uint8_t id, bool abortFails = false) {
    return std::make_shared<RecordingTransaction>(mgr, journal, id, abortFails);
  }
  int64_t Seconds() const { return std::chrono::duration_cast<seconds>(loop.now().time_since_epoch()).count(); }

  // Must stay declared before mgr, which takes it at construction and reads it through the clock.
  runloop::ManualRunLoop loop;
  TransactionMgr mgr{loop, [this] { return Seconds(); }};
  std::vector<std::string> journal;
};

TEST_F(TransactionMgrTest, KeepsTransactionsByGuidOnce) {
  auto first = Make(1);
  mgr.AddTransaction(first);
  EXPECT_EQ(mgr.GetTransaction(GuidOf(1)), first);
  EXPECT_EQ(mgr.GetTransaction(GuidOf(2)), nullptr);
  try {
    mgr.AddTransaction(Make(1));
    ADD_FAILURE();
  } catch (const net::Exception& e) {
    EXPECT_EQ(e.GetMessage(), "Transaction id: 010000000000000000000000000000ee already exists.");
  }
  EXPECT_EQ(mgr.GetTransaction(GuidOf(1)), first);
  mgr.DeleteTransaction(GuidOf(1));
  try {
    mgr.DeleteTransaction(GuidOf(1));
    ADD_FAILURE();
  } catch (const net::Exception& e) {
    EXPECT_EQ(e.GetMessage(), "Can't find Transaction id: 010000000000000000000000000000ee.");
  }
}

TEST_F(TransactionMgrTest, TheAlarmRunsExactlyWhileATransactionIsOpen) {
  EXPECT_FALSE(mgr.IsAlarmRunning());
  mgr.AddTransaction(Make(1));
  mgr.AddTransaction(Make(2));
  EXPECT_TRUE(mgr.IsAlarmRunning());
  mgr.DeleteTransaction(GuidOf(1));
  EXPECT_TRUE(mgr.IsAlarmRunning());
  mgr.DeleteTransaction(GuidOf(2));
  EXPECT_FALSE(mgr.IsAlarmRunning());
  mgr.AddTransaction(Make(3));
  EXPECT_TRUE(mgr.IsAlarmRunning());
  mgr.DeleteTransactions();  // the alarm finds nothing at its next call
  EXPECT_EQ(mgr.GetTransactionCount(), 0u);
  EXPECT_TRUE(mgr.IsAlarmRunning());
  // Passes the tick at 30, where a transaction still held would be looked at.
  loop.advance(seconds(31));
  EXPECT_TRUE(journal.empty());
}

TEST_F(TransactionMgrTest, AbortsATransactionIdleForMoreThanThirtySecondsAtTheNextTick) {
  mgr.AddTransaction(Make(1));  // at 0; the alarm ticks at 30, 60, ...
  loop.advance(seconds(30));
  EXPECT_TRUE(journal.empty());  // idle for exactly 30 s: kept
  // At 59 it is well over the limit, but no tick has come since 30.
  loop.advance(seconds(29));
  EXPECT_TRUE(journal.empty());
  loop.advance(seconds(1));  // the tick at 60
  EXPECT_EQ(journal, std::vector<std::string>{"abort 01"});
  EXPECT_EQ(mgr.GetTransactionCount(), 0u);
  EXPECT_FALSE(mgr.IsAlarmRunning());
}

TEST_F(TransactionMgrTest, ALookupEveryTwentySecondsKeepsATransactionOpen) {
  mgr.AddTransaction(Make(1));
  for (int i = 0; i < 10; ++i) {
    // The tick at 60 runs before the third lookup and sees 20 s since the one at 40; had lookups
    // not counted as activity, it would abort here.
    loop.advance(seconds(20));
    ASSERT_NE(mgr.GetTransaction(GuidOf(1)), nullptr);
  }
  EXPECT_TRUE(journal.empty());
}

TEST_F(TransactionMgrTest, AFailedAbortIsDroppedAndThePassGoesOnInGuidOrder) {
  mgr.AddTransaction(Make(3));
  mgr.AddTransaction(Make(1, true));
  mgr.AddTransaction(Make(2));
  loop.advance(seconds(60));
  EXPECT_EQ(journal, (std::vector<std::string>{"abort 01", "abort 02", "abort 03"}));
  // Transaction 1 threw before removing itself, so the manager has to drop it, or it would be
  // aborted again at later ticks.
  EXPECT_EQ(mgr.GetTransactionCount(), 0u);
  loop.advance(seconds(60));
  EXPECT_EQ(journal.size(), 3u);
}

TEST_F(TransactionMgrTest, TheRegistryMakesOnlyRegisteredTypes) {
  EXPECT_EQ(Transaction::Get(77, nullptr, 1, GuidOf(1), 0), nullptr);
  Transaction::MapInitializer(77, [](std::shared_ptr<Device> device, uint32_t channel, const net::Guid& id,
                                     int64_t now) -> Transaction::Ref {
    return std::make_shared<Transaction>(std::move(device), channel, id, now);
  });
  Transaction::Ref made = Transaction::Get(77, nullptr, 1, GuidOf(4), 123);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetChannel(), 1u);
  EXPECT_EQ(made->GetTransactionId(), GuidOf(4));
  EXPECT_EQ(made->GetLastActivityTime(), 123);
  try {
    Transaction::MapInitializer(77, nullptr);
    ADD_FAILURE();
  } catch (const net::Exception& e) {
    EXPECT_EQ(e.GetMessage(), "Transaction with type: 77 already registered.");
  }
  // The registry outlives the test; with type 77 left in it, a repeated run in the same process
  // would throw at the first registration.
  Transaction::GetMap().erase(77);
}

TEST(TransactionMgrThreadsTest, PacketJobsAndTheAlarmMeetWithoutARace) {
  runloop::ManualRunLoop loop;
  std::atomic<int64_t> now{1000};
  TransactionMgr mgr(loop, [&] { return now.load(); });
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        // The threads use 0 to 49, 100 to 149 and 200 to 249, which fit a byte and never overlap,
        // so they contend for the manager and not for an id.
        net::Guid id = GuidOf(static_cast<uint8_t>(t * 100 + i % 50));
        try {
          mgr.AddTransaction(std::make_shared<Transaction>(nullptr, 0, id, now.load()));
        } catch (const net::Exception&) {
        }
        if (auto found = mgr.GetTransaction(id)) found->SetLastActivityTime(now.load());
        // The alarm may have removed the transaction already, and the delete then throws.
        try {
          mgr.DeleteTransaction(id);
        } catch (const net::Exception&) {
        }
      }
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 100; ++i) {
      // One second over the limit, so a transaction last active before this step is due in the
      // pass that follows.
      now += 31;
      mgr.Alarm();
    }
  });
  for (auto& thread : threads) thread.join();
  mgr.DeleteTransactions();
  EXPECT_EQ(mgr.GetTransactionCount(), 0u);
}

}  // namespace
}  // namespace corvane::orsolo
