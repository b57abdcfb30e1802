#pragma once
// The settings store's file writes: queued by path and carried out one after the other on
// one serial queue. A caller queues a write and goes on: the state that reaches the file is
// taken, serialised and written when the write's turn comes, on the queue, so that what the
// caller's thread pays for a write does not grow with the file.
//
// Queued writes of one file coalesce: the state queued last is the one written, and no
// earlier write of a file ever lands after a later one. A write that fails is logged at
// error level and leaves the file as it was (the writer replaces files atomically); the
// file is written again by its next write, or once more as the writes end. Destroying the
// writes carries out every write queued before.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "Platform/plist/Result.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/SerialQueue.h"

class DeferredSettingsWrites {
 public:
  // The state to write, taken when the write's turn comes; null writes nothing.
  using Snapshot = std::function<std::shared_ptr<const plist::Value>()>;
  // Serialises a state and replaces the file with it; runs on the queue.
  using FileWriter = std::function<plist::Result<void>(const std::filesystem::path&, const plist::Value&)>;

  // The writer of settings files: a binary property list, written atomically (temporary
  // file in the same folder, fsync, rename, fsync of the folder) with mode 0600 into a
  // folder of mode 0700.
  static plist::Result<void> writeBinaryFile(const std::filesystem::path& path, const plist::Value& state);

  // `queueName` names the queue's thread.
  DeferredSettingsWrites(std::string queueName, FileWriter writer);
  ~DeferredSettingsWrites();
  DeferredSettingsWrites(const DeferredSettingsWrites&) = delete;
  DeferredSettingsWrites& operator=(const DeferredSettingsWrites&) = delete;

  // Queues a write of `path`; takes constant time.
  void queue(const std::filesystem::path& path, Snapshot snapshot);
  // Blocks until every write queued so far is carried out.
  void waitForPendingWrites();

  runloop::SerialQueue& serialQueue() { return *queue_; }

 private:
  void writeLatest(const std::filesystem::path& path);

  FileWriter writer_;
  std::mutex mutex_;
  // The write each path waits for; one queued block per path.
  std::map<std::filesystem::path, Snapshot> pending_;
  // Paths whose last write failed, with what they were to hold.
  std::map<std::filesystem::path, Snapshot> failed_;
  std::unique_ptr<runloop::SerialQueue> queue_;
};
