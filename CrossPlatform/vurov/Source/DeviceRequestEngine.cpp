#include "CrossPlatform/vurov/Source/DeviceRequestEngine.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <random>

#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/FeatureCache.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/NamedMutex.h"
#include "CrossPlatform/vurov/Source/ResponseMatching.h"
#include "CrossPlatform/vurov/Source/SelfEndingThreads.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/TraceFormatting.h"
#include "CrossPlatform/vurov/Source/VextorReport.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

constexpr const char* kTag = "Device";
// Quarantine periods from here on last until the device reconnects.
constexpr uint32_t kQuarantineUntilReconnect = 4294967;
constexpr uint32_t kFirstCommandTimeout = 3000;
constexpr uint32_t kRaisedCommandTimeout = 6000;
// The exponential part of a retry delay stops growing here (10 << 9 = 5120 ms).
constexpr int kLargestDelayShift = 9;

std::string hex(const std::vector<Byte>& bytes) { return hex_bytes_lowercase(bytes.data(), bytes.size()); }

void set_last_error(ErrorCode code) {
  errcode = code;
  errcode_str = nullptr;
  errcode_sys = 0;
}

uint32_t seeded_random(uint32_t lo, uint32_t hi) {
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<uint32_t>(lo, hi)(generator);
}

bool one_of(ErrorCode code, std::initializer_list<ErrorCode> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

DeviceRequestEngine::DeviceRequestEngine(IDeviceEngineHost& host, executor job_queue, uint32_t swid,
                                         uint32_t retry_delay_percent)
    : m_host(host),
      m_job_queue(std::move(job_queue)),
      m_random(seeded_random),
      m_clock([] { return std::chrono::steady_clock::now(); }),
      m_answer_wait([](std::unique_lock<std::mutex>& lock, std::condition_variable& answer,
                       std::chrono::milliseconds timeout,
                       const std::function<bool()>& answered) { return answer.wait_for(lock, timeout, answered); }),
      m_swid(swid) {
  m_retry_delay = [this, percent = std::clamp<uint32_t>(retry_delay_percent, 1, 100)](int attempt) {
    const uint32_t standard = (10u << std::clamp(attempt, 0, kLargestDelayShift)) + m_random(0, 499);
    return standard * percent / 100;
  };
}

DeviceRequestEngine::~DeviceRequestEngine() {
  onFastDisconnect();
  if (m_write_thread.joinable()) {
    {
      std::lock_guard lock(m_write_mutex);
      m_stop_waits = true;
    }
    m_write_cv.notify_all();
    m_retry_delay_cv.notify_all();
    {
      std::lock_guard lock(m_queue_mutex);
      m_stop_write_thread = true;
    }
    m_queue_cv.notify_all();
    if (std::this_thread::get_id() == m_write_thread.get_id()) {
      m_write_thread.detach();
    } else {
      m_write_thread.join();
    }
  }
  std::list<Queued> queued;
  std::list<std::shared_ptr<DeviceRequest>> cancelled;
  {
    std::lock_guard lock(m_queue_mutex);
    queued.swap(m_queue);
    cancelled.swap(m_cancelled_requests);
  }
  for (auto& entry : queued) fail_request(entry.request, ErrorCode::DeviceRemoved);
  for (auto& request : cancelled) fail_request(request, ErrorCode::RequestCancelled);
}

void DeviceRequestEngine::fail_request(const std::shared_ptr<DeviceRequest>& request, ErrorCode code) {
  request->set_error(code);
  request->complete();
  request->start_continuation(request);
}

bool DeviceRequestEngine::feature_based() const {
  const auto protocol = feature_protocol();
  return protocol == FeatureProtocol::Vxr20 || protocol == FeatureProtocol::Pellpp;
}

void DeviceRequestEngine::set_retries(uint32_t retries, uint32_t unresponsive_retries, uint32_t quarantine_period) {
  VUROV_TRACE(kTag, 2, "-api- pid=0x%x retries=%d, unresponsive_retries=%d, quarantine_period=%d", m_host.pid(),
              retries, unresponsive_retries, quarantine_period);
  m_retries = retries;
  m_unresponsive_retries = unresponsive_retries;
  m_quarantine_period = quarantine_period;
}

uint32_t DeviceRequestEngine::swid_with_update() {
  if (m_swid_update_needed) {
    m_swid = m_swid_conflicts.least_recent();
    m_swid_update_needed = false;
  }
  return m_swid;
}

// ---- queue ----------------------------------------------------------------------------------

future<std::vector<Byte>> DeviceRequestEngine::send(const std::vector<Byte>& command, Cached cached,
                                                    const std::vector<uint32_t>& echo_positions, MergeFunction merge,
                                                    int priority, RequestOptions options) {
  VUROV_TRACE(kTag, 2, "-api- pid=0x%x, data %s", m_host.pid(), hex(command).c_str());
  if (cached == Cached::No && m_fast_disconnected) {
    VUROV_TRACE(kTag, 2,
                "Device::send not queueing request due to m_fast_disconnected and Cached::No, failing immediately "
                "with NotConnected");
    return make_exceptional_future<std::vector<Byte>>(VurovExceptionNotConnected());
  }
  auto request = std::make_shared<DeviceRequest>(command, cached, echo_positions, feature_protocol(), options);
  auto answer = request->get_future();
  if (merge) this->merge(request, merge);
  VUROV_TRACE(kTag, 4, "DeviceRequest %p enqueueing", static_cast<void*>(request.get()));
  {
    std::lock_guard lock(m_queue_mutex);
    auto at = m_queue.end();
    while (at != m_queue.begin() && std::prev(at)->priority < priority) --at;
    m_queue.insert(at, Queued{request, priority});
    if (!m_write_thread.joinable()) {
      VUROV_TRACE(kTag, 2, "Device::send starting write thread");
      const bool has_owner = m_owner.owner_before(std::weak_ptr<void>{}) || std::weak_ptr<void>{}.owner_before(m_owner);
      m_write_thread =
          self_ending_threads::start([this, owner = m_owner, has_owner] { write_thread_proc(owner, has_owner); });
    }
  }
  m_queue_cv.notify_all();
  return answer;
}

void DeviceRequestEngine::merge(const std::shared_ptr<DeviceRequest>& added, const MergeFunction& merge) {
  std::lock_guard lock(m_queue_mutex);
  std::list<Queued>::iterator kept = m_queue.end();
  for (auto at = m_queue.end(); at != m_queue.begin();) {
    --at;
    const auto& queued = at->request;
    if (queued->cancelled()) continue;
    if (!added->matches_response(queued->command())) continue;
    if (!merge(queued->command_payload(), added->command_payload())) continue;
    if (kept != m_queue.end()) {
      kept->request->cancel();
      m_cancelled_requests.push_back(kept->request);
      m_queue.erase(kept);
    }
    kept = at;
  }
  if (kept != m_queue.end()) kept->request->update(added);
}

bool DeviceRequestEngine::sendSynchronousCommand(const std::vector<Byte>& command, std::vector<Byte>& response,
                                                 Cached cached, const std::vector<uint32_t>& echo_positions) {
  response = get_and_catch(send(command, cached, echo_positions, {}, 0, RequestOptions::None));
  return !response.empty() || errcode == ErrorCode::Success;
}

future<void> DeviceRequestEngine::sendCommandNoReply(const std::vector<Byte>& command) {
  auto written = send(command, Cached::No, {}, {}, 0, RequestOptions::NoReply);
  written.on(immediate());
  return written.then([](future<std::vector<Byte>> answered) { answered.get(); }, "discard empty response");
}

std::shared_ptr<DeviceRequest> DeviceRequestEngine::take_request_locked() {
  std::shared_ptr<DeviceRequest> request;
  if (!m_cancelled_requests.empty()) {
    request = m_cancelled_requests.front();
    m_cancelled_requests.pop_front();
  } else if (!m_queue.empty()) {
    request = m_queue.front().request;
    m_queue.pop_front();
  }
  return request;
}

void DeviceRequestEngine::write_thread_proc(std::weak_ptr<void> owner_ref, bool has_owner) {
  VUROV_TRACE(kTag, 2, "device %p write_thread_proc enter", static_cast<void*>(this));
  for (;;) {
    std::shared_ptr<DeviceRequest> request;
    {
      std::unique_lock lock(m_queue_mutex);
      m_queue_cv.wait(lock, [this] { return m_stop_write_thread || !m_queue.empty() || !m_cancelled_requests.empty(); });
      if (m_stop_write_thread) break;
      request = take_request_locked();
      m_request_under_way = request;
      m_under_way_tried_again = false;
      m_under_way_no_more_tries = false;
    }
    // The owner is held while the request runs. When it is already gone, its teardown is
    // under way on another thread and waits for this one: the request still gets an outcome.
    std::shared_ptr<void> owner;
    if (has_owner) {
      owner = owner_ref.lock();
      if (!owner) {
        fail_request(request, ErrorCode::DeviceRemoved);
        std::lock_guard lock(m_queue_mutex);
        m_request_under_way.reset();
        continue;
      }
    }
    try {
      wt_process_request_with_retry(request);
    } catch (const std::exception& error) {
      VUROV_TRACE(kTag, 0, "write thread exception %s", error.what());
      if (!request->completed()) fail_request(request, ErrorCode::Failure);
    } catch (...) {
      VUROV_TRACE(kTag, 0, "write thread exception");
      if (!request->completed()) fail_request(request, ErrorCode::Failure);
    }
    request.reset();
    bool stop = false;
    {
      std::lock_guard lock(m_queue_mutex);
      m_request_under_way.reset();
      stop = m_stop_write_thread;
    }
    if (has_owner) {
      owner.reset();
      // The last reference was ours: the engine is gone and this thread was detached.
      if (owner_ref.expired()) return;
    }
    if (stop) break;
  }
  VUROV_TRACE(kTag, 2, "device %p write_thread_proc exit", static_cast<void*>(this));
}

void DeviceRequestEngine::wt_complete_request(const std::shared_ptr<DeviceRequest>& request) {
  {
    std::lock_guard lock(m_write_mutex);
    request->complete();
  }
  request->start_continuation(request);
}

// ---- attempts ---------------------------------------------------------------------------------

bool DeviceRequestEngine::is_soft(ErrorCode code, bool command_step) const {
  if (command_step && code == ErrorCode::Vxr10Busy) return true;
  return one_of(code, {ErrorCode::NoResponse, ErrorCode::Vxr20Busy, ErrorCode::Vxr10ResourceError,
                       ErrorCode::SpuriousWriteError, ErrorCode::PellppTimeout, ErrorCode::PellppMalformed,
                       ErrorCode::SwidConflict, ErrorCode::CannotOpenHandleToDevice});
}

void DeviceRequestEngine::cache_response(const std::shared_ptr<DeviceRequest>& request) {
  std::vector<Byte> command = request->command();
  std::vector<Byte> response = request->response();
  if (command.size() < 4 || response.size() < 4) return;
  const uint32_t swid = m_swid;
  if (vextor::swid_of(command[3]) != swid || vextor::swid_of(response[3]) != swid) return;
  if (!m_response_cache) return;
  m_response_cache->store(command, response, swid);
  m_host.cache_changed();
}

void DeviceRequestEngine::close_handles_and_wait() {
  {
    std::lock_guard lock(m_write_mutex);
    m_write_done = false;
  }
  auto done = m_job_queue.run_impl(
      [this] {
        VUROV_TRACE(kTag, 2, "wt_process_request_with_retry on job queue, closing handles");
        m_host.close_handles();
        VUROV_TRACE(kTag, 2, "wt_process_request_with_retry on job queue, closed handles");
        // Notified under the lock: the write thread may go on (and the engine go) as soon
        // as it sees the handles closed, and this job touches the engine no more by then.
        std::lock_guard lock(m_write_mutex);
        m_write_done = true;
        m_write_cv.notify_all();
      },
      "close_handles_on_jobqueue");
  done.ignore();
  std::unique_lock lock(m_write_mutex);
  m_write_cv.wait(lock, [this] { return m_write_done || m_stop_waits; });
}

void DeviceRequestEngine::delay_before_retry(int attempt, const std::shared_ptr<DeviceRequest>& request) {
  const uint32_t delay = m_retry_delay(attempt);
  VUROV_TRACE(kTag, 2, "delaying by %d milliseconds before next communication attempt", delay);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay);
  std::unique_lock lock(m_write_mutex);
  m_retry_delay_cv.wait_until(lock, until, [&] { return m_fast_disconnected || m_stop_waits || request->cancelled(); });
}

