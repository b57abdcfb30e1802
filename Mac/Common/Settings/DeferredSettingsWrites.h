#pragma once
// The settings store's file writes: queued by path and carried out one after the other on
// one serial queue. A caller queues a write and goes on: the state that reaches the file is
// taken, serialised and written when the write's turn comes, on the queue, so that what the
// caller's thread pays for a write does not grow with the file.
//
// Queued writes of one file coalesce: the state queued last is the one written, and no
// earlier write of a file ever lands after a later one. A write is queued at one of two
// paces. Spaced (the rewrites the agent makes on its own: a flapping link's hosts list, link
// states): a file's writes start kWriteSpacing apart at the least, counted from the start of
// its last write, so a write queued sooner (also one queued while the last is under way)
// waits for the rest of that time and the changes made meanwhile go with it; a file that
// changes at any rate is written at most once a spacing. At once (a change a person asked
// for): the write goes as soon as the file can be written, right after a write of it that
// is under way, and takes the spaced writes waiting for it along.
//
// A write that fails is logged at error level and leaves the file as it was (the writer
// replaces files atomically); it is tried again after kFirstRetry, then after twice the
// wait before, up to kLongestRetry, until it lands (or a later write of the file takes its
// place). Destroying the writes carries out every write queued before, and the failed ones
// once more.
//
// The spacing and the retries are timed on a run loop's clock: the queue's own loop unless
// the maker hands in another (a test's, with a fake clock); the timers only queue the write.
// A file's write per turn: one queued block or one timer at a time.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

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

  enum class Pace {
    Spaced,  // at most once a spacing
    AtOnce,  // as soon as the file can be written
  };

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

  // Queues a write of `path` at `pace`; takes constant time.
  void queue(const std::filesystem::path& path, Snapshot snapshot, Pace pace = Pace::Spaced);
  // Runs `then` on the queue once every write queued at once so far is carried out (landed
  // or failed); returns at once.
  void afterWritesQueuedAtOnce(std::function<void()> then);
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
  };
  // Timers call back through this, so that none reaches the writes once they are going.
  struct TimerGate {
    std::mutex mutex;
    DeferredSettingsWrites* writes = nullptr;
  };

  runloop::RunLoop& timers();
  // The file's pending write gets its turn: queued at once, or after the rest of the spacing.
  void arrange(const std::filesystem::path& path, File& file, Pace pace);  // under mutex_
  // The timer the file's write waits for, if any, goes; the write is queued now.
  void queueNow(const std::filesystem::path& path, File& file);                            // under mutex_
  void queueAfter(runloop::Duration wait, const std::filesystem::path& path, File& file);  // under mutex_
  void writeLatest(const std::filesystem::path& path);

  FileWriter writer_;
  runloop::RunLoop* timers_;
  std::shared_ptr<TimerGate> gate_ = std::make_shared<TimerGate>();
  std::mutex mutex_;
  std::map<std::filesystem::path, File> files_;
  bool ending_ = false;  // no retry is arranged any more
  std::unique_ptr<runloop::SerialQueue> queue_;
};
