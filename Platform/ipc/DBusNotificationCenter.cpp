#include "Platform/ipc/DBusNotificationCenter.h"

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <deque>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sdbus-c++/sdbus-c++.h>
#include <unordered_map>
#include <unordered_set>

#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/BusReach.h"
#include "Platform/ipc/BusNames.h"
#include "Platform/ipc/LogText.h"
#include "Platform/ipc/RefusalLog.h"
#include "Platform/ipc/UserInfoCodec.h"

namespace ipc {

namespace {

// Senders remembered at most; past this the cache starts over.
constexpr size_t kMaxCachedSenders = 4096;
// Notifications waiting for their sender's check at most; more are dropped.
constexpr size_t kMaxPending = 10000;
// Characters of a decoding error that reach the log.
constexpr size_t kLoggedErrorLimit = 200;

// dbus-daemon and sd-bus disagree on escapes inside a match rule ('it'\''s' against
// 'it\'s'), so a name with a quote or a backslash cannot go into an arg0 term: such names
// share one rule without arg0 and are told apart here.
constexpr const char* kBusDriver = "org.freedesktop.DBus";
constexpr const char* kOwnerChangedRule =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged'";

bool fitsArg0Rule(const std::string& name) { return name.find_first_of("'\\") == std::string::npos; }

std::string matchRule(const std::string* arg0) {
  std::string rule = std::string("type='signal',interface='") + bus::kInterface + "',member='" + bus::kSignal +
                     "',path='" + bus::kPath + "'";
  if (arg0) rule += ",arg0='" + *arg0 + "'";
  return rule;
}

std::unique_ptr<sdbus::IConnection> connect(const std::string& address) {
#if defined(__SANITIZE_ADDRESS__)
  // sdbus-c++ 1.2 does not free its sd_bus object when opening the connection fails: a
  // known leak of the library, once per failed connect, kept out of leak reports.
  __lsan::ScopedDisabler libraryLeak;
#endif
  return address.empty() ? sdbus::createSessionBusConnection() : sdbus::createSessionBusConnectionWithAddress(address);
}

// A received message kept for reading later, once its sender has been judged (a message
// holds a reference to its bus's data: these are released before the connection).
class HeldMessage : public sdbus::Message {
 public:
  explicit HeldMessage(const sdbus::Message& message) : sdbus::Message(message) {}
};

}  // namespace

// Everything that touches the connection; lives on the center's queue thread.
class DBusNotificationCenter::Bus {
 public:
  Bus(const Options& options, ObserverRegistry& observers, runloop::RunLoop& loop)
      : options_(options),
        observers_(observers),
        refusals_("notifications", [this](const std::string& line) { log(line); }, options.clock) {
    try {
      connection_ = connect(options.address);
      uniqueName_ = connection_->getUniqueName();
      emitter_ = sdbus::createObject(*connection_, bus::kPath);
    } catch (const sdbus::Error& error) {
      throw std::runtime_error("cannot connect to the session bus: " + error.getMessage());
    }
    driver_ = std::make_unique<BusDriver>(*connection_, loop, [this](const std::string& why) {
      log("bus connection lost: " + why);
    });
    auto afterCall = [this] { driver_->refresh(); };
    senderCheck_ = options.senderCheck ? options.senderCheck(*connection_, afterCall)
                                       : std::make_unique<BusSenderCheck>(*connection_, afterCall);
    reach_ = std::make_unique<BusReach>(*connection_, afterCall);
    driver_->refresh();
  }

  ~Bus() {
    // First the checks: their pending look-ups call back into this object.
    senderCheck_.reset();
    reach_.reset();
    pending_.clear();
    matches_.clear();
    sharedMatch_.reset();
    ownerMatch_.reset();
    emitter_.reset();
    driver_.reset();
    connection_.reset();  // flushes what is still queued for sending
  }

  const std::string& uniqueName() const { return uniqueName_; }

  // To every observer, or, with a destination, to that connection only.
  void emit(const Notification& notification, const std::string& destination = {}) {
    try {
      auto signal = emitter_->createSignal(bus::kInterface, bus::kSignal);
      if (!destination.empty()) signal.setDestination(destination);
      signal << notification.name << notification.object;
      UserInfoCodec::write(signal, notification.userInfo);
      emitter_->emitSignal(signal);
    } catch (const std::exception& error) {
      log("cannot post \"" + notification.name + "\": " + error.what());
    }
    driver_->refresh();
  }