bool DeviceRequestEngine::wt_end_if_cancelled(const std::shared_ptr<DeviceRequest>& request) {
  if (!request->cancelled()) return false;
  request->set_error(ErrorCode::RequestCancelled);
  wt_complete_request(request);
  VUROV_TRACE(kTag, 2, "wt_process_request_with_retry exit (request was cancelled)");
  return true;
}

bool DeviceRequestEngine::wt_end_before_another_try(const std::shared_ptr<DeviceRequest>& request) {
  {
    std::lock_guard lock(m_queue_mutex);
    m_under_way_tried_again = true;
    if (!m_under_way_no_more_tries) return false;
  }
  request->cancel();
  return wt_end_if_cancelled(request);
}

void DeviceRequestEngine::cancel_outstanding(UnderWay under_way_try) {
  std::list<Queued> queued;
  std::shared_ptr<DeviceRequest> under_way;
  bool cut_short = false;
  {
    std::lock_guard lock(m_queue_mutex);
    queued.swap(m_queue);
    // Marked here, where the write thread takes its next request: a request sent after this
    // call is never marked.
    under_way = m_request_under_way;
    m_under_way_no_more_tries = under_way != nullptr;
    cut_short = under_way && (m_under_way_tried_again || under_way_try == UnderWay::Ends);
    if (cut_short) under_way->cancel();
  }
  VUROV_TRACE(kTag, 2, "-api- pid=0x%x cancelling %zu queued request(s)%s", m_host.pid(), queued.size(),
              cut_short   ? " and the one under way"
              : under_way ? ", the one under way gets no further try"
                          : "");
  if (cut_short) {
    // Its delay before the next try ends (the flag is read under the wait's mutex)...
    { std::lock_guard lock(m_write_mutex); }
    m_retry_delay_cv.notify_all();
    // ...and so does the wait for its answer, or for that of the ping before it.
    std::lock_guard lock(m_command_mutex);
    if (m_command_in_progress) {
      m_command_in_progress->set_error(ErrorCode::RequestCancelled);
      m_command_in_progress.reset();
    }
    m_command_cv.notify_all();
  }
  for (auto& entry : queued) {
    entry.request->cancel();
    fail_request(entry.request, ErrorCode::RequestCancelled);
  }
}

