#pragma once
// The request engine of one device: callers queue requests (send), one write thread works
// them off one at a time (at most one request on the wire), each request is answered from
// the response cache or sent with attempts, retries, pings, software-id switches, closed
// handles and finally quarantine; incoming reports are classified and the response to the
// request in progress wakes its attempt.
//
// Lock order of one attempt: m_command_mutex (released around each write), then
// m_write_mutex (only for the write's wait). m_queue_mutex and the software-id table are taken
// alone. No lock is held while events are produced.
//
// Retry delays and random numbers go through seams so tests run fast and repeat.

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/DeviceEngineHost.h"
#include "CrossPlatform/vurov/Source/DeviceRequest.h"
#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/IDevice.h"
#include "CrossPlatform/vurov/Source/SwidConflictTable.h"

class NamedMutex;

namespace vurov {

class FeatureCache;

class DeviceRequestEngine {
 public:
  using ReportType = IIDevice::ReportType;
  // Milliseconds to wait before the retry after `attempt`.
  using RetryDelay = std::function<uint32_t(int attempt)>;
  // A number from lo to hi.
  using Random = std::function<uint32_t(uint32_t lo, uint32_t hi)>;
  // The time that stamps each report read.
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Waits on `answer` (under `lock`) until `answered` holds or `timeout` ran out: true when
  // it was answered. The engine's own waits for at most `timeout` of the steady clock; a
  // test's rig, which knows whether its device will answer, ends the wait by that instead.
  using AnswerWait = std::function<bool(std::unique_lock<std::mutex>& lock, std::condition_variable& answer,
                                        std::chrono::milliseconds timeout, const std::function<bool()>& answered)>;

  // The engine waits `retry_delay_percent` of its standard retry delays (1 to 100; a value
  // outside is taken as the nearest end): 100 in use, less in tests of a whole process, so
  // that a device's long series of Busy answers takes a fraction of its time.
  DeviceRequestEngine(IDeviceEngineHost& host, executor job_queue, uint32_t swid, uint32_t retry_delay_percent);
  // Stops the write thread and completes every request still queued (DeviceRemoved) or
  // merged away (RequestCancelled).
  virtual ~DeviceRequestEngine();
  DeviceRequestEngine(const DeviceRequestEngine&) = delete;
  DeviceRequestEngine& operator=(const DeviceRequestEngine&) = delete;

  // The object whose lifetime the write thread holds while it runs a request.
  void set_lifetime_owner(std::weak_ptr<void> owner) { m_owner = std::move(owner); }
  void set_retry_delay(RetryDelay delay) { m_retry_delay = std::move(delay); }
  // Milliseconds the engine waits before the retry after `attempt`.
  uint32_t retry_delay(int attempt) const { return m_retry_delay(attempt); }
  void set_random(Random random) { m_random = std::move(random); }
  void set_clock(Clock clock) { m_clock = std::move(clock); }
  // Set before the first request.
  void set_answer_wait(AnswerWait wait) { m_answer_wait = std::move(wait); }
  std::chrono::steady_clock::time_point now() const { return m_clock(); }
  // When the last report was read (the clock's epoch before any).
  std::chrono::steady_clock::time_point last_report_time();
  // The device's persistent feature cache answers and keeps Cached::Yes requests (set
  // before the first request; without one nothing is cached).
  void set_response_cache(std::shared_ptr<FeatureCache> cache) { m_response_cache = std::move(cache); }

  // ---- requests ----
  future<std::vector<Byte>> send(const std::vector<Byte>& command, Cached cached,
                                 const std::vector<uint32_t>& echo_positions, MergeFunction merge, int priority,
                                 RequestOptions options);
  bool sendSynchronousCommand(const std::vector<Byte>& command, std::vector<Byte>& response, Cached cached,
                              const std::vector<uint32_t>& echo_positions);
  future<void> sendCommandNoReply(const std::vector<Byte>& command);

  // ---- incoming reports ----
  ReportType onReadHandler(std::vector<Byte> report);

