#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <unistd.h>

#include "Mac/PreferencePane/AgentLink/DBusAgentCall.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentCallsForThread.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/BusNames.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/UserInfoCodec.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "UIDaemonInterface";
constexpr const char* kBusDriverName = "org.freedesktop.DBus";
constexpr const char* kBusDriverPath = "/org/freedesktop/DBus";
constexpr const char* kOwnerChangedRule =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='com.corvane.manager.Daemon'";

constexpr const char* kPeerInterface = "org.freedesktop.DBus.Peer";

// The errors of a call whose answer did not come: its time-out passed (a waiting call's, an
// asynchronous one's).
bool unanswered(const sdbus::Error& e) {
  return e.getName() == "org.freedesktop.DBus.Error.Timeout" || e.getName() == "org.freedesktop.DBus.Error.NoReply";
}

// A unique name is ':' followed by dots and digits only: safe inside a quoted match term.
bool isUniqueName(const std::string& name) {
  if (name.size() < 2 || name[0] != ':') return false;
  for (size_t i = 1; i < name.size(); ++i)
    if (!(name[i] == '.' || (name[i] >= '0' && name[i] <= '9'))) return false;
  return true;
}

}  // namespace

DBusAgentBus::DBusAgentBus(runloop::RunLoop& loop, std::string address, std::chrono::milliseconds timeout,
                           std::optional<std::chrono::milliseconds> answerWatch)
    : loop_(loop),
      address_(std::move(address)),
      connection_(openAgentBusConnection(address_)),
      timeout_(timeout),
      answerWatch_(answerWatch) {
  driver_ = std::make_unique<ipc::BusDriver>(*connection_, loop_, [](const std::string& why) {
    paneLog(kTag, 0, "session bus connection lost: %s", why.c_str());
  });
  ownerMatch_ = connection_->addMatch(kOwnerChangedRule, [this](sdbus::Message& message) { ownerChanged(message); });
  driver_->refresh();
}

DBusAgentBus::~DBusAgentBus() {
  *alive_ = false;
  if (answerTimer_) answerTimer_->cancel();
  checkProxy_.reset();
  pingProxy_.reset();
  accountMatch_.reset();
  notificationMatch_.reset();
  ownerMatch_.reset();
  driver_.reset();
}

std::optional<std::string> DBusAgentBus::lookUpAgent() {
  auto busProxy = sdbus::createProxy(*connection_, kBusDriverName, kBusDriverPath);
  std::string owner;
  try {
    busProxy->callMethod("GetNameOwner")
        .onInterface(kBusDriverName)
        .withArguments(std::string(ipc::DaemonAccessClient::kBusName))
        .storeResultsTo(owner);
  } catch (const sdbus::Error& e) {
    driver_->refresh();
    if (e.getName() == "org.freedesktop.DBus.Error.NameHasNoOwner") return std::nullopt;
    throw;
  }
  // The agent runs as this user; an owner of another user is not the agent.
  std::uint32_t uid = 0;
  busProxy->callMethod("GetConnectionUnixUser").onInterface(kBusDriverName).withArguments(owner).storeResultsTo(uid);
  driver_->refresh();
  if (uid != ::geteuid()) {
    paneLog(kTag, 0, "the owner %s of %s runs as user %u, not as this user: ignored", owner.c_str(),
            ipc::DaemonAccessClient::kBusName, uid);
    return std::nullopt;
  }
  owner_ = owner;
  // Another owner is asked anew. The owner that let a call go unanswered stays silent until
  // it answers a ping: the look-ups of a link that waits for it must not wait on it again.
  if (silent_ != owner) silent_.reset();
  return owner;
}

AgentBus::Protocol DBusAgentBus::checkProtocol(const std::string& owner) {
  if (silent_ == owner) {
    ping(owner);
    throw std::runtime_error("the agent " + owner + " has not answered since an earlier call; asked again");
  }
  if (checked_ == owner && !checkPending_) {
    // An answer is taken once: the check after it asks anew.
    const std::optional<bool> speaks = std::exchange(checkedSpeaks_, std::nullopt);
    const std::optional<std::string> failure = std::exchange(checkFailure_, std::nullopt);
    if (failure) throw std::runtime_error(*failure);
    if (speaks) return *speaks ? Protocol::kSpoken : Protocol::kNotSpoken;
  }
  if (!checkPending_ || checked_ != owner) askProtocol(owner);
  return Protocol::kAsked;
}

