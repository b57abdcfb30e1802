/*
 * Turns logind's signals and property changes into calls of the caller's handlers, crossing two
 * threads on the way. start() and stop() hop onto the connection's queue and wait there; start()
 * subscribes to the manager, resolves the session's path, subscribes to that too and reads the
 * current state as a baseline. A signal then passes through activeChanged() or lockedChanged(),
 * which drop repeats, or goes straight to deliver(), which posts it to the caller's loop. The
 * remembered state and the proxies have no lock, because they are used on the queue's thread.
 */
#include "Platform/power/LogindSessionEvents.h"

#include <sdbus-c++/sdbus-c++.h>

#include <cstdlib>
#include <optional>
#include <map>
#include <mutex>
#include <thread>

#include "Platform/ipc/BusDriver.h"
#include "Platform/log/PlatformLog.h"
#include "Platform/runloop/SerialQueue.h"

namespace power {
namespace {

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kSession = "org.freedesktop.login1.Session";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// To the program's log, whose lines carry its prefix, like every other line it writes.
void logLine(const std::string& text) { platform_log::write(platform_log::Level::Warning, "session", "%s", text.c_str()); }

}  // namespace

// Everything below runs on the connection's own thread; deliveries go to the caller's loop
// through a shared token, so that a stop() makes later deliveries drop.
class LogindSessionEvents::Connection {
 public:
  Connection(std::string address, std::string sessionId)
      : address_(std::move(address)), sessionId_(std::move(sessionId)) {}

  ~Connection() {
    // Torn down on the queue's thread, users before what they use: the proxies and the driver both
    // refer to the connection, so it goes last.
    queue_.sync([this] {
      stopOnLoop();
      driver_.reset();
      connection_.reset();
    });
  }

  // Runs `f` on the connection's thread and returns its result.
  template <class F>
  auto call(F f) -> decltype(f()) {
    // The result is carried out of the queued lambda in an optional, which cannot hold void, so
    // `f` must return a value.
    std::optional<decltype(f())> result;
    queue_.sync([&] { result = f(); });
    return *result;
  }

  bool start(runloop::RunLoop& target, Handlers handlers) {
    try {
      // The connection and its driver outlive a stop() or a failed start(), so a later start()
      // reuses them and renews only the proxies and the delivery.
      if (!connection_) {
        connection_ = address_.empty() ? sdbus::createSystemBusConnection()
                                       : sdbus::createSessionBusConnectionWithAddress(address_);
        driver_ = std::make_unique<ipc::BusDriver>(*connection_, queue_.loop(), [](const std::string& why) {
          logLine("system bus connection failed: " + why);
        });
      }
      delivery_ = std::make_shared<Delivery>(Delivery{&target, std::move(handlers)});
      manager_ = sdbus::createProxy(*connection_, kService, kPath);
      manager_->uponSignal("PrepareForSleep").onInterface(kManager).call([this](bool start) {
        deliver([start](Handlers& h) {
          if (h.prepareForSleep) h.prepareForSleep(start);
        });
      });
      manager_->uponSignal("PrepareForShutdown").onInterface(kManager).call([this](bool start) {
        deliver([start](Handlers& h) {
          if (h.prepareForShutdown) h.prepareForShutdown(start);
        });
      });
      manager_->finishRegistration();

      std::string id = sessionId_;
      if (id.empty()) {
        const char* env = std::getenv("XDG_SESSION_ID");
        id = env && *env ? env : "auto";
      }
      sdbus::ObjectPath sessionPath;
      manager_->callMethod("GetSession").onInterface(kManager).withArguments(id).storeResultsTo(sessionPath);
      session_ = sdbus::createProxy(*connection_, kService, sessionPath);
      session_->uponSignal("PropertiesChanged")
          .onInterface(kProperties)
          .call([this](const std::string& interface, const std::map<std::string, sdbus::Variant>& changed,
                       const std::vector<std::string>& invalidated) {
            if (interface != kSession) return;
            if (auto it = changed.find("Active"); it != changed.end()) activeChanged(it->second.get<bool>());
            if (auto it = changed.find("LockedHint"); it != changed.end()) lockedChanged(it->second.get<bool>());
            for (const auto& name : invalidated) {
              if (name == "Active") activeChanged(readActive());
              if (name == "LockedHint") lockedChanged(readLockedHint());
            }
          });
      session_->uponSignal("Lock").onInterface(kSession).call([this] { lockedChanged(true); });
      session_->uponSignal("Unlock").onInterface(kSession).call([this] { lockedChanged(false); });
      session_->finishRegistration();
      // Read after subscribing, so a change in between still arrives as a signal. The values are a
      // baseline and are not told: for a session locked already, locked_ becomes true, a further
      // Lock is dropped and the first lock event is the Unlock.
      active_ = readActive();
      locked_ = readLockedHint();
      driver_->refresh();
      return true;
    } catch (const sdbus::Error& e) {
      logLine(std::string("cannot follow the session through logind: ") + e.what());
      stopOnLoop();
      return false;
    }
  }

