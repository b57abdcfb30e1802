// The settings store's writes: a change returns before its file is serialised or written,
// the file ends with the last change, a file's writes land in order and at most once a
// spacing (a change a person asked for at once), a failed write keeps the file, loses
// nothing and is tried again until it lands, and the per-key lines of a change are made
// only while their level is written.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "Mac/Common/tests/SettingsStoreFixture.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using namespace std::chrono_literals;
using corv::testing::SettingsStoreTest;
using plist::Value;
namespace fs = std::filesystem;

// The store's own writer behind a gate the test opens and closes. It records the thread
// each write runs on and the "counter" of each state it wrote, and fails while told to.
class GatedWriter {
 public:
  DeferredSettingsWrites::FileWriter writer() {
    return [this](const fs::path& path, const plist::Value& state) -> plist::Result<void> {
      std::unique_lock lock(mutex_);
      ++entered_;
      threads_.insert(std::this_thread::get_id());
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
      if (failure_) return plist::Error{*failure_};
      auto written = DeferredSettingsWrites::writeBinaryFile(path, state);
      if (written && state.isDict()) counters_[path].push_back(state.asDict()->getInteger("counter", -1));
      return written;
    };
  }
  void close() { set([this] { open_ = false; }); }
  void open() { set([this] { open_ = true; }); }
  void failWith(std::optional<std::string> failure) { set([&] { failure_ = std::move(failure); }); }
  // Whether more than `before` writes reached the gate (within a guard of 10 s).
  bool entered(int before = 0) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return entered_ > before; });
  }
  // The writes that reached the gate.
  int entries() {
    std::lock_guard lock(mutex_);
    return entered_;
  }
  bool ranOn(std::thread::id thread) {
    std::lock_guard lock(mutex_);
    return threads_.count(thread) > 0;
  }
  std::vector<std::int64_t> countersWritten(const fs::path& path) {
    std::lock_guard lock(mutex_);
    return counters_[path];
  }

 private:
  template <class Change>
  void set(Change change) {
    std::lock_guard lock(mutex_);
    change();
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  int entered_ = 0;
  std::optional<std::string> failure_;
  std::set<std::thread::id> threads_;
  std::map<fs::path, std::vector<std::int64_t>> counters_;
};

struct TraceLine {
  int level;
  std::string text;
};

// What the trace sink is asked for, and whether it writes the store's detail lines.
std::atomic<bool> gDetailWritten{true};
std::atomic<int> gDetailAsked{0};
bool wantedByTest(int level) {
  if (level == 2) ++gDetailAsked;
  return level < 2 || gDetailWritten;
}

class SettingsWritesTest : public SettingsStoreTest {
 protected:
  void SetUp() override {
    SettingsStoreTest::SetUp();
    gDetailWritten = true;
    corv::setTraceSink(
        [this](std::string_view tag, int level, std::string_view message) {
          std::lock_guard lock(linesMutex_);
          lines_.push_back({level, std::string(tag) + ": " + std::string(message)});
        },
        wantedByTest);
    writer_ = gate_.writer();
    classes_->defaults[0x4082] = *Value::dict({{"pointerSpeed", 5}}).asDict();
  }
  void TearDown() override {
    gate_.open();
    SettingsStoreTest::TearDown();
  }

  std::vector<TraceLine> lines() {
    std::lock_guard lock(linesMutex_);
    return lines_;
  }
  bool logged(const std::string& text, int level) {
    for (const auto& line : lines())
      if (line.level == level && line.text.find(text) != std::string::npos) return true;
    return false;
  }
  std::int64_t counterOnDisk(std::uint32_t pid) {
    auto value = plist::readPropertyListFile(settingsFolder() / ("com.corvane.manager.setting." +
                                                                QBSettingsManager::cacheKey(pid) + ".plist"));
    EXPECT_TRUE(value.ok() && value->isDict()) << (value.ok() ? "no dictionary" : value.error());
    return value.ok() && value->isDict() ? value->asDict()->getInteger("counter", -1) : -1;
  }
  static plist::Dictionary counter(std::int64_t value) { return *Value::dict({{"counter", value}}).asDict(); }
  // The mouse's file, its writes spaced on `timers`, written once and a spacing past: the
  // count of its writes so far.
  std::size_t mouseFileWrittenAndQuiet(runloop::ManualRunLoop& timers) {
    writeTimers_ = &timers;
    store().accessSettingsByDevicePidUnitId(0x4082, 0);
    store().waitForPendingWrites();
    timers.advance(DeferredSettingsWrites::kWriteSpacing);
    return gate_.countersWritten(fileOf(0x4082)).size();
  }
  // The global settings are written with counter 1; the write of counter 2 fails with
  // `reason`, is logged and keeps the file.
  void failTheSecondGlobalWrite(const std::string& reason) {
    store().accessGlobalSettings();
    store().updateGlobalSettings(counter(1));
    store().waitForPendingWrites();
    ASSERT_EQ(counterOnDisk(0xFFFF), 1);
    gate_.failWith(reason);
    store().updateGlobalSettings(counter(2));
    store().waitForPendingWrites();
    EXPECT_TRUE(logged(reason, 1)) << "the failure is not an error line";
    EXPECT_EQ(counterOnDisk(0xFFFF), 1) << "the previous file is not intact";
  }

