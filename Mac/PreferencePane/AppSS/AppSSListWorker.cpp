/*
 * Runs queued jobs in order of arrival on one thread, which sleeps while the queue is empty.
 */
#include "Mac/PreferencePane/AppSS/AppSSListWorker.h"

namespace prefpane {

// thread_ is declared last, so the members run() uses already exist.
AppSSListWorker::AppSSListWorker() : thread_([this] { run(); }) {}

AppSSListWorker::~AppSSListWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_one();
  thread_.join();
}

void AppSSListWorker::start(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void AppSSListWorker::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs with the mutex released, so start() never waits for a job.
    job();
  }
}

}  // namespace prefpane