std::string DeviceRequestEngine::silenceText(int silent, const char* outcome) {
  char text[96];
  std::snprintf(text, sizeof text, "device pid 0x%04X after %d no response, %s", m_host.pid(), silent, outcome);
  std::string result = text;
  const std::string firmware = m_host.fwinfo();
  if (!firmware.empty()) result += " (" + firmware.substr(0, 12) + ")";
  return result;
}

void DeviceRequestEngine::wt_process_request_with_retry(const std::shared_ptr<DeviceRequest>& request) {
  VUROV_TRACE(kTag, 2, "wt_process_request_with_retry enter, dev=%s", m_host.path().c_str());
  request->start();
  if (wt_end_if_cancelled(request)) return;
  VUROV_TRACE(kTag, 2, "wt_process_request_with_retry cmd %s", hex(request->command()).c_str());
  if (request->cached() == Cached::Yes) {
    const auto key = vextor::cache_form(request->command());
    std::optional<std::vector<Byte>> stored;
    if (m_response_cache) stored = m_response_cache->lookup(request->command(), m_swid);
    if (stored) {
      VUROV_TRACE(kTag, 2, "wt_process_request_with_retry using cached response");
      vextor::set_swid(*stored, m_swid);
      request->set_response(*stored);
      wt_complete_request(request);
      VUROV_TRACE(kTag, 2, "wt_process_request_with_retry exit (returning cached data)");
      return;
    }
    VUROV_TRACE(kTag, 2, "requested command not in cache: %s", hex(key).c_str());
  } else {
    VUROV_TRACE(kTag, 2, "requested cache bypass");
  }
  if (m_quarantined) {
    request->set_error(ErrorCode::NoResponse);
    wt_complete_request(request);
    VUROV_TRACE(kTag, 2, "wt_process_request_with_retry exit (device is quarantined, returning NoResponse)");
    return;
  }
  if (m_universal_connect_active) {
    request->set_error(ErrorCode::NotConnected);
    wt_complete_request(request);
    VUROV_TRACE(kTag, 2, "wt_process_request_with_retry exit (universal connect is active, returning NotConnected)");
    return;
  }
  if (has_option(request->options(), RequestOptions::PingFirst)) m_need_ping = true;

  const auto retries = static_cast<int32_t>(m_retries.load());
  int32_t attempt = 0, silent = 0, last_seen = 0;
  auto note_soft_failure = [&](ErrorCode code) {
    m_need_ping = true;
    if (code == ErrorCode::NoResponse && m_no_report_since_attempt) {
      ++silent;
    } else {
      ++attempt;
      m_retry_pending = true;
    }
  };
  auto fail_for_good = [&] {
    m_config_cookie = 0;
    request->capture_error();
    wt_complete_request(request);
  };
  for (bool first = true; attempt <= retries; first = false) {
    if (wt_end_if_cancelled(request)) return;
    if (!first && wt_end_before_another_try(request)) return;
    m_no_report_since_attempt = true;
    if (attempt != last_seen) silent = 0;
    last_seen = attempt;

    if (silent > static_cast<int32_t>(m_unresponsive_retries.load())) {
      VUROV_TRACE(kTag, 2, "device was silent for %d tries", silent);
      const uint32_t period = m_quarantine_period;
      if (period != 0) {
        m_quarantined = true;
        VUROV_TRACE(kTag, 2, "-api- pid=0x%x producing onUnresponsive", m_host.pid());
        m_host.unresponsive();
        if (period < kQuarantineUntilReconnect) {
          VUROV_TRACE(kTag, 2, "quarantining it for %d seconds", period);
          m_host.start_quarantine_timer(period * 1000);
        } else {
          VUROV_TRACE(kTag, 2, "quarantining it until it reconnects");
        }
      }
      m_config_cookie = 0;
      request->set_error(ErrorCode::NoResponse);
      wt_complete_request(request);
      VUROV_TRACE(kTag, 2, "wt_process_request_with_retry exit (device became quarantined, returning NotConnected)");
      return;
    }
    if (silent >= 2) {
      VUROV_TRACE(kTag, 2, "After %d no reponse, closing handles as an attempt to fix the problem", silent);
      m_host.sentry_event(3, 1, silenceText(silent, "closing handles"), false);
      close_handles_and_wait();
    }
    if (m_retry_pending) {
      delay_before_retry(attempt, request);
      m_retry_pending = false;
      if (wt_end_if_cancelled(request)) return;
    }
    if (m_need_ping) {
      VUROV_TRACE(kTag, 2, "needed a ping");
      m_need_ping = false;
      if (!feature_based()) {
        VUROV_TRACE(kTag, 2, "not sending ping because device not feature based");
      } else {
        VUROV_TRACE(kTag, 2, "sending ping");
        const uint32_t swid = swid_with_update();
        const auto value = static_cast<Byte>(m_random(vextor::kPingValueLow, vextor::kPingValueHigh));
        auto built = vextor::build_ping(swid, value, feature_protocol());
        auto ping = std::make_shared<DeviceRequest>(built.bytes, Cached::No, built.echoed_positions, feature_protocol(),
                                                    RequestOptions::None);
        ping->get_future().ignore();
        wt_process_request_once(ping);
        const bool answered = ping->result();
        const ErrorStatus outcome = answered ? ErrorStatus() : ErrorStatus(errcode, errcode_str, errcode_sys);
        ping->complete();
        ping->start_continuation(ping);
        if (wt_end_if_cancelled(request)) return;
        const ErrorCode code = outcome.code();
        const bool ignored_busy = code == ErrorCode::Vxr20Busy && m_host.config_get(ConfigItem::IgnoreVxr20Busy);
        if (answered || ignored_busy) {
          VUROV_TRACE(kTag, 2, answered ? "ping successful" : "Ignoring Vxr20Busy response");
          if (m_need_ping) continue;
        } else if (is_soft(code, false)) {
          VUROV_TRACE(kTag, 2, "on ping soft error errcode=%s, will ping and retry %d more times", error_code_name(code),
                      retries - attempt);
          note_soft_failure(code);
          continue;
        } else {
          VUROV_TRACE(kTag, 2, "Device::wt_process_request_with_retry exit (ping hard error %s)", error_code_name(code));
          outcome.extract();
          fail_for_good();
          return;
        }
      }
    }
    clear_last_error();
    if (!m_host.firmware_check()) {
      const ErrorCode code = errcode;
      if (code == ErrorCode::Vxr20Busy && m_host.config_get(ConfigItem::IgnoreVxr20Busy)) {
        VUROV_TRACE(kTag, 2, "Ignoring Vxr20Busy response");
      } else if (is_soft(code, false)) {
        VUROV_TRACE(kTag, 2, "on fwcheck soft error %s, will ping and retry %d more times", error_code_name(code),
                    retries - attempt);
        note_soft_failure(code);
        continue;
      } else {
        VUROV_TRACE(kTag, 2, "before sending command the fw check failed, err=%s", error_code_name(code));
        fail_for_good();
        return;
      }
    }
    if (request->command().empty()) {
      VUROV_TRACE(kTag, 2, "completing empty request");
      wt_complete_request(request);
      return;
    }
    if (feature_based()) {
      request->set_swid(m_swid);
      VUROV_TRACE(kTag, 2, "setting swid to 0x%x", m_swid.load());
    }
    request->set_as_original_cmd(true);
    wt_process_request_once(request);
    if (wt_end_if_cancelled(request)) return;
    if (request->result()) {
      if (request->cached() == Cached::Yes) cache_response(request);
      if (silent > 1) {
        m_host.sentry_event(3, 1, silenceText(silent, "recovered"), false);
      }
      VUROV_TRACE(kTag, 2, "wt_process_request_with_retry exit (success)");
      wt_complete_request(request);
      return;
    }
    const ErrorCode code = errcode;
    if (code == ErrorCode::Vxr20Busy && m_host.config_get(ConfigItem::IgnoreVxr20Busy)) {
      VUROV_TRACE(kTag, 2, "Ignoring Vxr20Busy response");
      request->clear_error();
      ++attempt;
      m_retry_pending = true;
      continue;
    }
    if (is_soft(code, true) && has_option(request->options(), RequestOptions::NoRetry)) {
      VUROV_TRACE(kTag, 2, "wt_process_request_with_retry exit (soft error %s, asked for one attempt)",
                  error_code_name(code));
      wt_complete_request(request);
      return;
    }
    if (is_soft(code, true)) {
      VUROV_TRACE(kTag, 2, "wt_process_request_with_retry soft error %s, will ping and retry %d more times",
                  error_code_name(code), retries - attempt);
      if (code == ErrorCode::NoResponse) {
        VUROV_TRACE(kTag, 2, "error was NoResponse, so will fwcheck");
        m_host.request_firmware_check();
      }
      note_soft_failure(code);
      request->clear_error();
      continue;
    }
    VUROV_TRACE(kTag, 2, "wt_process_request_with_retry exit (hard error %s)", error_code_name(code));
    m_config_cookie = 0;
    wt_complete_request(request);
    return;
  }
  m_config_cookie = 0;
  request->set_error(ErrorCode::NoResponse);
  wt_complete_request(request);
  VUROV_TRACE(kTag, 2, "wt_process_request_with_retry exit (no response, exhausted retries)");
}