  // Writes at once what changed since `mark`: the failure it reports, when one (within a
  // guard of 10 s: without an outcome, one saying so).
  std::optional<std::string> outcomeOfWritingAtOnce(std::uint64_t mark) {
    auto outcome = std::make_shared<std::promise<std::optional<std::string>>>();
    auto heard = outcome->get_future();
    store().writeChangesAtOnce(mark, [outcome](std::optional<std::string> failure) { outcome->set_value(failure); });
    if (heard.wait_for(10s) != std::future_status::ready) return "no outcome: the writes did not go at once";
    return heard.get();
  }

  GatedWriter gate_;
  std::mutex linesMutex_;
  std::vector<TraceLine> lines_;
};

TEST_F(SettingsWritesTest, ChangesReturnWhileTheWriterIsHeldAndTheStoreEndsWithTheLast) {
  gate_.close();
  auto changes = std::async(std::launch::async, [this] {
    store().accessGlobalSettings();
    for (int i = 0; i < 50; ++i) store().updateGlobalSettings(counter(i));
    store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, counter(7));
    store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, counter(8));
    return std::this_thread::get_id();
  });
  const bool returned = changes.wait_for(10s) == std::future_status::ready;
  if (!returned) gate_.open();
  ASSERT_TRUE(returned) << "a change waited for the held writer";
  const std::thread::id caller = changes.get();
  ASSERT_TRUE(gate_.entered());
  EXPECT_FALSE(gate_.ranOn(caller)) << "a file was serialised on the thread that changed it";
  // Reads right after the changes see them while nothing is on disk yet.
  EXPECT_EQ(store().accessGlobalSettings().getInteger("counter"), 49);
  EXPECT_EQ(store().accessSettingsByDevicePidUnitId(0x4082, 0)->getInteger("counter"), 8);
  EXPECT_FALSE(fs::exists(fileOf(0x4082)));

  gate_.open();
  store_.reset();  // ends with its writes queued behind the one that was held
  EXPECT_EQ(counterOnDisk(0xFFFF), 49);
  EXPECT_EQ(counterOnDisk(0x4082), 8);
}

TEST_F(SettingsWritesTest, WritesOfAFileLandInTheOrderOfTheChanges) {
  store().accessGlobalSettings();
  for (int i = 0; i < 300; ++i) {
    // A held writer lets writes queue up behind it, where they coalesce.
    if (i == 100) gate_.close();
    if (i == 200) gate_.open();
    store().updateGlobalSettings(counter(i));
    store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, counter(1000 + i));
  }
  store().waitForPendingWrites();
  for (const auto& [pid, last] : {std::pair{0xFFFFu, 299}, std::pair{0x4082u, 1299}}) {
    SCOPED_TRACE(pid);
    const auto written = gate_.countersWritten(fileOf(pid));
    ASSERT_FALSE(written.empty());
    // A write whose turn comes after a later change carries that change; the one queued
    // for it may then write the same state again, never an older one.
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end())) << "an earlier state landed after a later one";
    EXPECT_EQ(written.back(), last);
    EXPECT_EQ(counterOnDisk(pid), last);
  }
}

