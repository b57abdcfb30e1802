#pragma once
// The event queue between the reading thread and the background thread: the records
// waiting for the events file, the flush level the background thread's next pass takes,
// and its wake-up.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace uls {

class DebugStream;
struct Seams;
class Tunables;

// Compact JSON text (invalid UTF-8 in strings replaced).
std::string compactJson(const nlohmann::json& value);

class EventQueue {
 public:
  // Asks for a write once more than the tunables' MaxLineBuf records wait; waits for a
  // wake-up through the seams' wait; writes to `debug`.
  EventQueue(const Tunables& tunables, const Seams& seams, DebugStream& debug);
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  bool addDocToQueue(const nlohmann::json& record);
  void addToQueue(const std::string& text);
  // Asks the background thread to write the queue (level 0 or 1), or to write it and upload
  // (level 2).
  void flushToFile(int level);

  // After the background-run flag is cleared: sets the pending flush level to `level`
  // (unless 0) and wakes the background thread for its last passes.
  void finishBackground(int level);

  // Makes the background thread's next pass, at once, take the idle-upload interval
  // (MaxLastUploadSeconds, 12 hours) as passed: the test build's trigger for that timer.
  void runOutUploadTimer();

  // The records queued now, oldest first.
  std::vector<std::string> queuedRecords() const;
  // The level the next pass of the background thread will take.
  int pendingFlushLevel() const;

  // ---- the background thread's side ----
  // Waits at most `timeout` for a wake-up; true when woken before it, or at once when
  // `running` is already cleared (a stop asked for before the wait is not waited for).
  bool waitForWake(const std::atomic<bool>& running, std::chrono::seconds timeout);
  // The pending level, put back to 0.
  int takePendingLevel();
  // The level of the last pass: the pending level when an upload was asked for, else 1;
  // the pending level goes back to 0.
  int takeLastLevel();
  // Whether the upload timer was run out (and, with take, clears it).
  bool uploadTimerRunOut() const;
  bool takeUploadTimerRunOut();
  bool empty() const;
  // Hands every queued record, oldest first, to `write` and empties the queue, holding it
  // meanwhile.
  void drain(const std::function<void(const std::string& record)>& write);

 private:
  const Tunables& tunables_;
  const Seams& seams_;
  DebugStream& debug_;

  mutable std::mutex queueMutex_;
  std::deque<std::string> queue_;

  mutable std::mutex notifyMutex_;
  std::condition_variable notifyCondition_;
  int pendingLevel_ = 0;

  std::atomic<bool> uploadTimerRunOut_{false};
};

}  // namespace uls
