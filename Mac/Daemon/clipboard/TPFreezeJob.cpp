/*
 * Copies the file items one by one on the job thread, then settles under a mutex who deletes the
 * copies: a cancel() that gets the lock before run() leaves them to run(), a later one returns
 * true and leaves them to the caller.
 */
#include "Mac/Daemon/clipboard/TPFreezeJob.h"

#include <filesystem>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace tp {

TPFreezeJob::TPFreezeJob(std::vector<TPCapturedItem> items, std::vector<std::string> folders)
    : items_(std::move(items)), folders_(std::move(folders)) {}

void TPFreezeJob::run() {
  bool ok = true;
  std::size_t folder = 0;
  for (TPCapturedItem& item : items_) {
    if (!item.isFile()) continue;
    // Only file items use up a folder, so folders_ needs one per file item; at() throws when it
    // runs short.
    if (progress_.cancelled || !item.freezeFileInto(folders_.at(folder++), &progress_)) {
      ok = false;
      break;
    }
  }
  std::lock_guard lock(mutex_);
  finished_ = true;
  succeeded_ = ok && !progress_.cancelled;
  if (progress_.cancelled) {
    corv::trace("Pasteboard", 2, "A freeze nobody waits for any more: its copies go");
    std::error_code error;
    for (const std::string& path : folders_) std::filesystem::remove_all(path, error);
  }
}

bool TPFreezeJob::takeResult(std::vector<TPCapturedItem>& items) {
  std::lock_guard lock(mutex_);
  if (!succeeded_) return false;
  items = std::move(items_);
  return true;
}

bool TPFreezeJob::cancel() {
  std::lock_guard lock(mutex_);
  progress_.cancelled = true;
  return finished_;
}

}  // namespace tp