TEST_F(SettingsWritesTest, AFailedWriteIsLoggedKeepsTheFileAndIsWrittenAgain) {
  const std::string reason = "no space left on the test's disk";
  ASSERT_NO_FATAL_FAILURE(failTheSecondGlobalWrite(reason));
  EXPECT_EQ(store().accessGlobalSettings().getInteger("counter"), 2);

  // The next write of the file carries the change that failed.
  gate_.failWith(std::nullopt);
  store().updateGlobalSettings(*Value::dict({{"other", 1}}).asDict());
  store().waitForPendingWrites();
  EXPECT_EQ(counterOnDisk(0xFFFF), 2);

  // With no write after it, the store writes it once more as it ends.
  gate_.failWith(reason);
  store().updateGlobalSettings(counter(3));
  store().waitForPendingWrites();
  EXPECT_EQ(counterOnDisk(0xFFFF), 2);
  gate_.failWith(std::nullopt);
  store_.reset();
  EXPECT_EQ(counterOnDisk(0xFFFF), 3);
}

// A file that changes at any rate is written once a spacing of the writes' clock (here a
// fake one that moves only when the test moves it), whatever the speed of the machine:
// each change here waits until the writing queue is idle, so that without the spacing
// every change would be a write of its own.
TEST_F(SettingsWritesTest, AFileChangingAtAnyRateIsWrittenOnceASpacing) {
  runloop::ManualRunLoop timers;
  constexpr int kChanges = 500;
  const auto writesBefore = mouseFileWrittenAndQuiet(timers);
  for (int i = 0; i < kChanges; ++i) {
    store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, counter(i));
    store().deferredWritingQueue().sync([] {});
  }
  // The first change went at once; the others wait as one write for the spacing to pass.
  EXPECT_EQ(gate_.countersWritten(fileOf(0x4082)).size(), writesBefore + 1);
  EXPECT_EQ(counterOnDisk(0x4082), 0);
  timers.advance(DeferredSettingsWrites::kWriteSpacing);
  store().deferredWritingQueue().sync([] {});
  const auto written = gate_.countersWritten(fileOf(0x4082));
  EXPECT_EQ(written.size(), writesBefore + 2) << "the changes were not written as one";
  EXPECT_EQ(written.back(), kChanges - 1);
  EXPECT_EQ(counterOnDisk(0x4082), kChanges - 1);
  EXPECT_EQ(timers.activeTimers(), 0u);

  // A change after a quiet spacing goes at once; one in the spacing waits, but not for a
  // flush of the writes, nor past the store's end.
  timers.advance(DeferredSettingsWrites::kWriteSpacing);
  store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, counter(kChanges));
  store().deferredWritingQueue().sync([] {});
  EXPECT_EQ(counterOnDisk(0x4082), kChanges);
  store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, counter(kChanges + 1));
  store().waitForPendingWrites();
  EXPECT_EQ(counterOnDisk(0x4082), kChanges + 1);
  store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, counter(kChanges + 2));
  store_.reset();
  EXPECT_EQ(counterOnDisk(0x4082), kChanges + 2);
}

// The agent's own changes of a file, while the file's last write is still under way (the
// writer held here): they wait for the spacing, counted from that write's start, instead of
// landing right after it.
TEST_F(SettingsWritesTest, AChangeWhileTheFileIsWrittenWaitsForTheSpacing) {
  runloop::ManualRunLoop timers;
  const auto writesBefore = mouseFileWrittenAndQuiet(timers);
  gate_.close();
  const int entriesBefore = gate_.entries();
  store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, counter(1));
  ASSERT_TRUE(gate_.entered(entriesBefore)) << "the first change's write did not start";
  store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, counter(2));
  gate_.open();
  store().deferredWritingQueue().sync([] {});
  EXPECT_EQ(gate_.countersWritten(fileOf(0x4082)).size(), writesBefore + 1) << "two writes within one spacing";
  EXPECT_EQ(counterOnDisk(0x4082), 1);
  timers.advance(DeferredSettingsWrites::kWriteSpacing);
  store().deferredWritingQueue().sync([] {});
  EXPECT_EQ(gate_.countersWritten(fileOf(0x4082)).size(), writesBefore + 2);
  EXPECT_EQ(counterOnDisk(0x4082), 2);
}

