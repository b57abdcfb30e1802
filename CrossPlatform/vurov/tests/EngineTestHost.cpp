/*
 * Stands between a request engine and a simulated device: write_report pads the engine's bytes to
 * a full report, asks the model for an answer and hands it to the delivery queue, whose job passes
 * it to the engine's onReadHandler. The engine's waits are replaced, so that a request known to
 * get no answer need not use up its time-out. Test, writing and delivery threads share the
 * settings and records under mutex_, while the engine pointer and a few flags are atomic. Held
 * writes must be released before the queues stop, and the engine detached and deliveries settled
 * before it is destroyed.
 */
#include "CrossPlatform/vurov/tests/EngineTestHost.h"

#include <future>
#include <thread>

#include "CrossPlatform/vurov/Source/SerialLane.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/tests/AnswerWaitByTheDevice.h"

namespace vurov::testing {

// cache_ is built from fwinfo_, which the class declares earlier so that it is constructed first.
EngineTestHost::EngineTestHost(std::shared_ptr<sim::VextorDevice> model)
    : model_(std::move(model)),
      jobs_("engine test jobs", job_queue_type::nonblocking, 1),
      delivery_("engine test delivery", job_queue_type::nonblocking, 1),
      cache_(std::make_shared<FeatureCache>(0xC33A, "sim:engine", false, fwinfo_, FeatureCache::StartWriteTimer{})) {}

EngineTestHost::~EngineTestHost() {
  // A write still held would otherwise keep waiting in write_report with nobody left to release
  // it.
  holdWrites(false);
  delivery_.stop();
  jobs_.stop();
}

std::unique_ptr<DeviceRequestEngine> EngineTestHost::makeEngine(uint32_t swid, executor lane) {
  // A lane of its own over the host's job queue, as a device's engine has in the library.
  if (!lane) lane = make_serial_lane(jobs_, "engine test lane");
  {
    std::lock_guard lock(mutex_);
    // Kept because write_report queues the completion of a late write on the engine's own
    // executor.
    lane_ = lane;
  }
  auto engine = std::make_unique<DeviceRequestEngine>(*this, std::move(lane), swid, 100);
  engine->set_feature_protocol(FeatureProtocol::Vxr20);
  // No pause between retries, and random numbers at the low end of their range, make runs quick
  // and repeatable.
  engine->set_retry_delay([](int) { return 0u; });
  engine->set_random([](uint32_t lo, uint32_t) { return lo; });
  engine->set_response_cache(cache_);
  engine->set_answer_wait([this, byTheDevice = answerWaitByTheDevice([this] {
                                   return lastWriteUnanswered_ && !holdTimeOuts_;
                                 })](std::unique_lock<std::mutex>& lock, std::condition_variable& answer,
                                     std::chrono::milliseconds timeout, const std::function<bool()>& answered) {
    bool echo = false;
    {
      // echo_ is copied and the host's mutex released before waiting; holding it through the wait
      // would block write_report and the delivery job that brings the answer.
      std::lock_guard hostLock(mutex_);
      echo = echo_;
    }
    if (echo) return answer.wait_for(lock, timeout, answered);
    return byTheDevice(lock, answer, timeout, answered);
  });
  attach(engine.get());
  return engine;
}

void EngineTestHost::attach(DeviceRequestEngine* engine) { engine_ = engine; }

// The filter runs while mutex_ is held, so it must not call host methods that lock it.
void EngineTestHost::setAnswerFilter(std::function<bool(const std::vector<Byte>&)> filter) {
  std::lock_guard lock(mutex_);
  filter_ = std::move(filter);
}

void EngineTestHost::setWriteOutcome(WriteEnd end, std::optional<ErrorCode> failure) {
  std::lock_guard lock(mutex_);
  writeEnd_ = end;
  writeFailure_ = failure;
}

void EngineTestHost::setReceiverEcho(bool on) {
  std::lock_guard lock(mutex_);
  echo_ = on;
  // Drops an answer left from an earlier echo phase, which would otherwise answer the first write
  // of the next one.
  buffered_.reset();
}

void EngineTestHost::setConfig(ConfigItem item, bool on) {
  std::lock_guard lock(mutex_);
  config_[item] = on;
}

bool EngineTestHost::config_get(ConfigItem item) {
  std::lock_guard lock(mutex_);
  auto found = config_.find(item);
  return found != config_.end() && found->second;
}

void EngineTestHost::deliver(std::vector<Byte> report) {
  // The due time is fixed at hand-over, not when the job starts. Two reports queued together with
  // a latency of 100 microseconds are both due after 100, not after 100 and 200.
  const auto due = std::chrono::steady_clock::now() + latency_.load();
  delivery_.run_job(job(
      [this, report, due] {
        std::this_thread::sleep_until(due);
        if (auto* engine = engine_.load()) {
          {
            std::lock_guard lock(mutex_);
            if (timeline_.size() < kRecordLimit) timeline_ += 'R';
          }
          // Called without mutex_: the answer wait takes mutex_ while holding the engine's lock,
          // so taking the two in the opposite order here could deadlock.
          const auto type = engine->onReadHandler(report);
          std::lock_guard lock(mutex_);
          if (classified_.size() < kRecordLimit) classified_.push_back(type);
        }
      },
      job::invoker::create(), "deliver report"));
}

void EngineTestHost::inject(std::vector<Byte> report) { deliver(std::move(report)); }

// Queues a marker behind the reports already handed over and waits for it, including their
// latency. Calling it from the delivery thread would wait for itself.
void EngineTestHost::settle() {
  std::promise<void> done;
  delivery_.run_job(job([&done] { done.set_value(); }, job::invoker::create(), "settle"));
  done.get_future().wait();
}

void EngineTestHost::holdWrites(bool hold) {
  {
    std::lock_guard lock(mutex_);
    holdWrites_ = hold;
  }
  holdChanged_.notify_all();
}

void EngineTestHost::waitForHeldWrite() {
  std::unique_lock lock(mutex_);
  holdChanged_.wait(lock, [this] { return writeWaiting_; });
}

future<void> EngineTestHost::write_report(const std::vector<Byte>& bytes, bool) {
  {
    std::unique_lock lock(mutex_);
    writeWaiting_ = holdWrites_;
    // One condition variable serves both directions: this wakes waitForHeldWrite, and
    // holdWrites(false) wakes the wait below.
    holdChanged_.notify_all();
    holdChanged_.wait(lock, [this] { return !holdWrites_; });
    writeWaiting_ = false;
  }
  // What the hardware write does: the report id by size, padding to the report's length.
  std::vector<Byte> report = bytes;
  // Up to 7 bytes become a 7-byte report with id 0x10, longer ones a 20-byte report with id 0x11;
  // 8 bytes gain 12 zeros. The record below keeps the bytes as the engine passed them.
  report.resize(report.size() <= 7 ? 7 : 20, 0);
  report[0] = report.size() == 7 ? 0x10 : 0x11;
  std::optional<std::vector<Byte>> answer;
  WriteEnd end = WriteEnd::AtOnce;
  std::optional<ErrorCode> failure;
  executor lane;
  {
    std::lock_guard lock(mutex_);
    if (writes_.size() < kRecordLimit) writes_.push_back(bytes);
    if (timeline_.size() < kRecordLimit) timeline_ += 'W';
    end = writeEnd_;
    failure = writeFailure_;
    lane = lane_;
    if (!failure && (!filter_ || filter_(bytes))) answer = model_->handle(report);
    // The first write gets no answer and leaves its own in the buffer; the second receives the
    // first one's, and so on.
    if (echo_) std::swap(answer, buffered_);
    // Set before the write's future is returned, as the engine's answer wait reads it to decide
    // whether an answer can still come.
    lastWriteUnanswered_ = !answer;
  }
  const std::exception_ptr error = failure ? VurovExceptionFactory::create(ErrorStatus(*failure)) : nullptr;
  if (end == WriteEnd::AtOnce) {
    if (answer) deliver(*answer);
    return error ? make_exceptional_future<void>(error) : make_ready_future();
  }
  auto written = std::make_shared<promise<void>>();
  auto result = written->get_future();
  lane.run_job(job(
      [written, error] {
        if (error) {
          written->set_exception(error);
        } else {
          written->set_value();
        }
      },
      job::invoker::create(), "finish write"));
  // Delivery runs on another queue than the completion above, so the answer may be classified
  // before or after the write finishes.
  if (answer) deliver(*answer);
  return result;
}

void EngineTestHost::sentry_event(int, int, const std::string& text, bool) {
  std::lock_guard lock(mutex_);
  sentry_.push_back(text);
}

// Records the requested time; no timer runs here.
void EngineTestHost::start_quarantine_timer(uint32_t milliseconds) {
  std::lock_guard lock(mutex_);
  timers_.push_back(milliseconds);
}

// Returns a copy taken under the lock, so a test can read it while the engine goes on writing.
std::vector<std::vector<Byte>> EngineTestHost::writes() {
  std::lock_guard lock(mutex_);
  return writes_;
}

std::vector<uint32_t> EngineTestHost::quarantineTimers() {
  std::lock_guard lock(mutex_);
  return timers_;
}

std::vector<std::string> EngineTestHost::sentryTexts() {
  std::lock_guard lock(mutex_);
  return sentry_;
}

std::vector<IIDevice::ReportType> EngineTestHost::classifications() {
  std::lock_guard lock(mutex_);
  return classified_;
}

}  // namespace vurov::testing

namespace vurov::testing {

std::string EngineTestHost::timeline() {
  std::lock_guard lock(mutex_);
  return timeline_;
}

}  // namespace vurov::testing