  void observe(const std::string& name) {
    try {
      if (!ownerMatch_) {
        ownerMatch_ = connection_->addMatch(kOwnerChangedRule, [this](sdbus::Message& message) {
          ownerChanged(message);
        });
      }
      if (fitsArg0Rule(name)) {
        if (!matches_.count(name))
          matches_.emplace(name, connection_->addMatch(matchRule(&name), [this, name](sdbus::Message& message) {
            received(message, [name](const std::string& posted) { return posted == name; });
          }));
      } else {
        if (!sharedMatch_)
          sharedMatch_ = connection_->addMatch(matchRule(nullptr), [this](sdbus::Message& message) {
            received(message, [this](const std::string& posted) { return sharedNames_.count(posted) > 0; });
          });
        sharedNames_.insert(name);
      }
    } catch (const sdbus::Error& error) {
      log("cannot observe \"" + name + "\": " + error.getMessage());
    }
    driver_->refresh();
  }

  void forget(const std::string& name) {
    if (observers_.observes(name)) return;  // observed again since
    matches_.erase(name);
    sharedNames_.erase(name);
    if (sharedNames_.empty()) sharedMatch_.reset();
    driver_->refresh();
  }

 private:
  using Wanted = std::function<bool(const std::string& name)>;

  // A notification whose sender is still being looked up: nothing of it is read before the
  // sender is judged.
  struct Pending {
    std::string sender;
    HeldMessage message;
    Wanted wanted;
  };

  // `wanted` tells whether the match that brought the message serves its name (so a
  // notification that matches two rules is taken once). The sender is judged from the
  // message's header before anything of its body is read: the body of a refused sender's
  // message is never decoded.
  void received(sdbus::Message& message, Wanted wanted) {
    if (message.getInterfaceName() != bus::kInterface || message.getMemberName() != bus::kSignal ||
        message.getPath() != bus::kPath)
      return;
    const std::string sender = message.getSender();
    if (pending_.empty() && judgeable(sender)) {
      judge(sender, message, wanted);
      return;
    }
    if (pending_.size() >= kMaxPending) {
      log("dropped a notification from " + sender + ": too many waiting for a check");
      return;
    }
    pending_.push_back({sender, HeldMessage(message), std::move(wanted)});
    lookUp(sender);
    judgePending();
  }

  // Whether a notification of `sender` can be judged now: its look-up is answered, and
  // where the bus could not tell its user, the bus's reach is known.
  bool judgeable(const std::string& sender) const {
    const auto found = verdicts_.find(sender);
    return found != verdicts_.end() && (found->second || reach_->told());
  }

  // Reads a notification from an accepted sender; nullopt (logged) for a malformed one.
  std::optional<Notification> decode(const std::string& sender, sdbus::Message& message, const Wanted& wanted) {
    Notification notification;
    try {
      // Two matches may bring the same message: each reads it from the start.
      message.rewind(true);
      message >> notification.name >> notification.object;
      if (!message) throw UserInfoCodecError("name and object are not strings");
      if (!wanted(notification.name)) return std::nullopt;
      notification.userInfo = UserInfoCodec::read(message);
    } catch (const std::exception& error) {
      log("dropped a malformed notification from " + sender + ": " + printableForLog(error.what(), kLoggedErrorLimit));
      return std::nullopt;
    }
    return notification;
  }

  // A sender that posts and disconnects at once can no longer be looked up when its
  // notification arrives; so every connection that joins the bus is looked up as it
  // joins, while it is most likely still there.
  void ownerChanged(sdbus::Message& message) {
    if (message.getSender() != kBusDriver) return;
    std::string name, oldOwner, newOwner;
    message >> name >> oldOwner >> newOwner;
    if (!message || name.empty() || name[0] != ':') return;
    if (!newOwner.empty())
      lookUp(name);
    else if (!waitingFor(name))
      verdicts_.erase(name);  // gone, and its notifications came before this
  }