// A change a person asked for (written at once from its mark) is written at once, even in
// the spacing after another write of its file, and takes the agent's own change waiting
// there along; the agent's next change waits for the spacing from it.
TEST_F(SettingsWritesTest, AnAskedChangeIsWrittenAtOnceWithinTheSpacing) {
  runloop::ManualRunLoop timers;
  const auto writesBefore = mouseFileWrittenAndQuiet(timers);
  const auto askFor = [this](std::int64_t value) {
    const std::uint64_t mark = store().changesMark();
    store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, counter(value));
    return outcomeOfWritingAtOnce(mark);
  };
  store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, counter(1));
  store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, *Value::dict({{"other", 2}}).asDict());
  store().deferredWritingQueue().sync([] {});
  ASSERT_EQ(gate_.countersWritten(fileOf(0x4082)).size(), writesBefore + 1);

  EXPECT_EQ(askFor(3), std::nullopt);
  EXPECT_EQ(counterOnDisk(0x4082), 3) << "the asked change waited for the spacing";
  const auto onDisk = QBSettingsManager::loadPesistentDictionary(fileOf(0x4082));
  EXPECT_EQ(onDisk ? onDisk->getInteger("other", -1) : -1, 2) << "the waiting change was not taken along";
  EXPECT_EQ(gate_.countersWritten(fileOf(0x4082)).size(), writesBefore + 2);
  EXPECT_EQ(timers.activeTimers(), 0u) << "the spacing's write is still to come";

  store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, counter(4));
  store().deferredWritingQueue().sync([] {});
  EXPECT_EQ(counterOnDisk(0x4082), 3) << "the agent's change after an asked one did not wait for the spacing";
  EXPECT_EQ(askFor(5), std::nullopt);
  EXPECT_EQ(counterOnDisk(0x4082), 5);
  timers.advance(DeferredSettingsWrites::kWriteSpacing);
  store().deferredWritingQueue().sync([] {});
  EXPECT_EQ(gate_.countersWritten(fileOf(0x4082)).size(), writesBefore + 3);
}

// Who waits for an asked change hears when its write fails, also when it asks while that
// write is under way, and while it waits for its retry; the change stays in the store and
// the next asked change, once there is room, lands with it. A mark after which nothing
// changed is answered at once, whatever else failed.
TEST_F(SettingsWritesTest, AnAskedChangeWhoseWriteFailsIsAnsweredWithTheFailure) {
  runloop::ManualRunLoop timers;
  mouseFileWrittenAndQuiet(timers);
  const std::string reason = "No space left on device";
  gate_.failWith(reason);

  std::uint64_t mark = store().changesMark();
  store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, counter(1));
  EXPECT_EQ(outcomeOfWritingAtOnce(mark), reason);
  EXPECT_EQ(store().accessSettingsByDevicePidUnitId(0x4082, 0)->getInteger("counter", -1), 1)
      << "the change is not kept in memory";

  // Asked again while the write of its change is under way, and while it waits for its
  // retry: the retry goes at once.
  gate_.close();
  const int before = gate_.entries();
  mark = store().changesMark();
  store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, counter(2));
  std::promise<std::optional<std::string>> first, underWay;
  store().writeChangesAtOnce(mark, [&first](std::optional<std::string> failure) { first.set_value(failure); });
  ASSERT_TRUE(gate_.entered(before)) << "the asked write did not start";
  store().writeChangesAtOnce(mark, [&underWay](std::optional<std::string> failure) { underWay.set_value(failure); });
  gate_.open();
  EXPECT_EQ(first.get_future().get(), reason);
  EXPECT_EQ(underWay.get_future().get(), reason);
  const int tries = gate_.entries();
  EXPECT_EQ(outcomeOfWritingAtOnce(mark), reason);
  EXPECT_EQ(gate_.entries(), tries + 1) << "the retry did not go at once";

  // Nothing changed since this mark: answered without waiting for the failed file.
  EXPECT_EQ(outcomeOfWritingAtOnce(store().changesMark()), std::nullopt);

  // Room again: the next asked change lands, and with it the ones that failed.
  gate_.failWith(std::nullopt);
  mark = store().changesMark();
  store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, *Value::dict({{"other", 3}}).asDict());
  EXPECT_EQ(outcomeOfWritingAtOnce(mark), std::nullopt);
  const auto onDisk = QBSettingsManager::loadPesistentDictionary(fileOf(0x4082));
  ASSERT_TRUE(onDisk);
  EXPECT_EQ(onDisk->getInteger("counter", -1), 2);
  EXPECT_EQ(onDisk->getInteger("other", -1), 3);
}