void DeviceRequestEngine::wt_process_request_once(const std::shared_ptr<DeviceRequest>& request) {
  VUROV_TRACE(kTag, 4, "wt_process_request_once enter, waiting for mutex");
  m_host.command_sent(request->command());
  auto fail = [&](ErrorCode code, uint32_t detail) {
    m_host.command_failed(code, detail);
    request->set_error(code);
    set_last_error(code);
  };
  if (m_fast_disconnected) {
    fail(ErrorCode::NotConnected, 0);
    VUROV_TRACE(kTag, 2, "wt_process_request_once exit, NotConnected");
    return;
  }
  // Other programs that talk to the device take the same system-wide lock around their
  // commands; held over the whole attempt, released after m_command_mutex.
  struct NamedHold {
    NamedMutex* held = nullptr;
    ~NamedHold() {
      if (held) held->unlock();
    }
  } named_hold;
  if (m_host.config_get(ConfigItem::SystemCommandMutex)) {
    if (!m_command_named_mutex) m_command_named_mutex = std::make_unique<NamedMutex>(m_host.path(), 0, false);
    if (m_command_named_mutex->lock()) {
      named_hold.held = m_command_named_mutex.get();
    } else {
      VUROV_TRACE(kTag, 1, "wt_process_request_once could not take the system command mutex");
    }
  } else {
    m_command_named_mutex.reset();
  }
  std::unique_lock lock(m_command_mutex);
  VUROV_TRACE(kTag, 4, "wt_process_request_once waiting got mutex");
  if (m_swid_update_needed) {
    lock.unlock();
    fail(ErrorCode::SwidConflict, m_swid);
    VUROV_TRACE(kTag, 2, "wt_process_request_once exit, SwidConflict");
    return;
  }
  // Nothing more is written for a request cancelled by now, nor for the ping or check made
  // for it (written only by this thread, the request under way is read here unlocked).
  if (request->cancelled() || (m_request_under_way && m_request_under_way->cancelled())) {
    lock.unlock();
    fail(ErrorCode::RequestCancelled, 0);
    VUROV_TRACE(kTag, 2, "wt_process_request_once exit, RequestCancelled");
    return;
  }
  if (request->is_original_cmd()) m_host.store_command_time();
  const uint64_t connects_at_write = connects();
  m_command_in_progress = request;
  ++m_commands_since_connect;
  VUROV_TRACE(kTag, 4, "wt_process_request_once m_command_in_progress is now %p", static_cast<void*>(request.get()));
  lock.unlock();
  const bool written = wt_send_command(request->command(), true);
  lock.lock();
  if (!written) {
    VUROV_TRACE(kTag, 2, "wt_send_command failed, err=%s", errstring().c_str());
    m_command_in_progress.reset();
    request->capture_error();
    request_verify_connect(connects_at_write);
    m_previous_command = request;
    VUROV_TRACE(kTag, 2, "wt_process_request_once returning error");
    return;
  }
  if (m_brb_workaround) {
    VUROV_TRACE(kTag, 2, "wt_process_request_once brb workaround sending extra get protocol request to flush response");
    const auto flush = vextor::build_flush(m_swid);
    lock.unlock();
    wt_send_command(flush, false);
    lock.lock();
  }
  if (has_option(request->options(), RequestOptions::NoReply)) {
    VUROV_TRACE(kTag, 2, "wt_process_request_once not waiting for reply, because RequestOptions::NoReply");
    request->set_response({});
    if (m_command_in_progress == request) m_command_in_progress.reset();
    // A device that answers anyway answers with our software id: that answer is ours, not
    // another program's, and must not switch the software id.
    m_previous_command = request;
    clear_last_error();
    return;
  }
  const uint32_t timeout = m_command_timeout;
  const auto started = std::chrono::steady_clock::now();
  const bool answered = m_answer_wait(lock, m_command_cv, std::chrono::milliseconds(timeout),
                                      [&] { return m_command_in_progress != request; });
  m_previous_command = request;
  if (!answered) m_command_in_progress.reset();
  if (m_abandoned) {
    lock.unlock();
    VUROV_TRACE(kTag, 1, "Device::wt_process_request_once() - abandoned!");
    fail(ErrorCode::Abandoned, 0);
    return;
  }
  if (m_removed) {
    lock.unlock();
    VUROV_TRACE(kTag, 1, "Device::wt_process_request_once() - removed while waiting");
    fail(ErrorCode::DeviceRemoved, 0);
    return;
  }
  if (m_fast_disconnected) {
    lock.unlock();
    VUROV_TRACE(kTag, 1, "Device::wt_process_request_once() - fast disconnected");
    fail(ErrorCode::NotConnected, 0);
    return;
  }
  if (!answered) {
    VUROV_TRACE(kTag, 2, "Device::wt_process_request_once timeout");
    VUROV_TRACE("Timeout", 2, "Device::sendSynchronousCommandWithoutRetry timeout, no response after %d ms, timeout was %d ms",
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count()),
                timeout);
    request_verify_connect(connects_at_write);
    lock.unlock();
    VUROV_TRACE(kTag, 2, "Device::wt_process_request_once() - no response!");
    fail(ErrorCode::NoResponse, 0);
    uint32_t expected = kFirstCommandTimeout;
    if (m_command_timeout.compare_exchange_strong(expected, kRaisedCommandTimeout)) {
      VUROV_TRACE(kTag, 2, "OS X: we timed out. Increasing once command timeout to 6s.");
    }
    return;
  }
  VUROV_TRACE("Timeout", 2, "pid %x elapsed command time %d ms", m_host.pid(),
              static_cast<int>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                      .count()));
  VUROV_TRACE(kTag, 4, "wt_process_request_once exit, completed");
  if (!request->result()) return;  // leaves the error response's code in the last error
  clear_last_error();
}