  // ---- connection ----
  // The hardware device is gone: waits are cut short and the command in progress ends.
  void onFastDisconnect();
  // The device (re)connected: the per-connection state (fast disconnect, connection to
  // verify, commands since the connection) starts over.
  void on_connected();
  // The quarantine timer fired, or the device disconnected.
  void end_quarantine();
  void clear_brb_workaround() { m_brb_workaround = false; }

  // ---- settings and state ----
  void set_retries(uint32_t retries, uint32_t unresponsive_retries, uint32_t quarantine_period);
  void set_command_timeout(uint32_t milliseconds) { m_command_timeout = milliseconds; }
  uint32_t command_timeout() const { return m_command_timeout; }
  void set_feature_protocol(FeatureProtocol protocol) { m_feature_protocol = static_cast<uint32_t>(protocol); }
  FeatureProtocol feature_protocol() const { return static_cast<FeatureProtocol>(m_feature_protocol.load()); }
  void set_active(bool active) { m_active = active; }
  void set_need_ping() { m_need_ping = true; }
  // The device forgot what it learnt: no ping and no software-id switch pending.
  void clear_need_ping() {
    m_need_ping = false;
    m_swid_update_needed = false;
  }
  void abandon() { m_abandoned = true; }
  // The device is gone: a request waiting for its answer ends at once with DeviceRemoved.
  void onRemoved();
  // The library shuts down: every queued request ends at once with RequestCancelled, and the
  // one under way gets no further try. When the device has already left that one unanswered
  // (it is being tried again), it ends at once too, without waiting for an answer; on its
  // first try it still gets its answer, or ends with RequestCancelled when none comes.
  // Requests sent after it are served as usual.
  // `UnderWay::Ends`: the one under way ends at once on its first try as well, its answer
  // not waited for (a receiver's request whose answer nothing needs once the library ends).
  enum class UnderWay { KeepsItsTry, Ends };
  void cancel_outstanding(UnderWay under_way_try = UnderWay::KeepsItsTry);
  bool abandoned() const { return m_abandoned; }
  bool fast_disconnected() const { return m_fast_disconnected; }
  // Whether the connection must be verified before the next write; asking consumes it.
  bool take_need_verify_connect() { return m_need_verify_connect.exchange(false); }
  bool quarantined() const { return m_quarantined; }
  bool brb_workaround() const { return m_brb_workaround; }
  uint32_t swid() const { return m_swid; }
  uint16_t config_cookie() const { return m_config_cookie; }
  void set_config_cookie(uint16_t cookie) { m_config_cookie = cookie; }
  const SwidConflictTable& swid_conflicts() const { return m_swid_conflicts; }
  void set_universal_connect_active(bool active) { m_universal_connect_active = active; }
  bool universal_connect_active() const { return m_universal_connect_active; }
  bool active() const { return m_active; }

  // The software id to use, chosen anew first when another program used ours.
  uint32_t swid_with_update();

  // Single attempt of a request on the write thread (also for reads that bypass the queue).
  void wt_process_request_once(const std::shared_ptr<DeviceRequest>& request);
  // How many times the link came up so far.
  uint64_t connects();

 private:
  // The sentry text of a silent device: "device pid 0x%04X after %d no response, <outcome>",
  // with " (" and the first 12 characters of the firmware text ")" when there is one.
  std::string silenceText(int silent, const char* outcome);
  void write_thread_proc(std::weak_ptr<void> owner, bool has_owner);
  void wt_process_request_with_retry(const std::shared_ptr<DeviceRequest>& request);
  void wt_complete_request(const std::shared_ptr<DeviceRequest>& request);
  bool wt_send_command(const std::vector<Byte>& bytes, bool need_read);
  // The write on the device's executor ended, with `error` when it failed.
  void write_finished(std::exception_ptr error);
  void request_verify_connect(uint64_t connects_at_write);
  void merge(const std::shared_ptr<DeviceRequest>& added, const MergeFunction& merge);
  void cache_response(const std::shared_ptr<DeviceRequest>& request);
  std::shared_ptr<DeviceRequest> take_request_locked();
  void close_handles_and_wait();
  void delay_before_retry(int attempt, const std::shared_ptr<DeviceRequest>& request);
  // Ends a request that was cancelled while it was under way; false when it was not.
  bool wt_end_if_cancelled(const std::shared_ptr<DeviceRequest>& request);
  // Before another try of the request under way: ends it when the shutdown took its further
  // tries away (cancel_outstanding).
  bool wt_end_before_another_try(const std::shared_ptr<DeviceRequest>& request);
  void fail_request(const std::shared_ptr<DeviceRequest>& request, ErrorCode code);
  bool is_soft(ErrorCode code, bool command_step) const;
  bool feature_based() const;

