#pragma once
// Feature classes end to end: a device object over the HID layer and a simulated device
// that has the feature under test, the request bytes each call put on the wire, and a log
// of the events that subscribers received on executors of their own.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/tests/DeviceTestRig.h"
#include "testing/Patience.h"

namespace vurov::testing {

// Events as texts, in the order they arrived; waits for them without sleeping.
class EventLog {
 public:
  void add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    changed_.notify_all();
  }
  // The lines once there are at least n (after 30 s, whatever there is).
  std::vector<std::string> waitFor(size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, corv::testing::patience(), [&] { return lines_.size() >= n; });
    return lines_;
  }
  // The lines once `done` holds for them (after `limit`, whatever there is).
  template <class Predicate>
  std::vector<std::string> waitUntil(Predicate done, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return done(lines_); });
    return lines_;
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// A serial executor of a subscriber's own: its jobs run one after the other, in order.
class SerialExecutor {
 public:
  explicit SerialExecutor(std::string name = "subscriber") : queue_(std::move(name), job_queue_type::nonblocking, 1) {}
  ~SerialExecutor() { queue_.stop(); }
  safe_executor executor() { return safe_executor(queue_.get_executor_impl()); }
  // Waits until every job handed over so far has run.
  void drain() {
    auto ran = std::make_shared<std::promise<void>>();
    auto done = ran->get_future();
    queue_.run_job(job([ran] { ran->set_value(); }, nullptr, "drain"));
    done.wait_for(corv::testing::patience());
  }
  void stop() { queue_.stop(); }

 private:
  job_queue queue_;
};

// A subscriber of event kind E that logs what it receives on an executor of its own. The
// test waits for the events it expects (ending with one it knows comes last) before the
// recorder goes.
template <class E>
class Recorder : public Subscriber<E> {
 public:
  ~Recorder() override { serial.stop(); }
  template <class F>
  void listenTo(const std::shared_ptr<F>& feature) {
    Subscriber<E>::subscribe(std::shared_ptr<Producer<E>>(feature), serial.executor());
  }
  EventLog log;
  SerialExecutor serial;
};

// Runs each job at once and keeps its name.
class NamingExecutor : public IExecutor {
 public:
  void run_job(job j) override {
    {
      std::lock_guard lock(mutex_);
      names_.push_back(j.name());
    }
    j.execute();
  }
  std::vector<std::string> names() {
    std::lock_guard lock(mutex_);
    return names_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> names_;
};

// A feature object of `id` without a device, for its notification hooks alone.
template <class T>
std::shared_ptr<T> detachedFeature(int id) {
  return std::dynamic_pointer_cast<T>(Feature::create_feature(id, 3, std::shared_ptr<IDevice>{}, FeatureProtocol::Vxr20));
}

// The delivering thread's error status after a notification of `size` bytes.
struct NotificationStatusCase {
  std::shared_ptr<Feature> feature;
  int function;
  size_t size;
  ErrorCode status;
};
inline void expectStatusAfterNotifications(const std::vector<NotificationStatusCase>& cases) {
  for (const auto& c : cases) {
    clear_last_error();
    c.feature->processFeatureReport(c.function, std::vector<Byte>(c.size, 1));
    EXPECT_EQ(errcode, c.status) << "feature 0x" << std::hex << c.feature->id() << " function " << c.function
                                 << " size " << std::dec << c.size;
  }
}

std::string hexText(const std::vector<Byte>& bytes);
// "%02X" of each value, joined by blanks.
std::string hexList(const std::vector<unsigned>& values);

class FeatureRig : public DeviceRig {
 protected:
  void TearDown() override {
    served.reset();
    DeviceRig::TearDown();
  }

  // A served device with `features` besides firmware information and the cookie, and the
  // device object over it.
  std::shared_ptr<Device> deviceWith(std::vector<sim::VextorFeature> features, uint8_t replyReportId = 0x11);

  // The feature object of `id` as interface T.
  template <class T>
  std::shared_ptr<T> featureOf(unsigned id) {
    underTest = id;
    return std::dynamic_pointer_cast<T>(served->feature_by_id(id));
  }

  // The requests for the feature under test (the last one featureOf looked up) received
  // from `from` on, each as "<function> <parameters in hex>" with the report id in front
  // when `withReportId`; trailing zero padding is left out.
  std::vector<std::string> requests(size_t from = 0, bool withReportId = false);
  size_t mark() { return traffic(*sim); }
  // Writes the served device's feature cache, ends its device object and opens a second one
  // on the same device, which reads that cache; returns the new object.
  std::shared_ptr<Device> reopen();
  // Ends the served device object and expects `write`, an operation that changes a setting
  // on a feature of that object, to fail without sending anything and to log "set_configured
  // failed" under `tag` at `level`.
  void expectWriteRefusedUnsent(const std::function<bool()>& write, const char* tag, unsigned level);
  // Sends a report of the device's own for the feature with `id`.
  void notify(unsigned id, unsigned function, const std::vector<Byte>& payload, unsigned swid = 0);

  Model* served_model = nullptr;
  sim::SimulatedDevice* sim = nullptr;
  std::shared_ptr<Device> served;
  unsigned underTest = 0;
  int devicesServed = 0;
};

}  // namespace vurov::testing
