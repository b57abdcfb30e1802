#include "CrossPlatform/vurov/tests/RuntimeTestSupport.h"

namespace vurov::testing {

TraceRecorder::TraceRecorder() {
  previous_ = runtime_log::set_sink([this](const runtime_log::Record& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back(record);
  });
}

TraceRecorder::~TraceRecorder() { runtime_log::set_sink(previous_); }

std::vector<runtime_log::Record> TraceRecorder::records() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return records_;
}

int TraceRecorder::count(unsigned level, const std::string& text) const {
  int n = 0;
  for (const auto& record : records()) {
    if (record.level == level && record.message.find(text) != std::string::npos) ++n;
  }
  return n;
}

int TraceRecorder::count(const std::string& text) const {
  int n = 0;
  for (const auto& record : records()) {
    if (record.message.find(text) != std::string::npos) ++n;
  }
  return n;
}

void ManualExecutorImpl::run_job(job j) {
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.push_back(std::move(j));
}

size_t ManualExecutorImpl::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size();
}

bool ManualExecutorImpl::run_one() {
  job next;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (jobs_.empty()) return false;
    next = std::move(jobs_.front());
    jobs_.pop_front();
  }
  next.execute();
  return true;
}

void ManualExecutorImpl::run_all() {
  while (run_one()) {
  }
}

job contract_job(std::shared_ptr<JobOutcome> outcome, std::string name) {
  auto inv = job::invoker::create();
  return job(
      [inv, outcome] {
        {
          std::lock_guard<std::mutex> lock(outcome->mutex);
          ++outcome->work_calls;
        }
        try {
          inv->run([&] {
            std::lock_guard<std::mutex> lock(outcome->mutex);
            outcome->ran = true;
            outcome->thread = std::this_thread::get_id();
          });
        } catch (const executor_error& error) {
          std::lock_guard<std::mutex> lock(outcome->mutex);
          outcome->refused = error.code();
          outcome->thread = std::this_thread::get_id();
        }
      },
      inv, std::move(name));
}

}  // namespace vurov::testing
