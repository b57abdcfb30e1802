#pragma once
// The settings store's file writes: queued by path and carried out one after the other on
// one serial queue. A caller queues a write and goes on: the state that reaches the file is
// taken, serialised and written when the write's turn comes, on the queue, so that what the
// caller's thread pays for a write does not grow with the file.
//
// Queued writes of one file coalesce: the state queued last is the one written, and no
// earlier write of a file ever lands after a later one. A file's writes start kWriteSpacing
// apart at the least, counted from the start of its last write, so a write queued sooner
// (also one queued while the last is under way) waits for the rest of that time and the
// changes made meanwhile go with it: a file that the agent rewrites on its own at any rate
// (a flapping link's hosts list, link states) is written at most once a spacing. A change
// a person asked for is written at once by whoever took its request: it notes queued()
// before the change and hands that mark to writeAtOnce() after it, and the writes queued
// since go as soon as their files can be written (right after a write of the file that is
// under way), taking the changes waiting for the spacing along; it hears whether they
// landed.
//
// A write that fails is logged at error level and leaves the file as it was (the writer
// replaces files atomically); the state it was to hold stays waiting for the file, and is
// tried again after kFirstRetry, then after twice the wait before, up to kLongestRetry,
// until it lands (or a later write of the file takes its place). Who waits for it through
// writeAtOnce() hears of the failure at once. Destroying the writes carries out every
// write queued before, and the failed ones once more.
//
// The spacing and the retries are timed on a run loop's clock: the queue's own loop unless
// the maker hands in another (a test's, with a fake clock); the timers only queue the write.
// A file's write per turn: one queued block or one timer at a time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Result.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"
#include "Platform/runloop/SerialQueue.h"

class DeferredSettingsWrites {
 public:
  // The state to write, taken when the write's turn comes; null writes nothing.
  using Snapshot = std::function<std::shared_ptr<const plist::Value>()>;
  // Serialises a state and replaces the file with it; runs on the queue.
  using FileWriter = std::function<plist::Result<void>(const std::filesystem::path&, const plist::Value&)>;

  static constexpr runloop::Duration kWriteSpacing = std::chrono::seconds(1);
  static constexpr runloop::Duration kFirstRetry = std::chrono::seconds(1);
  static constexpr runloop::Duration kLongestRetry = std::chrono::seconds(60);

  // Runs once the writes a caller waits for are carried out: nullopt when each landed,
  // else why the first that did not failed.
  using Outcome = std::function<void(std::optional<std::string> failure)>;

  // The writer of settings files: a binary property list, written atomically (temporary
  // file in the same folder, fsync, rename, fsync of the folder) with mode 0600 into a
  // folder of mode 0700.
  static plist::Result<void> writeBinaryFile(const std::filesystem::path& path, const plist::Value& state);

  // `queueName` names the queue's thread; `timers` times the spacing and the retries (null:
  // the queue's own loop) and outlives the writes.
  DeferredSettingsWrites(std::string queueName, FileWriter writer, runloop::RunLoop* timers = nullptr);
  ~DeferredSettingsWrites();
  DeferredSettingsWrites(const DeferredSettingsWrites&) = delete;
  DeferredSettingsWrites& operator=(const DeferredSettingsWrites&) = delete;

  // Queues a write of `path`, at the spacing's pace; takes constant time.
  void queue(const std::filesystem::path& path, Snapshot snapshot);
  // The count of writes queued so far: the mark before a change that writeAtOnce takes.
  std::uint64_t queued();
  // The files of the writes queued after `mark` are written at once (a write of one waiting
  // for its spacing or its retry goes now); `then` runs on the queue once a write of each
  // that holds those changes is carried out. Returns at once.
  void writeAtOnce(std::uint64_t mark, Outcome then);
  // Blocks until every write queued so far is carried out: the writes waiting for their
  // spacing go at once. A failed write waits for its retry.
  void waitForPendingWrites();

  runloop::SerialQueue& serialQueue() { return *queue_; }

 private:
  // What one file's writes have come to; under mutex_.
  struct File {
    Snapshot pending;          // the write whose turn has not come, if any
    bool arranged = false;     // a block is queued or the timer set for it
    runloop::SourceRef timer;  // the spacing's or the retry's, while it waits
    bool timerIsRetry = false;
    bool written = false;            // a write of the file started before
    runloop::TimePoint lastAttempt;  // then: when the last one started
    Snapshot failed;                 // what the last write, which failed, was to hold
    runloop::Duration retryWait{};   // the wait before the last retry; zero while none failed
    std::uint64_t queued = 0;        // the number of the file's last queued write
    std::uint64_t landed = 0;        // the latest number a write that landed held
    bool writing = false;            // a write of the file is under way
    std::string failure;             // why its last write failed; empty when it landed
  };
  // A writeAtOnce caller: the files it waits for, each with the number a write must hold.
  struct Waiter {
    std::map<std::filesystem::path, std::uint64_t> files;
    std::optional<std::string> failure;
    Outcome then;
  };
  // Timers call back through this, so that none reaches the writes once they are going.
  struct TimerGate {
    std::mutex mutex;
    DeferredSettingsWrites* writes = nullptr;
  };

  runloop::RunLoop& timers();
  // The file's pending write gets its turn: queued at once, or after the rest of the spacing.
  void arrange(const std::filesystem::path& path, File& file);  // under mutex_
  // The timer the file's write waits for, if any, goes; the write is queued now.
  void queueNow(const std::filesystem::path& path, File& file);                            // under mutex_
  void queueAfter(runloop::Duration wait, const std::filesystem::path& path, File& file);  // under mutex_
  void writeLatest(const std::filesystem::path& path);
  // A write of `path` holding the writes numbered up to `held` was carried out (`failure`
  // empty: it landed): the waiters it ends are taken from waiters_ into `ended`.
  void carriedOut(const std::filesystem::path& path, std::uint64_t held, const std::string& failure,
                  std::vector<std::shared_ptr<Waiter>>& ended);  // under mutex_

  FileWriter writer_;
  runloop::RunLoop* timers_;
  std::shared_ptr<TimerGate> gate_ = std::make_shared<TimerGate>();
  std::mutex mutex_;
  std::map<std::filesystem::path, File> files_;
  std::uint64_t queuedWrites_ = 0;
  std::vector<std::shared_ptr<Waiter>> waiters_;
  bool ending_ = false;  // no retry is arranged any more
  std::unique_ptr<runloop::SerialQueue> queue_;
};
