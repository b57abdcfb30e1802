// The memory store and the log thread.

#include "CrossPlatform/xlog/src/LogBuffer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "CrossPlatform/xlog/src/XLogPlatform.h"
#include "CrossPlatform/xlog/src/XLogState.h"

namespace XLOG_NAMESPACE {

namespace {

constexpr uint64_t kMaxSize = 4294967295u;
// Writers notify without the lock, and only while the log thread waits, so a notification
// can fall between the log thread's test and its wait; waiting in slices bounds how long
// such a message waits.
constexpr auto kWaitSlice = std::chrono::seconds(1);
constexpr size_t kMaxRetiredInMemoryMode = 5;

// Set while the calling thread holds the globals' lock (the log thread, a dump, a write-out).
thread_local bool t_holdsStoreLock = false;

struct StoreLockMark {
  StoreLockMark() { t_holdsStoreLock = true; }
  ~StoreLockMark() { t_holdsStoreLock = false; }
};

// Waits on the store's condition until `ready` holds or `deadline` passes; false on the deadline.
template <typename Predicate>
bool waitUntil(LogBuffer::Globals& globals, std::unique_lock<std::mutex>& lock,
               std::chrono::steady_clock::time_point deadline, Predicate ready) {
  while (!ready()) {
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return false;
    }
    globals.logThreadWaiting.store(true);
    globals.condition.wait_until(lock, std::min(deadline, now + kWaitSlice));
    globals.logThreadWaiting.store(false);
  }
  return true;
}

template <typename Predicate>
void waitFor(LogBuffer::Globals& globals, std::unique_lock<std::mutex>& lock, Predicate ready) {
  while (!ready()) {
    globals.logThreadWaiting.store(true);
    globals.condition.wait_for(lock, kWaitSlice);
    globals.logThreadWaiting.store(false);
  }
}

}  // namespace

// ---- globals

LogBuffer::Globals::Globals() = default;

LogBuffer::Globals::~Globals() = default;

std::shared_ptr<LogBuffer> LogBuffer::Globals::loadCurrent() {
  std::lock_guard lock(currentMutex_);
  return current_;
}

bool LogBuffer::Globals::compareAndSwapCurrent(std::shared_ptr<LogBuffer>& expected,
                                               std::shared_ptr<LogBuffer> desired) {
  std::lock_guard lock(currentMutex_);
  if (current_ != expected) {
    expected = current_;
    return false;
  }
  current_ = std::move(desired);
  return true;
}

namespace {

// At process exit the store is shut down so that stored messages reach the file. The
// globals themselves stay allocated: threads may still trace while the process ends.
void shutDownAtExit() {
  static const char kSignature[] = XLOG_MODULE_NAME "::LogBuffer::Globals::~Globals()";
  // Tested first so that a process that never logged does not read settings on its way out.
  if (GetLoggingEnabled()) {
    xTrace2a("xlog", XLOG_LEVEL_INFO, kSignature, "enter");
  }
  LogBuffer::shutdown();
  if (GetLoggingEnabled()) {
    xTrace2a("xlog", XLOG_LEVEL_INFO, kSignature, "exit");
  }
}

std::mutex& logThreadHandleMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

}  // namespace

LogBuffer::Globals& LogBuffer::g() {
  static Globals* globals = [] {
    auto* created = new Globals;
    std::atexit(shutDownAtExit);
    return created;
  }();
  return *globals;
}

// ---- one ring

LogBuffer::LogBuffer(uint64_t records, uint64_t bytes)
    : n_(static_cast<uint32_t>(std::min(records, kMaxSize))),
      nThreshold_(n_ / 5),
      s_(static_cast<uint32_t>(std::min(bytes, kMaxSize))),
      sThreshold_(s_ / 5),
      entries_(new Entry[n_]),
      text_(new char[s_]) {}

LogBuffer::~LogBuffer() = default;