// The disk is full: a change's write fails and keeps the file; it is tried again on the
// writes' clock, each wait twice the one before, and lands once there is room again, with
// no later change and no end of the store to carry it.
TEST_F(SettingsWritesTest, AFailedWriteIsTriedAgainUntilItLands) {
  runloop::ManualRunLoop timers;
  writeTimers_ = &timers;
  const std::string reason = "No space left on device";
  ASSERT_NO_FATAL_FAILURE(failTheSecondGlobalWrite(reason));
  const int tries = gate_.entries();
  const auto first = DeferredSettingsWrites::kFirstRetry;
  timers.advance(first);
  store().waitForPendingWrites();
  EXPECT_EQ(gate_.entries(), tries + 1) << "the failed write was not tried again";
  EXPECT_EQ(counterOnDisk(0xFFFF), 1);

  // Room comes back: the next try, twice the wait later, lands.
  gate_.failWith(std::nullopt);
  timers.advance(2 * first - std::chrono::milliseconds(1));
  store().waitForPendingWrites();
  EXPECT_EQ(gate_.entries(), tries + 1) << "tried again before its wait";
  timers.advance(std::chrono::milliseconds(1));
  store().waitForPendingWrites();
  EXPECT_EQ(gate_.entries(), tries + 2);
  EXPECT_EQ(counterOnDisk(0xFFFF), 2);
  EXPECT_EQ(timers.activeTimers(), 0u) << "a write that landed is tried again";

  // The waits grow to a minute at the most, and a failure's streak begins anew once a
  // write lands.
  gate_.failWith(reason);
  timers.advance(DeferredSettingsWrites::kWriteSpacing);
  store().updateGlobalSettings(counter(3));
  store().waitForPendingWrites();
  runloop::Duration wait = first;
  for (int i = 0; i < 10; ++i, wait = std::min(2 * wait, DeferredSettingsWrites::kLongestRetry)) {
    SCOPED_TRACE(i);
    const int before = gate_.entries();
    timers.advance(wait - std::chrono::milliseconds(1));
    store().waitForPendingWrites();
    EXPECT_EQ(gate_.entries(), before);
    timers.advance(std::chrono::milliseconds(1));
    store().waitForPendingWrites();
    EXPECT_EQ(gate_.entries(), before + 1);
  }
  EXPECT_EQ(wait, DeferredSettingsWrites::kLongestRetry);
  gate_.failWith(std::nullopt);
  timers.advance(wait);
  store().waitForPendingWrites();
  EXPECT_EQ(counterOnDisk(0xFFFF), 3);
}

TEST_F(SettingsWritesTest, PerKeyLinesAreMadeOnlyWhileTheirLevelIsWritten) {
  store().accessSettingsByDevicePidUnitId(0x4082, 0);
  const auto buttons = [](int keys, int round) {
    plist::Dictionary change;
    for (int i = 0; i < keys; ++i)
      change.set("button" + std::to_string(i), Value::dict({{"a", round}, {"accountToken", "tok-secret"}}));
    return change;
  };
  // Off: the lines are not made, and whether to make them is asked once a change, not once a key.
  gDetailWritten = false;
  std::map<int, int> asked;
  for (int keys : {10, 2000}) {
    for (int round = 0; round < 2; ++round) store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, buttons(keys, round));
    gDetailAsked = 0;
    store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, buttons(keys, 2));
    asked[keys] = gDetailAsked;
  }
  EXPECT_EQ(asked[10], asked[2000]);
  EXPECT_LE(asked[2000], 10);
  EXPECT_FALSE(logged("has changed.", 2));
  EXPECT_FALSE(logged("-- description of changes:", 2));

  // On: every line as it is written at that level.
  gDetailWritten = true;
  store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, buttons(3, 3));
  store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, *Value::dict({{"fresh", 1}}).asDict());
  EXPECT_TRUE(logged("-- setting button2 has changed.", 2));
  EXPECT_TRUE(logged("    -- old value: ", 2));
  EXPECT_TRUE(logged("-- description of changes:", 2));
  EXPECT_TRUE(logged("type = changed;", 2));
  EXPECT_TRUE(logged("-- setting fresh is new. Adding it to the existing settings.", 2));
  for (const auto& line : lines()) EXPECT_EQ(line.text.find("tok-secret"), std::string::npos) << line.text;
}

}  // namespace