  bool waitingFor(const std::string& sender) const {
    return std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.sender == sender; });
  }

  void lookUp(const std::string& sender) {
    if (verdicts_.count(sender) || !lookingUp_.insert(sender).second) return;
    senderCheck_->lookUp(sender, [this, sender](std::optional<SenderCredentials> credentials) {
      decided(sender, credentials);
    });
  }

  void decided(const std::string& sender, const std::optional<SenderCredentials>& credentials) {
    lookingUp_.erase(sender);
    if (verdicts_.size() >= kMaxCachedSenders && pending_.empty()) verdicts_.clear();
    verdicts_.insert_or_assign(sender, credentials);
    judgePending();
    // A failed look-up may have been passing trouble: ask again next time.
    if (!credentials && !waitingFor(sender)) verdicts_.erase(sender);
  }

  // Judges the waiting notifications in their order, as far as their senders can be.
  void judgePending() {
    while (!pending_.empty()) {
      const std::string sender = pending_.front().sender;
      if (!judgeable(sender)) {
        if (verdicts_.count(sender) && !reachAwaited_) {
          reachAwaited_ = true;
          reach_->whenTold([this] {
            reachAwaited_ = false;
            judgePending();
          });
        }
        break;
      }
      Pending next = std::move(pending_.front());
      pending_.pop_front();
      judge(next.sender, next.message, next.wanted);
      // Nor is the failure kept once its notifications are judged.
      if (const auto judged = verdicts_.find(sender);
          judged != verdicts_.end() && !judged->second && !waitingFor(sender))
        verdicts_.erase(judged);
    }
  }

  void judge(const std::string& sender, sdbus::Message& message, const Wanted& wanted) {
    const auto& credentials = verdicts_.at(sender);
    if (credentials ? credentials->uid == options_.acceptedUid : leftThisUsersOwnBus()) {
      if (auto notification = decode(sender, message, wanted)) {
        if (credentials) notification->senderProcess = credentials->process;
        observers_.deliver(*notification);
      }
      return;
    }
    // Nothing the sender wrote goes into the line.
    // One count for all the connections of a user.
    refusals_.refused("from " + RefusalLog::user(credentials ? std::optional(credentials->uid) : std::nullopt), [&] {
      return "refused a notification from " + sender + " (uid " +
             (credentials ? std::to_string(credentials->uid) : std::string("unknown")) + ")";
    });
  }

  // A sender the bus cannot tell any more (it posted and left before its look-up was
  // answered) was of this user when no other user can reach the bus at all: a short-lived
  // poster's last notification is not lost to a slow receiver. Who posted it stays unknown.
  bool leftThisUsersOwnBus() const { return options_.acceptedUid == ::geteuid() && reach_->answer().onlyThisUser; }

  void log(const std::string& line) {
    if (options_.log)
      options_.log(line);
    else
      std::cerr << "ipc: " << line << std::endl;
  }

  const Options& options_;
  ObserverRegistry& observers_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::string uniqueName_;
  std::unique_ptr<sdbus::IObject> emitter_;
  std::unique_ptr<BusDriver> driver_;
  std::map<std::string, sdbus::Slot> matches_;  // one arg0 rule per observed name
  sdbus::Slot sharedMatch_;                     // for the names that fit no arg0 rule
  sdbus::Slot ownerMatch_;                      // connections joining the bus
  std::set<std::string> sharedNames_;
  std::unordered_map<std::string, std::optional<SenderCredentials>> verdicts_;
  std::unordered_set<std::string> lookingUp_;
  std::deque<Pending> pending_;
  std::unique_ptr<SenderCheck> senderCheck_;
  std::unique_ptr<BusReach> reach_;
  bool reachAwaited_ = false;
  RefusalLog refusals_;  // its end writes the counts it still holds
};

DBusNotificationCenter::Options::Options() : acceptedUid(::geteuid()) {}

DBusNotificationCenter::DBusNotificationCenter() : DBusNotificationCenter(Options()) {}

DBusNotificationCenter::DBusNotificationCenter(Options options) : options_(std::move(options)) {
  queue_.sync([this] {
    bus_ = std::make_unique<Bus>(options_, observers_, queue_.loop());
    uniqueName_ = bus_->uniqueName();
  });
}

DBusNotificationCenter::~DBusNotificationCenter() {
  queue_.sync([this] { bus_.reset(); });
}

void DBusNotificationCenter::post(const std::string& name, const std::string& object,
                                  const plist::Dictionary& userInfo) {
  UserInfoCodec::validateText(name, "the notification name");
  UserInfoCodec::validateText(object, "the notification object");
  UserInfoCodec::validate(userInfo);
  queue_.async([this, notification = Notification{name, object, userInfo}] { bus_->emit(notification); });
}

void DBusNotificationCenter::postTo(const std::string& destination, const std::string& name,
                                    const std::string& object, const plist::Dictionary& userInfo) {
  UserInfoCodec::validateText(destination, "the destination");
  UserInfoCodec::validateText(name, "the notification name");
  UserInfoCodec::validateText(object, "the notification object");
  UserInfoCodec::validate(userInfo);
  queue_.async([this, destination, notification = Notification{name, object, userInfo}] {
    bus_->emit(notification, destination);
  });
}

ObserverId DBusNotificationCenter::addObserver(const std::string& name, runloop::RunLoop& loop, Handler handler) {
  auto added = observers_.add(name, loop, std::move(handler));
  // Also for a name already observed: its match may still be on the way in from
  // another thread, and the caller may post as soon as this returns.
  queue_.sync([this, &name] { bus_->observe(name); });
  return added.id;
}

void DBusNotificationCenter::removeObserver(ObserverId id) {
  if (auto name = observers_.remove(id)) queue_.async([this, name = *name] { bus_->forget(name); });
}

}  // namespace ipc