uint32_t LogBuffer::recordsUsed() const {
  const uint64_t r = read_.load(std::memory_order_acquire);
  const uint64_t w = write_.load(std::memory_order_acquire);
  return static_cast<uint32_t>((uint64_t{indexOf(w)} + n_ - indexOf(r)) % n_);
}

uint32_t LogBuffer::textUsed() const {
  const uint64_t r = read_.load(std::memory_order_acquire);
  const uint64_t w = write_.load(std::memory_order_acquire);
  return static_cast<uint32_t>((uint64_t{offsetOf(w)} + s_ - offsetOf(r)) % s_);
}

bool LogBuffer::insert(int64_t time1, int64_t time2, unsigned thread, unsigned level, const char* tag,
                       const char* function, const char* message, unsigned length) {
  Globals& globals = g();
  if (globals.shutDown.load()) {
    char packed[kLineSize + 3] = {};  // zeros after the text keep a cut packed text readable
    snprintf_logerr(packed, kLineSize, "-%s-%c%s%c%s", tag, 0, function, 0, message);
    xlog_output_to_file(time1, time2, thread, level, packed);
    xlog_output_flush("insert");
    return true;
  }
  std::shared_ptr<LogBuffer> ring = globals.loadCurrent();
  if (!ring) {
    auto fresh = std::make_shared<LogBuffer>(kStartRecords, kStartBytes);
    std::shared_ptr<LogBuffer> expected;
    if (globals.compareAndSwapCurrent(expected, fresh)) {
      ring = std::move(fresh);
      std::lock_guard lock(logThreadHandleMutex());
      globals.logThread = std::thread(logthreadproc);
    } else {
      ring = std::move(expected);
    }
  }
  return ring->insert_nonstatic(time1, time2, thread, level, tag, function, message, length);
}

bool LogBuffer::insert_nonstatic(int64_t time1, int64_t time2, unsigned thread, unsigned level, const char* tag,
                                 const char* function, const char* message, unsigned length) {
  Globals& globals = g();
  const size_t tagLength = std::strlen(tag);
  const size_t functionLength = std::strlen(function);
  const uint64_t total = uint64_t{tagLength} + length + functionLength + 5;

  uint64_t w = write_.load(std::memory_order_acquire);
  uint32_t index;
  uint32_t offset;
  uint64_t gap;
  for (;;) {
    index = indexOf(w);
    offset = offsetOf(w);
    const uint64_t r = read_.load(std::memory_order_acquire);
    gap = total <= uint64_t{s_} - offset ? 0 : uint64_t{s_} - offset;
    const int64_t textUsed = (int64_t{s_} + offset - offsetOf(r)) % s_;
    const int64_t recordsUsed = (int64_t{index} - indexOf(r) + n_) % n_;
    if (textUsed >= int64_t{s_} - static_cast<int64_t>(total + gap) - 100 || recordsUsed >= int64_t{n_} - 2) {
      globals.overruns.fetch_add(1);
      return false;
    }
    report_overruns();
    const uint64_t next = pack(static_cast<uint32_t>((uint64_t{index} + n_ + 1) % n_),
                               static_cast<uint32_t>((total + gap + offset + s_) % s_));
    if (write_.compare_exchange_weak(w, next, std::memory_order_acq_rel, std::memory_order_acquire)) {
      break;
    }
  }

  Entry& entry = entries_[index];
  entry.gap = static_cast<uint32_t>(gap);
  entry.time1 = time1;
  entry.time2 = time2;
  entry.thread = thread;
  entry.level = level;
  entry.length = static_cast<uint32_t>(total);
  char* out = text_.get() + (gap != 0 ? 0 : offset);
  *out++ = '-';
  std::memcpy(out, tag, tagLength);
  out += tagLength;
  *out++ = '-';
  *out++ = '\0';
  std::memcpy(out, function, functionLength);
  out += functionLength;
  *out++ = '\0';
  std::memcpy(out, message, length);
  out += length;
  *out = '\0';
  entry.ready.exchange(0, std::memory_order_acq_rel);

  globals.pending.fetch_add(1);
  // A waiting log thread is woken for every message in file mode; in memory mode it has
  // work only once the ring needs replacing.
  if (globals.logThreadWaiting.load() &&
      (globals.continuousOutput.load() || globals.shutDown.load() || recordsUsed() >= n_ - nThreshold_ ||
       textUsed() >= s_ - sThreshold_)) {
    globals.condition.notify_one();
  }

  if (globals.shutDown.load() && globals.continuousOutput.load()) {
    writeOutAfterShutdown();
  }
  return true;
}