bool DeviceRequestEngine::wt_send_command(const std::vector<Byte>& bytes, bool need_read) {
  VUROV_TRACE(kTag, 4, "enter, data %s", hex(bytes).c_str());
  {
    std::lock_guard lock(m_write_mutex);
    m_write_done = false;
    m_write_error = nullptr;
  }
  // The write runs on the device's executor; an idle lane lets this thread run it itself.
  // Its outcome comes back through m_write_done and m_write_error: a write the host has
  // finished when it returns (the usual case) costs no future and no continuation. An
  // executor that refuses the job fails it through the invoker, which rethrows its error.
  auto inv = job::invoker::create();
  m_job_queue.dispatch_job(job(
      [this, bytes, need_read, inv] {
        const auto finish = [this](future<void> written) {
          std::exception_ptr error;
          try {
            written.get();
          } catch (...) {
            error = std::current_exception();
          }
          write_finished(error);
        };
        try {
          inv->run([&] {
            VUROV_TRACE(kTag, 4, "wt_send_command on_job_queue enter, data %s", hex(bytes).c_str());
            auto written = m_host.write_report(bytes, need_read);
            if (written.get_shared_state()->is_ready()) {
              finish(std::move(written));
              return;
            }
            written.on(immediate());
            written.then(finish, "write_complete").ignore();
          });
        } catch (...) {
          write_finished(std::current_exception());
        }
      },
      inv, "write_on_jobqueue"));
  std::unique_lock lock(m_write_mutex);
  m_write_cv.wait(lock, [this] { return m_write_done || m_stop_waits; });
  bool result = false;
  if (!m_write_done) {
    lock.unlock();
    set_last_error(ErrorCode::DeviceRemoved);
    m_host.command_failed(ErrorCode::DeviceRemoved, 0);
    lock.lock();
  } else {
    std::exception_ptr error = m_write_error;
    lock.unlock();
    if (error) {
      get_and_catch(make_exceptional_future<void>(error));
    } else {
      clear_last_error();
    }
    result = errcode == ErrorCode::Success;
    lock.lock();
  }
  VUROV_TRACE(kTag, 4, "wt_send_command exit");
  return result;
}