// One question at a time, to the owner checked last (one still pending for another owner
// goes with its proxy); its answer comes on the loop through the connection's processing.
// The first word with an agent waits no longer than a few seconds, whatever the calls'
// time-out: one that does not answer has stopped answering, and is asked again later.
void DBusAgentBus::askProtocol(const std::string& owner) {
  checkedSpeaks_.reset();
  checkFailure_.reset();
  checkPending_ = false;
  try {
    if (!checkProxy_ || checked_ != owner) {
      checkProxy_ = sdbus::createProxy(*connection_, owner, ipc::DaemonAccessClient::kObjectPath);
      checked_ = owner;
    }
    checkPending_ = true;
    checkProxy_->callMethodAsync("Introspect")
        .onInterface("org.freedesktop.DBus.Introspectable")
        .withTimeout(pingBound())
        .uponReplyInvoke(
            [this, owner, alive = std::weak_ptr<bool>(alive_)](const sdbus::Error* error, std::string xml) {
              if (!alive.lock() || !checkPending_ || checked_ != owner) return;
              checkPending_ = false;
              if (error && unanswered(*error)) {
                stoppedAnswering(owner);
                return;
              }
              if (error) {
                checkFailure_ = error->getName() + ": " + error->getMessage();
              } else {
                checkedSpeaks_ = xml.find(std::string("<interface name=\"") +
                                          ipc::DaemonAccessClient::kNewSoftwareInterface + "\"") != std::string::npos;
              }
              // The link looks again, unless a check has taken the answer meanwhile (one
              // whose own call to the bus let the answer in).
              loop_.perform([this, owner, alive] {
                if (alive.lock() && answerWaits(owner) && watched_ == owner) ownerDied();
              });
            });
  } catch (const sdbus::Error& e) {
    checkPending_ = false;
    driver_->refresh();
    throw;
  }
  driver_->refresh();
}

std::unique_ptr<AgentCalls> DBusAgentBus::callsForAnotherThread() const {
  return std::make_unique<DBusAgentCallsForThread>(address_, timeout_);
}

bool DBusAgentBus::isCurrentOwner(const std::string& owner) const {
  return owner_ && *owner_ == owner && silent_ != owner;
}

void DBusAgentBus::watchOwner(const std::string& owner, std::function<void()> died) {
  watched_ = owner;
  died_ = std::move(died);
  if (!answerWatch_ || answerTimer_) return;
  answerTimer_ = loop_.addTimer(
      *answerWatch_, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) askWhetherOwnerAnswers();
      },
      *answerWatch_);
}

void DBusAgentBus::ownerDied() {
  watched_.clear();
  if (auto died = std::move(died_)) {
    died_ = nullptr;
    loop_.perform(died);
  }
}

void DBusAgentBus::stoppedAnswering(const std::string& owner) {
  if (!owner_ || *owner_ != owner || silent_ == owner) return;
  paneLog(kTag, 0, "the agent %s does not answer", owner.c_str());
  silent_ = owner;
  if (watched_ == owner) ownerDied();
}

void DBusAgentBus::askWhetherOwnerAnswers() {
  if (watched_.empty() || silent_ == watched_) return;
  ping(watched_);
}

// One ping at a time; its answer comes on the loop through the connection's processing. An
// answer that did not come makes the owner silent; an answer from the silent owner ends its
// silence, and its watch runs so that the link looks it up again at once.
void DBusAgentBus::ping(const std::string& owner) {
  if (pingPending_ || driver_->failed()) return;
  try {
    if (!pingProxy_ || pinged_ != owner) {
      pingProxy_ = sdbus::createProxy(*connection_, owner, ipc::DaemonAccessClient::kObjectPath);
      pinged_ = owner;
    }
    pingPending_ = true;
    pingProxy_->callMethodAsync("Ping")
        .onInterface(kPeerInterface)
        .withTimeout(pingBound())
        .uponReplyInvoke([this, owner, alive = std::weak_ptr<bool>(alive_)](const sdbus::Error* error) {
          if (!alive.lock()) return;
          pingPending_ = false;
          if (error) {
            if (unanswered(*error)) stoppedAnswering(owner);
            return;
          }
          if (silent_ != owner) return;
          paneLog(kTag, 0, "the agent %s answers again", owner.c_str());
          silent_.reset();
          if (watched_ == owner) ownerDied();
        });
  } catch (const sdbus::Error& e) {
    pingPending_ = false;
    paneLog(kTag, 0, "the agent could not be pinged: %s", e.what());
  }
  driver_->refresh();
}