LogBuffer::Consumed LogBuffer::consumeOldest(bool write) {
  const uint64_t r = read_.load(std::memory_order_acquire);
  const uint64_t w = write_.load(std::memory_order_acquire);
  if (indexOf(r) == indexOf(w)) {
    return Consumed::Empty;
  }
  Entry& entry = entries_[indexOf(r)];
  if (entry.ready.exchange(1, std::memory_order_acq_rel) == 1) {
    return Consumed::Busy;  // reserved, not yet complete
  }
  if (write) {
    const char* text = text_.get() + (entry.gap != 0 ? 0 : offsetOf(r));
    xlog_output_to_file(entry.time1, entry.time2, entry.thread, entry.level, text);
  }
  g().pending.fetch_sub(1);
  read_.store(pack(static_cast<uint32_t>((uint64_t{indexOf(r)} + n_ + 1) % n_),
                   static_cast<uint32_t>((uint64_t{offsetOf(r)} + s_ + entry.gap + entry.length) % s_)),
              std::memory_order_release);
  return Consumed::Record;
}

bool LogBuffer::output() { return consumeOldest(true) != Consumed::Empty; }

bool LogBuffer::discard() { return consumeOldest(false) != Consumed::Empty; }

void LogBuffer::dump_messages(bool markDiscarded) {
  Globals& globals = g();
  const uint64_t r = read_.load(std::memory_order_acquire);
  const uint32_t end = indexOf(write_.load(std::memory_order_acquire));
  uint32_t index = indexOf(r);
  uint32_t offset = offsetOf(r);
  bool marked = false;
  while (index != end) {
    Entry& entry = entries_[index];
    if (entry.ready.exchange(1, std::memory_order_acq_rel) == 1) {
      break;  // still being written
    }
    const uint64_t discarded = globals.discarded.load();
    if (markDiscarded && !marked && discarded != 0) {
      char packed[kLineSize + 3] = {};
      snprintf_logerr(packed, kLineSize, "-%s-%c%s%cdiscarded %zu log entries", "-xlog-", 0,
                      "LogBuffer::dump_messages", 0, static_cast<size_t>(discarded));
      xlog_output_to_file(entry.time1, entry.time2, XLogPlatformSpecific::getThreadId(), XLOG_LEVEL_INFO, packed);
      marked = true;
    }
    xlog_output_to_file(entry.time1, entry.time2, entry.thread, entry.level,
                        text_.get() + (entry.gap != 0 ? 0 : offset));
    const uint32_t length = entry.length;
    const uint32_t gap = entry.gap;
    entry.ready.exchange(0, std::memory_order_acq_rel);
    offset = static_cast<uint32_t>((uint64_t{offset} + s_ + gap + length) % s_);
    index = static_cast<uint32_t>((uint64_t{index} + n_ + 1) % n_);
  }
}

// ---- the store

void LogBuffer::report_overruns() {
  Globals& globals = g();
  const uint32_t lost = globals.overruns.exchange(0);
  if (lost == 0) {
    return;
  }
  if (!xTrace2a("xlog", XLOG_LEVEL_ERROR, __PRETTY_FUNCTION__,
                "xLog overrun detected by reader, lost %d messages around this time", static_cast<int>(lost))) {
    globals.overruns.fetch_add(lost);  // the report itself was refused: report later
  }
}

