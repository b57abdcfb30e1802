/*
 * Runs a private loop on its own thread, and moves each register, acknowledge and deregister onto
 * it through call(), so the proxy, callback and inhibitor need no lock. Each PrepareForSleep gets
 * the next message number; the number of a sleep is kept as pending until acknowledge() sees it
 * again and closes the inhibitor's descriptor, and a wake takes a new inhibitor if none is held.
 * registered() and holdsInhibitor() read atomics instead, without waiting for the loop.
 */
#include "Platform/power/LogindSystemPower.h"

#include <sdbus-c++/sdbus-c++.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "Platform/ipc/BusDriver.h"
#include "Platform/log/LastingFailure.h"
#include "Platform/log/PlatformLog.h"
#include "Platform/runloop/AsioRunLoop.h"

namespace power {
namespace {

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

void logLine(const std::string& text) { platform_log::write(platform_log::Level::Warning, "power", "%s", text.c_str()); }

// That sleep cannot be followed, for the whole process: each part of the agent that
// follows sleep tries, and tries again, and it is said once while it lasts.
platform_log::LastingFailure& sleepUnfollowed() {
  static platform_log::LastingFailure failure(platform_log::Level::Warning, "power");
  return failure;
}

void logFailureOnce(const std::string& text) { sleepUnfollowed().failed(text); }

}  // namespace

class LogindSystemPower::Connection {
 public:
  explicit Connection(std::string address) : address_(std::move(address)) {
    thread_ = std::thread([this] { loop_.run(); });
  }

  ~Connection() {
    call([this] { stopOnLoop(); });
    loop_.stop();
    thread_.join();
  }

  // Runs `f` on the connection's thread and returns its result.
  template <class F>
  auto call(F f) -> decltype(f()) {
    // Queuing from the loop's own thread would make get() wait for a task that cannot start until
    // this one returns.
    if (loop_.isCurrent()) return f();  // from a message callback: already on the thread
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto result = task.get_future();
    loop_.perform([&task] { task(); });
    return result.get();
  }

  bool start(Callback callback) {
    try {
      if (!connection_) {
        connection_ = address_.empty() ? sdbus::createSystemBusConnection()
                                       : sdbus::createSessionBusConnectionWithAddress(address_);
        driver_ = std::make_unique<ipc::BusDriver>(*connection_, loop_, [](const std::string& why) {
          logLine("system bus connection failed: " + why);
        });
      }
      callback_ = std::move(callback);
      proxy_ = sdbus::createProxy(*connection_, kService, kPath);
      proxy_->uponSignal("PrepareForSleep").onInterface(kManager).call([this](bool start) { onPrepareForSleep(start); });
      proxy_->finishRegistration();
      // Subscribed before the inhibitor is taken, so a sleep it delays has a listener. Without an
      // inhibitor the system would not wait for the acknowledgement, so that counts as a failed
      // start.
      bool ok = takeInhibitor();
      driver_->refresh();
      if (ok) sleepUnfollowed().recovered();
      if (!ok) stopOnLoop();
      return ok;
    } catch (const sdbus::Error& e) {
      logFailureOnce(std::string("cannot reach logind: ") + e.what());
      stopOnLoop();
      return false;
    }
  }

  void acknowledge(uint64_t argument) {
    // Zero means no sleep is pending. Numbers run on through sleeps and wakes: sleep 1, wake 2,
    // sleep 3; a late acknowledge(1) while 3 is pending matches nothing and leaves the inhibitor
    // held.
    if (argument != 0 && argument == pendingSleep_) {
      pendingSleep_ = 0;
      inhibitor_ = sdbus::UnixFd();  // closing it lets the system sleep
      inhibiting_ = false;
    }
  }

  // Closing the inhibitor here also frees a sleep still waiting for its acknowledgement. messages_
  // is kept, so a later registration does not reuse numbers.
  void stopOnLoop() {
    proxy_.reset();
    callback_ = nullptr;
    inhibitor_ = sdbus::UnixFd();
    inhibiting_ = false;
    pendingSleep_ = 0;
  }

  bool registered() const { return registered_.load(); }
  std::atomic<bool> registered_{false};
  std::atomic<bool> inhibiting_{false};

 private:
  bool takeInhibitor() {
    try {
      sdbus::UnixFd fd;
      proxy_->callMethod("Inhibit")
          .onInterface(kManager)
          .withArguments("sleep", "Corvane", "Tell devices before sleep", "delay")
          .storeResultsTo(fd);
      inhibitor_ = std::move(fd);
      inhibiting_ = inhibitor_.isValid();
      return inhibiting_;
    } catch (const sdbus::Error& e) {
      logFailureOnce(std::string("no sleep inhibitor: ") + e.what());
      return false;
    }
  }

  void onPrepareForSleep(bool start) {
    if (!callback_) return;
    if (start) {
      // Set before the callback, which may acknowledge from within: call() then runs acknowledge()
      // at once on this thread, and it must find the number pending.
      pendingSleep_ = ++messages_;
      callback_(Message::WillSleep, pendingSleep_);
    } else {
      // After a sleep that was not acknowledged the old inhibitor is still held and is kept. If
      // taking a new one fails, the wake is told all the same.
      if (!inhibiting_) takeInhibitor();
      callback_(Message::HasPoweredOn, ++messages_);
    }
  }

  std::string address_;
  runloop::AsioRunLoop loop_{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread thread_;
  // Members are destroyed in reverse order, so the driver goes before the connection it refers to.
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<ipc::BusDriver> driver_;
  std::unique_ptr<sdbus::IProxy> proxy_;
  Callback callback_;
  sdbus::UnixFd inhibitor_;
  uint64_t messages_ = 0;
  uint64_t pendingSleep_ = 0;
};

LogindSystemPower::LogindSystemPower(std::string address)
    : connection_(std::make_unique<Connection>(std::move(address))) {}

LogindSystemPower::~LogindSystemPower() = default;

bool LogindSystemPower::registerForSystemPower(Callback callback) {
  bool ok = connection_->call([&] { return connection_->start(std::move(callback)); });
  connection_->registered_ = ok;
  return ok;
}

void LogindSystemPower::allowPowerChange(uint64_t argument) {
  connection_->call([&] { connection_->acknowledge(argument); });
}

void LogindSystemPower::deregisterForSystemPower() {
  connection_->call([&] { connection_->stopOnLoop(); });
  connection_->registered_ = false;
}

bool LogindSystemPower::registered() const { return connection_->registered(); }

bool LogindSystemPower::holdsInhibitor() const { return connection_->inhibiting_.load(); }

}  // namespace power