  IDeviceEngineHost& m_host;
  executor m_job_queue;
  std::weak_ptr<void> m_owner;
  RetryDelay m_retry_delay;
  Random m_random;
  Clock m_clock;
  AnswerWait m_answer_wait;

  // Settings.
  std::atomic<uint32_t> m_retries{9};
  std::atomic<uint32_t> m_unresponsive_retries{2};
  std::atomic<uint32_t> m_quarantine_period{3600};
  std::atomic<uint32_t> m_command_timeout{3000};
  std::atomic<uint32_t> m_feature_protocol{0};

  // Flags.
  std::atomic<bool> m_abandoned{false};
  std::atomic<bool> m_removed{false};
  std::atomic<bool> m_active{true};
  std::atomic<bool> m_quarantined{false};
  std::atomic<bool> m_fast_disconnected{false};
  std::atomic<bool> m_universal_connect_active{false};
  std::atomic<bool> m_swid_update_needed{false};
  std::atomic<bool> m_need_ping{false};
  std::atomic<bool> m_retry_pending{false};
  std::atomic<bool> m_need_verify_connect{false};
  // Connects seen so far; a failed attempt asks for the connection to be verified only
  // when no connect came after its write (that connect is newer than the failure).
  std::mutex m_connects_mutex;
  uint64_t m_connects = 0;
  std::atomic<bool> m_no_report_since_attempt{false};
  std::atomic<bool> m_brb_workaround{false};
  std::atomic<uint16_t> m_config_cookie{0};
  std::atomic<uint32_t> m_swid;

  // Software ids of other programs.
  SwidConflictTable m_swid_conflicts;

  // The command on the wire.
  std::mutex m_command_mutex;
  std::condition_variable m_command_cv;
  std::shared_ptr<DeviceRequest> m_command_in_progress;
  std::shared_ptr<DeviceRequest> m_previous_command;
  uint32_t m_commands_since_connect = 0;

  // Response cache: the device's feature cache.
  std::shared_ptr<FeatureCache> m_response_cache;

  // Time of the last report.
  std::mutex m_last_report_mutex;
  std::chrono::steady_clock::time_point m_last_report_time{};

  // Queue and write thread.
  std::mutex m_queue_mutex;
  std::condition_variable m_queue_cv;
  struct Queued {
    std::shared_ptr<DeviceRequest> request;
    int priority;
  };
  std::list<Queued> m_queue;
  std::list<std::shared_ptr<DeviceRequest>> m_cancelled_requests;
  // The request the write thread works on (with its tries), for cancel_outstanding; whether
  // a try of it went unanswered or failed; whether the shutdown took its further tries away.
  std::shared_ptr<DeviceRequest> m_request_under_way;
  bool m_under_way_tried_again = false;
  bool m_under_way_no_more_tries = false;
  bool m_stop_write_thread = false;
  std::thread m_write_thread;
  std::thread::id m_write_thread_id;

  // The system-wide command lock (configuration item SystemCommandMutex); write thread only.
  std::unique_ptr<NamedMutex> m_command_named_mutex;

  // Waits of the write thread.
  std::mutex m_write_mutex;
  std::condition_variable m_write_cv;
  std::condition_variable m_retry_delay_cv;
  bool m_write_done = false;
  std::exception_ptr m_write_error;  // the finished write's failure
  bool m_stop_waits = false;
};

}  // namespace vurov
