#pragma once
// The copying of one pasteboard's files into their frozen copies, as it runs on the
// source's job queue: the items to copy, the counters that progress messages read while
// it runs, and the hand-over of the result to the main loop. Whoever drops the job first
// (the job thread on a cancel, the freezer after the result) removes what was copied.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Mac/Daemon/clipboard/TPCapturedItem.h"

namespace tp {

struct TPFreezeProgress {
  // Files and folders frozen so far, and their bytes.
  std::atomic<std::int64_t> items{0};
  std::atomic<std::uint64_t> bytes{0};
  // Set when nobody wants the result any more: the copying stops at the next entry.
  std::atomic<bool> cancelled{false};
};

class TPFreezeJob {
 public:
  // `folders`: the fresh staging folder of each file item, in item order.
  TPFreezeJob(std::vector<TPCapturedItem> items, std::vector<std::string> folders);

  TPFreezeProgress& progress() { return progress_; }

  // On the job queue: copies the files. A job cancelled before or while it runs removes
  // its copies itself.
  void run();
  // On the main loop, once run() returned: the frozen items; false when a copy failed or
  // the job was cancelled.
  bool takeResult(std::vector<TPCapturedItem>& items);
  // The freezer no longer wants the result; true when run() has finished, so that the
  // caller removes the copies.
  bool cancel();

  const std::vector<std::string>& folders() const { return folders_; }

 private:
  std::mutex mutex_;
  std::vector<TPCapturedItem> items_;
  std::vector<std::string> folders_;
  TPFreezeProgress progress_;
  bool finished_ = false;
  bool succeeded_ = false;
};

}  // namespace tp