bool LogBuffer::needsReplacing() const {
  return recordsUsed() >= n_ - nThreshold_ || textUsed() >= s_ - sThreshold_;
}

std::shared_ptr<LogBuffer> LogBuffer::enlarge_buffer_if_necessary(bool grow) {
  Globals& globals = g();
  std::shared_ptr<LogBuffer> current = globals.loadCurrent();
  if (!current) {
    return current;
  }
  const uint32_t recordsUsed = current->recordsUsed();
  const uint32_t textUsed = current->textUsed();
  const bool recordsFull = recordsUsed >= current->n_ - current->nThreshold_;
  const bool textFull = textUsed >= current->s_ - current->sThreshold_;
  if (!recordsFull && !textFull) {
    return current;
  }
  report_overruns();
  uint64_t records = kStartRecords;
  uint64_t bytes = kStartBytes;
  if (grow) {
    records = std::min(uint64_t{current->n_} * (recordsFull ? 3 : 2), kMaxSize);
    bytes = std::min(uint64_t{current->s_} * (textFull ? 3 : 2), kMaxSize);
  }
  auto fresh = std::make_shared<LogBuffer>(records, bytes);
  std::shared_ptr<LogBuffer> expected = current;
  if (!globals.compareAndSwapCurrent(expected, fresh)) {
    xTrace2a("xlog", XLOG_LEVEL_ERROR, __PRETTY_FUNCTION__, "xLog logbuffer update failed");
    return fresh;
  }
  globals.retired.push_back(current);
  xTrace2a("xlog", XLOG_LEVEL_INFO, __PRETTY_FUNCTION__, "xLog enlarged buffer from %u/%u to %u/%u, currently using %u/%u",
           current->n_, current->s_, fresh->n_, fresh->s_, recordsUsed, textUsed);
  return fresh;
}

bool LogBuffer::output_from_oldest_buffer() {
  Globals& globals = g();
  std::shared_ptr<LogBuffer> current = enlarge_buffer_if_necessary(true);
  while (globals.retired.size() >= 2) {
    std::shared_ptr<LogBuffer> oldest = globals.retired.front();
    if (oldest->output()) {
      break;
    }
    xTrace2a("xlog", XLOG_LEVEL_INFO, __PRETTY_FUNCTION__, "xLog deleting old log buffer containing %u/%u",
             oldest->recordsUsed(), oldest->textUsed());
    globals.retired.pop_front();
  }
  if (globals.retired.size() == 1 && globals.retired.front()->output()) {
    return true;
  }
  return current && current->output();
}

