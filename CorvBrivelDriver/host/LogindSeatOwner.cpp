#include "CorvBrivelDriver/host/LogindSeatOwner.h"

#include <sdbus-c++/sdbus-c++.h>

#include <map>
#include <vector>

#include "Platform/ipc/BusDriver.h"
#include "Platform/runloop/SerialQueue.h"

namespace driverhost {

namespace {

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kSeat = "org.freedesktop.login1.Seat";
constexpr const char* kSession = "org.freedesktop.login1.Session";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

}  // namespace

// Everything here runs on the connection's own thread.
class LogindSeatOwner::Connection {
 public:
  using Told = std::function<void(std::optional<uid_t>)>;

  Connection(std::string address, std::string seat, corvdrv::DriverLog& log)
      : address_(std::move(address)), seatName_(std::move(seat)), log_(log) {}
  ~Connection() {
    queue_.sync([this] {
      seat_.reset();
      driver_.reset();
      connection_.reset();
    });
  }

  bool start(Told told) {
    bool started = false;
    queue_.sync([&] { started = startOnQueue(std::move(told)); });
    return started;
  }
  void stop() {
    queue_.sync([this] {
      seat_.reset();
      told_ = nullptr;
    });
  }

 private:
  bool startOnQueue(Told told) {
    try {
      connection_ = address_.empty() ? sdbus::createSystemBusConnection()
                                     : sdbus::createSessionBusConnectionWithAddress(address_);
      driver_ = std::make_unique<ipc::BusDriver>(*connection_, queue_.loop(), [this](const std::string& why) {
        log_.write("the system bus connection failed: " + why);
      });
      auto manager = sdbus::createProxy(*connection_, kService, kPath);
      sdbus::ObjectPath seatPath;
      manager->callMethod("GetSeat").onInterface(kManager).withArguments(seatName_).storeResultsTo(seatPath);
      seat_ = sdbus::createProxy(*connection_, kService, seatPath);
      seat_->uponSignal("PropertiesChanged")
          .onInterface(kProperties)
          .call([this](const std::string& interface, const std::map<std::string, sdbus::Variant>& changed,
                       const std::vector<std::string>& invalidated) {
            if (interface != kSeat) return;
            const bool active = changed.contains("ActiveSession") ||
                                std::find(invalidated.begin(), invalidated.end(), "ActiveSession") != invalidated.end();
            if (active && told_) told_(readOwner());
          });
      seat_->finishRegistration();
      told_ = std::move(told);
      told_(readOwner());
      driver_->refresh();
      return true;
    } catch (const sdbus::Error& e) {
      log_.write(std::string("cannot follow the seat through logind: ") + e.what());
      seat_.reset();
      return false;
    }
  }

  std::optional<uid_t> readOwner() {
    try {
      const sdbus::Struct<std::string, sdbus::ObjectPath> active =
          seat_->getProperty("ActiveSession").onInterface(kSeat);
      const sdbus::ObjectPath& sessionPath = active.get<1>();
      if (sessionPath.empty() || sessionPath == "/") return std::nullopt;
      auto session = sdbus::createProxy(*connection_, kService, sessionPath);
      const sdbus::Struct<uint32_t, sdbus::ObjectPath> user = session->getProperty("User").onInterface(kSession);
      return static_cast<uid_t>(user.get<0>());
    } catch (const sdbus::Error& e) {
      log_.write(std::string("the seat's active session cannot be read: ") + e.what());
      return std::nullopt;
    }
  }

  std::string address_;
  std::string seatName_;
  corvdrv::DriverLog& log_;
  runloop::SerialQueue queue_{"corv-seat"};
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<ipc::BusDriver> driver_;
  std::unique_ptr<sdbus::IProxy> seat_;
  Told told_;
};

LogindSeatOwner::LogindSeatOwner(corvdrv::DriverLog& log, std::string address, std::string seat)
    : log_(log), connection_(std::make_unique<Connection>(std::move(address), std::move(seat), log)) {}

LogindSeatOwner::~LogindSeatOwner() { stop(); }

bool LogindSeatOwner::start(runloop::RunLoop& loop) {
  self_ = std::make_shared<LogindSeatOwner*>(this);
  std::weak_ptr<LogindSeatOwner*> weak = self_;
  return connection_->start([&loop, weak](std::optional<uid_t> uid) {
    loop.perform([weak, uid] {
      if (auto self = weak.lock()) (*self)->changed(uid);
    });
  });
}

void LogindSeatOwner::stop() {
  connection_->stop();
  self_.reset();
}

void LogindSeatOwner::changed(std::optional<uid_t> uid) {
  if (uid == uid_) return;
  uid_ = uid;
  log_.write(uid ? "the seat's user is uid " + std::to_string(*uid) : std::string("the seat has no active session"));
  if (handler_) handler_();
}

}  // namespace driverhost