  // Must run on the queue's thread. Dropping the proxies ends the signals; dropping delivery_
  // expires the weak pointers in calls already posted, so those do nothing when the loop reaches
  // them.
  void stopOnLoop() {
    manager_.reset();
    session_.reset();
    delivery_.reset();
  }

 private:
  struct Delivery {
    runloop::RunLoop* loop;
    Handlers handlers;
  };

  // An error here passes to the caller, so in start() an unreadable Active fails the whole start,
  // unlike an unreadable LockedHint.
  bool readActive() {
    sdbus::Variant value = session_->getProperty("Active").onInterface(kSession);
    return value.get<bool>();
  }

  // Older logind has no LockedHint: the session counts as unlocked until a Lock signal.
  bool readLockedHint() {
    try {
      sdbus::Variant value = session_->getProperty("LockedHint").onInterface(kSession);
      return value.get<bool>();
    } catch (const sdbus::Error& e) {
      logLine(std::string("the session's LockedHint cannot be read: ") + e.what());
      return false;
    }
  }

  // Both the signals and the hint end here: Lock sets locked_ and posts true, the hint's true that
  // follows equals it and returns, and Unlock posts false.
  void lockedChanged(bool locked) {
    if (locked == locked_) return;
    locked_ = locked;
    deliver([locked](Handlers& h) {
      if (h.sessionLockedChanged) h.sessionLockedChanged(locked);
    });
  }

  void activeChanged(bool active) {
    if (active == active_) return;
    active_ = active;
    deliver([active](Handlers& h) {
      if (h.sessionActiveChanged) h.sessionActiveChanged(active);
    });
  }

  template <class F>
  void deliver(F f) {
    auto delivery = delivery_;
    if (!delivery) return;
    // The posted call holds the token weakly and locks it just for the handler's run. A handler
    // already running on another thread when stop() is called therefore finishes with its handlers
    // alive.
    std::weak_ptr<Delivery> weak = delivery;
    delivery->loop->perform([weak, f] {
      if (auto d = weak.lock()) f(d->handlers);
    });
  }

  std::string address_;
  std::string sessionId_;
  runloop::SerialQueue queue_{"corv-logind"};
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<ipc::BusDriver> driver_;
  std::unique_ptr<sdbus::IProxy> manager_;
  std::unique_ptr<sdbus::IProxy> session_;
  std::shared_ptr<Delivery> delivery_;
  bool active_ = true;
  bool locked_ = false;
};

LogindSessionEvents::LogindSessionEvents(std::string address, std::string sessionId)
    : connection_(std::make_unique<Connection>(std::move(address), std::move(sessionId))) {}

LogindSessionEvents::~LogindSessionEvents() = default;

bool LogindSessionEvents::start(runloop::RunLoop& loop, Handlers handlers) {
  return connection_->call([&] { return connection_->start(loop, std::move(handlers)); });
}

void LogindSessionEvents::stop() {
  connection_->call([&] {
    connection_->stopOnLoop();
    // call() needs a value to carry back; this one is ignored.
    return true;
  });
}

}  // namespace power
