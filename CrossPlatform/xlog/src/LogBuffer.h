#pragma once
// The memory store behind file and memory output: a ring of message records and a ring of
// text bytes that any thread appends to without a lock, drained by one log thread per
// module build, to the log file in order (file mode) or kept as a bounded history for
// DumpLog (memory mode).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "CrossPlatform/xlog/src/xlog.h"

namespace XLOG_NAMESPACE {

class LogBuffer {
 public:
  // One message record. Its text lives in the text ring.
  struct Entry {
    uint32_t gap = 0;  // bytes skipped at the end of the text ring; the text then starts at 0
    int64_t time1 = 0;
    int64_t time2 = 0;
    uint32_t thread = 0;
    uint32_t level = 0;
    uint32_t length = 0;           // bytes of packed text, its three zero bytes included
    std::atomic<uint8_t> ready{1};  // 1 while free or being written, 0 when complete
  };

  static constexpr uint32_t kStartRecords = 12500;
  static constexpr uint32_t kStartBytes = 1250000;

  // The process-wide state of the store.
  struct Globals {
    Globals();
    ~Globals();
    Globals(const Globals&) = delete;
    Globals& operator=(const Globals&) = delete;

    std::atomic<uint64_t> pending{0};  // stored and not yet written or discarded
    std::thread logThread;
    std::atomic<bool> logThreadWaiting{false};  // the log thread is in a wait
    std::mutex mutex;  // held by the log thread except while it waits
    std::condition_variable condition;
    std::atomic<uint32_t> overruns{0};  // refused since the last report

    std::shared_ptr<LogBuffer> loadCurrent();
    bool compareAndSwapCurrent(std::shared_ptr<LogBuffer>& expected, std::shared_ptr<LogBuffer> desired);

    std::list<std::shared_ptr<LogBuffer>> retired;  // oldest first; changed under `mutex`
    std::atomic<bool> shutDown{false};
    std::atomic<bool> continuousOutput{true};
    std::atomic<uint64_t> discarded{0};
    // The log thread's start delay and the idle time after which it flushes the file; set
    // before the first message is stored.
    std::chrono::steady_clock::duration startDelay = std::chrono::milliseconds(100);
    std::chrono::steady_clock::duration idleFlushDelay = std::chrono::seconds(10);  // dropped with discarded rings since continuous output was switched on

   private:
    std::mutex currentMutex_;  // guards `current_` for the moment of a load or swap
    std::shared_ptr<LogBuffer> current_;
  };

  LogBuffer(uint64_t records, uint64_t bytes);
  ~LogBuffer();
  LogBuffer(const LogBuffer&) = delete;
  LogBuffer& operator=(const LogBuffer&) = delete;

  static Globals& g();

  // Stores one message; false when refused. After shutdown it is written straight to the file.
  static bool insert(int64_t time1, int64_t time2, unsigned thread, unsigned level, const char* tag,
                     const char* function, const char* message, unsigned length);
  bool insert_nonstatic(int64_t time1, int64_t time2, unsigned thread, unsigned level, const char* tag,
                        const char* function, const char* message, unsigned length);
  // Write, or drop, this ring's oldest record. False when the ring is empty; true without
  // consuming anything when the oldest record is still being written.
  bool output();
  bool discard();
  // Writes the complete records without consuming them.
  void dump_messages(bool markDiscarded);

  static bool output_from_oldest_buffer();
  static std::shared_ptr<LogBuffer> enlarge_buffer_if_necessary(bool grow);
  static void report_overruns();
  static void logthreadproc();

  static void set_continuous_output(bool on);
  static void shutdown();
  static bool shutting_down();
  static void dump();

  uint32_t records() const { return n_; }
  uint32_t bytes() const { return s_; }
  uint32_t recordsUsed() const;
  uint32_t textUsed() const;
  // The ring is close enough to full (records or text) that the log thread replaces it.
  bool needsReplacing() const;

 private:
  static constexpr uint64_t kIndexMask = 0xffffffffu;
  static uint32_t indexOf(uint64_t position) { return static_cast<uint32_t>(position & kIndexMask); }
  static uint32_t offsetOf(uint64_t position) { return static_cast<uint32_t>(position >> 32); }
  static uint64_t pack(uint32_t index, uint32_t offset) { return (uint64_t{offset} << 32) | index; }
  enum class Consumed { Empty, Busy, Record };
  Consumed consumeOldest(bool write);
  // Writes out every ring on the calling thread after shutdown, one thread at a time.
  static void writeOutAfterShutdown();

  uint32_t n_;
  uint32_t nThreshold_;
  uint32_t s_;
  uint32_t sThreshold_;
  std::unique_ptr<Entry[]> entries_;
  std::unique_ptr<char[]> text_;
  std::atomic<uint64_t> read_{0};
  std::atomic<uint64_t> write_{0};
};

}  // namespace XLOG_NAMESPACE