void LogBuffer::logthreadproc() {
  Globals& globals = g();
  XLogPlatformSpecific::nice();
  std::unique_lock lock(globals.mutex);
  StoreLockMark mark;

  const auto started = std::chrono::steady_clock::now();
  waitUntil(globals, lock, started + globals.startDelay, [&] { return globals.shutDown.load(); });
  xTrace2a("xlog", XLOG_LEVEL_INFO, __PRETTY_FUNCTION__, "log thread starting");
  bool firstFlush = true;

  for (;;) {
    const uint64_t seen = globals.pending.load();
    if (globals.shutDown.load() && seen == 0) {
      break;
    }
    if (globals.continuousOutput.load()) {
      if (output_from_oldest_buffer()) {
        continue;
      }
      if (globals.shutDown.load() && globals.pending.load() == seen) {
        break;  // nothing left that can be written
      }
      const bool woken = waitUntil(globals, lock, std::chrono::steady_clock::now() + globals.idleFlushDelay,
                                   [&] { return globals.pending.load() != seen || globals.shutDown.load(); });
      if (!woken) {
        xlog_output_flush("logthreadproc");
        if (firstFlush && GetLoggingEnabled()) {
          xTrace2a("xlog", XLOG_LEVEL_INFO, __PRETTY_FUNCTION__, "First flush");
        }
        firstFlush = false;
      }
    } else {
      if (globals.shutDown.load()) {
        break;
      }
      enlarge_buffer_if_necessary(false);
      if (globals.retired.size() >= kMaxRetiredInMemoryMode) {
        xTrace2a("xlog", XLOG_LEVEL_INFO, __PRETTY_FUNCTION__,
                 "we now have %zu buffers with %zu messages, discarding oldest one", globals.retired.size(),
                 static_cast<size_t>(globals.pending.load()));
        auto second = std::next(globals.retired.begin());
        std::shared_ptr<LogBuffer> ring = *second;
        globals.retired.erase(second);
        for (Consumed consumed; (consumed = ring->consumeOldest(false)) != Consumed::Empty;) {
          if (consumed == Consumed::Record) {
            globals.discarded.fetch_add(1);
          }
        }
        xTrace2a("xlog", XLOG_LEVEL_INFO, __PRETTY_FUNCTION__,
                 "old buffer discarded, now down to %zu buffers with %zu messages", globals.retired.size(),
                 static_cast<size_t>(globals.pending.load()));
      }
      // A ring that filled up before `before` was read takes no more messages, so pending
      // would never change again: a ring to replace ends the wait too.
      const uint64_t before = globals.pending.load();
      waitFor(globals, lock, [&] {
        const std::shared_ptr<LogBuffer> current = globals.loadCurrent();
        return globals.pending.load() != before || globals.shutDown.load() || globals.continuousOutput.load() ||
               (current && current->needsReplacing());
      });
    }
  }
  xTrace2a("xlog", XLOG_LEVEL_INFO, __PRETTY_FUNCTION__, "log thread exiting");
}

void LogBuffer::writeOutAfterShutdown() {
  Globals& globals = g();
  if (t_holdsStoreLock) {
    while (output_from_oldest_buffer()) {
    }
    return;
  }
  std::unique_lock lock(globals.mutex);
  StoreLockMark mark;
  while (output_from_oldest_buffer()) {
  }
}

void LogBuffer::set_continuous_output(bool on) {
  Globals& globals = g();
  globals.continuousOutput.exchange(on);
  if (on) {
    globals.discarded.store(0);
  }
  globals.condition.notify_one();
}

bool LogBuffer::shutting_down() { return g().shutDown.load(); }

void LogBuffer::shutdown() {
  Globals& globals = g();
  if (globals.shutDown.exchange(true)) {
    xTrace2a("xlog", XLOG_LEVEL_INFO, __PRETTY_FUNCTION__, "already shut down");
    return;
  }
  xTrace2a("xlog", XLOG_LEVEL_INFO, __PRETTY_FUNCTION__, "_shutdown set to true");
  {
    std::lock_guard lock(globals.mutex);
  }
  xTrace2a("xlog", XLOG_LEVEL_INFO, __PRETTY_FUNCTION__, "notifying logging thread of shutdown");
  globals.condition.notify_all();
  std::thread logThread;
  {
    std::lock_guard lock(logThreadHandleMutex());
    logThread = std::move(globals.logThread);
  }
  if (logThread.joinable()) {
    xTrace2a("xlog", XLOG_LEVEL_INFO, __PRETTY_FUNCTION__, "joining log thread");
    if (logThread.get_id() == std::this_thread::get_id()) {
      logThread.detach();
    } else {
      logThread.join();
    }
  }
  xTrace2a("xlog", XLOG_LEVEL_INFO, __PRETTY_FUNCTION__, "logging is now direct to file");
}

void LogBuffer::dump() {
  Globals& globals = g();
  std::unique_lock lock(globals.mutex);
  StoreLockMark mark;
  size_t position = 0;
  for (const std::shared_ptr<LogBuffer>& ring : globals.retired) {
    ring->dump_messages(position == 1);
    ++position;
  }
  if (std::shared_ptr<LogBuffer> current = globals.loadCurrent()) {
    current->dump_messages(false);
  }
}

}  // namespace XLOG_NAMESPACE
