#include "ulsclient/EventQueue.h"

#include "ulsclient/Debug.h"
#include "ulsclient/Seams.h"
#include "ulsclient/Tunables.h"

namespace uls {

std::string compactJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

EventQueue::EventQueue(const Tunables& tunables, const Seams& seams, DebugStream& debug)
    : tunables_(tunables), seams_(seams), debug_(debug) {}

bool EventQueue::addDocToQueue(const nlohmann::json& record) {
  std::string text;
  try {
    text = compactJson(record);
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  addToQueue(text);
  return true;
}

void EventQueue::addToQueue(const std::string& text) {
  if (text.empty()) return;
  std::size_t length;
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(text);
    length = queue_.size();
  }
  debug_.format("fg linebuffer: %d", static_cast<int>(length));
  if (length > tunables_.maxLineBuf) flushToFile(0);
}

void EventQueue::flushToFile(int level) {
  if (level < 2) {
    std::unique_lock lock(notifyMutex_, std::try_to_lock);
    if (!lock.owns_lock()) {
      debug_.line("fg failed to lock");
      return;
    }
    if (pendingLevel_ == 0) pendingLevel_ = 1;
    notifyCondition_.notify_one();
    return;
  }
  std::lock_guard lock(notifyMutex_);
  pendingLevel_ = level;
  notifyCondition_.notify_one();
}

void EventQueue::finishBackground(int level) {
  std::lock_guard lock(notifyMutex_);
  if (level != 0) pendingLevel_ = level;
  notifyCondition_.notify_one();
}

void EventQueue::runOutUploadTimer() {
  uploadTimerRunOut_ = true;
  std::lock_guard lock(notifyMutex_);
  notifyCondition_.notify_one();
}

std::vector<std::string> EventQueue::queuedRecords() const {
  std::lock_guard lock(queueMutex_);
  return {queue_.begin(), queue_.end()};
}

int EventQueue::pendingFlushLevel() const {
  std::lock_guard lock(notifyMutex_);
  return pendingLevel_;
}

bool EventQueue::waitForWake(const std::atomic<bool>& running, std::chrono::seconds timeout) {
  std::unique_lock lock(notifyMutex_);
  debug_.line("bg wait for");
  return !running || seams_.waitForWake(notifyCondition_, lock, timeout);
}

int EventQueue::takePendingLevel() {
  std::lock_guard lock(notifyMutex_);
  const int level = pendingLevel_;
  pendingLevel_ = 0;
  return level;
}

int EventQueue::takeLastLevel() {
  std::lock_guard lock(notifyMutex_);
  int level = 1;
  if (pendingLevel_ >= 2) {
    level = pendingLevel_;
    debug_.line("bg requested upload before termination");
  }
  pendingLevel_ = 0;
  return level;
}

bool EventQueue::uploadTimerRunOut() const { return uploadTimerRunOut_.load(); }

bool EventQueue::takeUploadTimerRunOut() { return uploadTimerRunOut_.exchange(false); }

bool EventQueue::empty() const {
  std::lock_guard lock(queueMutex_);
  return queue_.empty();
}

void EventQueue::drain(const std::function<void(const std::string& record)>& write) {
  std::lock_guard lock(queueMutex_);
  debug_.line("bg lock queue");
  while (!queue_.empty()) {
    write(queue_.front());
    queue_.pop_front();
  }
}

}  // namespace uls