void DeviceRequestEngine::write_finished(std::exception_ptr error) {
  // Notified under the lock: once the write thread sees the write done, this thread (the
  // host's, when the write ended later) touches the engine no more, so the engine may be
  // destroyed as soon as the write thread is through.
  std::lock_guard lock(m_write_mutex);
  m_write_error = std::move(error);
  m_write_done = true;
  m_write_cv.notify_all();
}

// ---- incoming reports -------------------------------------------------------------------------

DeviceRequestEngine::ReportType DeviceRequestEngine::onReadHandler(std::vector<Byte> report) {
  {
    std::lock_guard lock(m_last_report_mutex);
    m_last_report_time = m_clock();
  }
  m_no_report_since_attempt = false;
  report = vextor::zero_extended(report, vextor::kIncomingReportSize);
  const Byte device_index = report[vextor::kDeviceIndex];
  const Byte index = report[vextor::kFeatureIndex];
  const unsigned function = vextor::function_of(report[vextor::kFunctionSwid]);
  const unsigned swid = vextor::swid_of(report[vextor::kFunctionSwid]);
  const bool own_index = device_index == vextor::kDeviceIndexOwnLink || device_index == 0x00;
  const std::vector<Byte> payload = vextor::payload_of(report);

  if (vextor::is_vxr10_notification(report)) {
    // On a feature-based device the response to the request in progress comes first.
    bool answers_command = false;
    if (feature_based()) {
      std::lock_guard lock(m_command_mutex);
      answers_command = m_command_in_progress && m_command_in_progress->matches_response(report);
    }
    if (!answers_command) {
      VUROV_TRACE(kTag, 3, "Report is a Vextor 1.0 notification");
      return ReportType::Notification;
    }
  }
  if (own_index && feature_based() && swid == vextor::kNotificationSwid) {
    if (auto feature = m_host.feature_at(index)) {
      VUROV_TRACE(kTag, 3, "Report is a Vextor 2.0 notification");
      if (m_active) feature->processFeatureReport(static_cast<int>(function), payload);
      return ReportType::Notification;
    }
  }
  {
    std::unique_lock lock(m_command_mutex);
    if (m_command_in_progress && m_command_in_progress->matches_response(report)) {
      VUROV_TRACE(kTag, 3, "Report is a Vextor command response");
      m_host.response_arrived();
      m_command_in_progress->set_response(report);
      m_command_in_progress.reset();
      lock.unlock();
      m_command_cv.notify_all();
      return ReportType::CommandResponse;
    }
    VUROV_TRACE(kTag, 3, m_command_in_progress ? "Response with does not match our pending command. Continuing decoding..."
                                               : "No command in progress");
    if (m_host.bus_type() == BusType::Tavrin && m_host.config_get(ConfigItem::TavrinBrb) && !m_brb_workaround &&
        m_commands_since_connect >= 2 && m_previous_command && m_previous_command->matches_response(report)) {
      VUROV_TRACE(kTag, 1, "Response matches previous command on command %u. Activating brb workaround.",
                  m_commands_since_connect);
      m_brb_workaround = true;
      if (m_command_in_progress) {
        m_command_in_progress->set_error(ErrorCode::NoResponse);
        // It was written: its own late answer is ours, not another program's.
        m_previous_command = m_command_in_progress;
        m_command_in_progress.reset();
      }
      lock.unlock();
      m_command_cv.notify_all();
      m_host.sentry_event(3, 3, "buffered response detected", true);
      return ReportType::CommandResponse;
    }
  }
  if (!own_index) return ReportType::OtherDevice;
  if (!feature_based()) {
    VUROV_TRACE(kTag, 3, "Report is an unexpected Vextor 1.0 command response, ignoring");
    return ReportType::OtherSoftware;
  }
  if (index == vextor::kRootIndex && function == vextor::kRootPingFunction && report[6] == 0) {
    VUROV_TRACE(kTag, 3, "Report is a protocol check response from other SW using swid 0x%x, ignoring", swid);
    return ReportType::OtherSoftware;
  }
  VUROV_TRACE(kTag, 3, "Report is a feature response from other SW using swid 0x%x", swid);
  if (swid == m_swid) {
    bool repeats_last = false;
    {
      std::lock_guard lock(m_command_mutex);
      repeats_last = m_previous_command && m_previous_command->matches_response(report);
    }
    if (repeats_last) {
      VUROV_TRACE(kTag, 3,
                  "Report is an unexpected command response with our swid 0x%x, but it matches our last failed command "
                  "so ignoring it",
                  swid);
    } else {
      VUROV_TRACE(kTag, 2, "Report is an unexpected command response with our swid 0x%x, so we will switch our swid, will ping",
                  swid);
      m_swid_update_needed = true;
      m_need_ping = true;
    }
  }
  m_swid_conflicts.note(swid);
  if (auto feature = m_host.feature_at(index)) {
    if (m_active) feature->processUnexpectedResponse(function, swid, payload);
    return ReportType::OtherSoftware;
  }
  if (swid != 0) {
    VUROV_TRACE(kTag, 3, "Report is a response to an unknown feature index %02x from other SW using swid 0x%x, ignoring",
                index, swid);
  } else {
    VUROV_TRACE(kTag, 3, "Report is a notif from an unknown feature at index %02x, ignoring", index);
  }
  return ReportType::OtherSoftware;
}

