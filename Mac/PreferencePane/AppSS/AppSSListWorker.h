#pragma once
// The thread the popup's list computations run on, one after another. Its jobs only read
// copies of what they need and hand their results to the main thread through the inbox.
// Going away, it finishes the job it runs and drops those not started.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace prefpane {

class AppSSListWorker {
 public:
  AppSSListWorker();
  ~AppSSListWorker();
  AppSSListWorker(const AppSSListWorker&) = delete;
  AppSSListWorker& operator=(const AppSSListWorker&) = delete;

  void start(std::function<void()> job);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace prefpane