void DBusAgentBus::ownerChanged(sdbus::Message& message) {
  std::string name, oldOwner, newOwner;
  message >> name >> oldOwner >> newOwner;
  if (name != ipc::DaemonAccessClient::kBusName) return;
  owner_ = newOwner.empty() ? std::nullopt : std::optional(newOwner);
  if (!watched_.empty() && oldOwner == watched_) ownerDied();
}

void DBusAgentBus::call(const std::string& owner, const std::string& interface, const std::string& method,
                        const Writer& write, const Reader& read, bool oneway) {
  send(owner, interface, method, write, read, oneway, callBound());
}

void DBusAgentBus::callWithin(const std::string& owner, const std::string& interface, const std::string& method,
                              const Writer& write, const Reader& read, std::chrono::milliseconds bound) {
  send(owner, interface, method, write, read, false, std::min(bound, callBound()));
}

void DBusAgentBus::send(const std::string& owner, const std::string& interface, const std::string& method,
                        const Writer& write, const Reader& read, bool oneway, std::chrono::milliseconds timeout) {
  // An owner that let a call go unanswered is not waited on again until it is found anew.
  if (!oneway && silent_ == owner)
    throw std::runtime_error("the agent " + owner + " did not answer an earlier call");
  struct Refresh {
    ipc::BusDriver& driver;
    ~Refresh() { driver.refresh(); }
  } refresh{*driver_};
  try {
    callAgentOn(*connection_, owner, interface, method, write, read, oneway, timeout);
  } catch (const sdbus::Error& e) {
    if (unanswered(e)) stoppedAnswering(owner);
    throw;
  }
}

void DBusAgentBus::listenToDeviceNotificationsFrom(const std::string& sender,
                                                   std::function<void(const plist::Dictionary&)> handler) {
  notificationMatch_.reset();
  if (!isUniqueName(sender)) {
    paneLog(kTag, 0, "not a unique bus name: %s; no device notifications", sender.c_str());
    return;
  }
  const std::string rule = std::string("type='signal',sender='") + sender + "',interface='" + ipc::bus::kInterface +
                           "',member='" + ipc::bus::kSignal + "',path='" + ipc::bus::kPath + "',arg0='" +
                           kDeviceNotification + "'";
  notificationMatch_ = connection_->addMatch(
      rule, [sender, handler = std::move(handler)](sdbus::Message& message) {
        // sd-bus applies the rule on this side too, but a message only counts when its
        // sender is the one the rule was made for.
        if (message.getSender() != sender) return;
        try {
          std::string name, object;
          message >> name >> object;
          if (name != kDeviceNotification) return;
          handler(ipc::UserInfoCodec::read(message));
        } catch (const std::exception& e) {
          paneLog(kTag, 0, "dropped a malformed device notification: %s", e.what());
        }
      });
  driver_->refresh();
}

// One rule for both names (the reply to a request comes addressed to this connection, the
// sign-in event to everyone); the name is told apart here.
void DBusAgentBus::listenToAccountNotificationsFrom(const std::string& sender, AccountHandler handler) {
  accountMatch_.reset();
  if (!isUniqueName(sender)) {
    paneLog(kTag, 0, "not a unique bus name: %s; no account messages", sender.c_str());
    return;
  }
  const std::string rule = std::string("type='signal',sender='") + sender + "',interface='" + ipc::bus::kInterface +
                           "',member='" + ipc::bus::kSignal + "',path='" + ipc::bus::kPath + "'";
  accountMatch_ = connection_->addMatch(rule, [sender, handler = std::move(handler)](sdbus::Message& message) {
    if (message.getSender() != sender) return;
    try {
      std::string name, object;
      message >> name >> object;
      if (name != kAccountMessaging && name != kAccountEvent) return;
      handler(name, ipc::UserInfoCodec::read(message));
    } catch (const std::exception& e) {
      paneLog(kTag, 0, "dropped a malformed account message: %s", e.what());
    }
  });
  driver_->refresh();
}

}  // namespace prefpane