// ---- connection -----------------------------------------------------------------------------

void DeviceRequestEngine::onFastDisconnect() {
  m_fast_disconnected = true;
  {
    std::lock_guard lock(m_write_mutex);
  }
  m_retry_delay_cv.notify_all();
  {
    // The waiter may look at the flags only after a reconnection has cleared them again:
    // the request it waits for carries the failure itself, never an empty answer.
    std::lock_guard lock(m_command_mutex);
    if (m_command_in_progress) m_command_in_progress->set_error(ErrorCode::NotConnected);
    m_command_in_progress.reset();
  }
  m_command_cv.notify_all();
}

void DeviceRequestEngine::onRemoved() {
  m_removed = true;
  {
    std::lock_guard lock(m_command_mutex);
    if (m_command_in_progress) m_command_in_progress->set_error(ErrorCode::DeviceRemoved);
    m_command_in_progress.reset();
  }
  m_command_cv.notify_all();
}

uint64_t DeviceRequestEngine::connects() {
  std::lock_guard lock(m_connects_mutex);
  return m_connects;
}

void DeviceRequestEngine::request_verify_connect(uint64_t connects_at_write) {
  std::lock_guard lock(m_connects_mutex);
  if (m_connects != connects_at_write) {
    VUROV_TRACE(kTag, 2, "not requesting m_need_verify_connect, the device connected since the write");
    return;
  }
  VUROV_TRACE(kTag, 2, "requesting m_need_verify_connect");
  m_need_verify_connect = true;
}

void DeviceRequestEngine::on_connected() {
  {
    std::lock_guard lock(m_connects_mutex);
    ++m_connects;
    m_need_verify_connect = false;
  }
  m_fast_disconnected = false;
  std::lock_guard lock(m_command_mutex);
  m_commands_since_connect = 0;
}

std::chrono::steady_clock::time_point DeviceRequestEngine::last_report_time() {
  std::lock_guard lock(m_last_report_mutex);
  return m_last_report_time;
}

void DeviceRequestEngine::end_quarantine() { m_quarantined = false; }

}  // namespace vurov
