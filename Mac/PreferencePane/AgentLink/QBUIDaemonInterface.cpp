#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>
#include <utility>

#include "Mac/PaneLog/PaneLog.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/plist/File.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "UIDaemonInterface";
}  // namespace

QBUIDaemonInterface::QBUIDaemonInterface(Context context) : context_(std::move(context)) {}

QBUIDaemonInterface::~QBUIDaemonInterface() {
  *alive_ = false;
}

std::shared_ptr<QBDaemonProxy> QBUIDaemonInterface::daemonProxy() {
  if (!connectionIsValid() && agentSilent_ && reconnectPending_) {
    // The retry asks the silent agent again; no caller waits on it meanwhile.
    paneLog(kTag, 3, "-- The agent does not answer yet. Retry pending.");
    return nullptr;
  }
  return lookUp();
}

std::shared_ptr<QBDaemonProxy> QBUIDaemonInterface::lookUp() {
  try {
    return daemonProxyUnguarded();
  } catch (const std::exception& e) {
    // A failure while looking the agent up: no link now, and no retry from this call.
    paneLog(kTag, 0, "Daemon proxy look-up failed: %s", e.what());
    return nullptr;
  }
}

std::shared_ptr<QBDaemonProxy> QBUIDaemonInterface::daemonProxyForAnotherThread() {
  const std::shared_ptr<QBDaemonProxy> proxy = daemonProxy();
  if (!proxy) return nullptr;
  std::unique_ptr<AgentCalls> calls = context_.bus->callsForAnotherThread();
  if (!calls) return nullptr;
  // The proxy keeps its calls alive.
  struct ProxyWithCalls {
    std::unique_ptr<AgentCalls> calls;
    QBDaemonProxy proxy;
  };
  AgentCalls& callsForProxy = *calls;
  auto held = std::make_shared<ProxyWithCalls>(
      ProxyWithCalls{std::move(calls), QBDaemonProxy(callsForProxy, proxy->owner())});
  return std::shared_ptr<QBDaemonProxy>(held, &held->proxy);
}

std::shared_ptr<QBDaemonProxy> QBUIDaemonInterface::daemonProxyUnguarded() {
  if (cachedProxy_ && cachedProxy_->validConnection()) return cachedProxy_;
  // A link lost while the next owner was asked is told as lost once the answer is in.
  bool lost = std::exchange(lostWhileAsking_, false);
  asking_ = false;
  if (cachedProxy_) {
    paneLog(kTag, 3, "-- Daemon has disconnected");
    lost = true;
  }

  paneLog(kTag, 3, "Daemon proxy connection request");
  AgentBus& bus = *context_.bus;
  connection_ = bus.lookUpAgent();
  if (connection_) {
    const std::string owner = *connection_;
    paneLog(kTag, 3, "connection: %s", owner.c_str());
    bus.watchOwner(owner, [this, alive = std::weak_ptr<bool>(alive_)] {
      if (alive.lock()) connectionDidDie();
    });
    AgentBus::Protocol protocol = AgentBus::Protocol::kAsked;
    try {
      protocol = bus.checkProtocol(owner);
    } catch (const std::exception& e) {
      // The agent holds its name but does not answer (its loop waits on something): the
      // link waits for it, however long that takes, and says so.
      paneLog(kTag, 0, "-- the agent %s does not answer: %s. Waiting for it.", owner.c_str(), e.what());
      return waitForSilentAgent(lost);
    }
    if (protocol == AgentBus::Protocol::kAsked) {
      // The agent's answer runs its watch: the link is made then, or waits for an agent
      // that does not answer. Until then nothing is said, and no caller waits on it.
      paneLog(kTag, 3, "-- Asked the agent %s for its protocol. Waiting for the answer.", owner.c_str());
      cachedProxy_.reset();
      asking_ = true;
      lostWhileAsking_ = lost;
      return nullptr;
    }
    agentSilent_ = false;
    if (protocol == AgentBus::Protocol::kSpoken) {
      paneLog(kTag, 3, "Daemon proxy conforms to the protocol. We are now connected.");
      cachedProxy_ = std::make_shared<QBDaemonProxy>(bus, owner);
      bus.listenToDeviceNotificationsFrom(owner, [this, alive = std::weak_ptr<bool>(alive_)](
                                                     const plist::Dictionary& userInfo) {
        if (alive.lock()) daemonNotification(userInfo);
      });
      bus.listenToAccountNotificationsFrom(owner, [this, alive = std::weak_ptr<bool>(alive_)](
                                                      const std::string& name, const plist::Dictionary& userInfo) {
        if (alive.lock()) accountNotification(name, userInfo);
      });
    } else {
      paneLog(kTag, 3, "Daemon proxy does not conform to protocol");
      cachedProxy_.reset();
    }
  } else {
    paneLog(kTag, 3, "-- Connection is not established.");
    cachedProxy_.reset();
  }

  if (cachedProxy_) {
    paneLog(kTag, 3, "-- Daemon is available");
    auto proxy = cachedProxy_;
    performOnDelegates([proxy](QBUIDaemonInterfaceDelegate& d) { d.proxyDidConnect(proxy); });
    proxyConnectionWaitTime_ = 0;
    return cachedProxy_;
  }

  agentSilent_ = false;
  scheduleRetry();
  if (lost) {
    paneLog(kTag, 3,
            "-- Telling delegate about the disconnect so they can show appropriate UI until the daemon reconnects");
    performOnDelegates([](QBUIDaemonInterfaceDelegate& d) { d.proxyWasDisconnected(); });
  }
  return nullptr;
}

std::shared_ptr<QBDaemonProxy> QBUIDaemonInterface::waitForSilentAgent(bool lost) {
  cachedProxy_.reset();
  const bool told = agentSilent_;
  agentSilent_ = true;
  if (!told || lost) performOnDelegates([](QBUIDaemonInterfaceDelegate& d) { d.proxyIsWaitingForAgent(); });
  scheduleRetry();
  return nullptr;
}

void QBUIDaemonInterface::scheduleRetry() {
  if (reconnectPending_) {
    paneLog(kTag, 3, "-- Unable to connect to daemon. Retry pending.");
    return;
  }
  paneLog(kTag, 3, "-- Unable to connect to daemon. Trying again in %g seconds. We have tried for %f seconds so far.",
          kRetryDelaySeconds, proxyConnectionWaitTime_);
  reconnectPending_ = true;
  context_.loop->addTimer(
      std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(kRetryDelaySeconds)),
      [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) retry();
      });
}

void QBUIDaemonInterface::retry() {
  reconnectPending_ = false;
  const bool loginItemsShown = context_.hostDefaults && context_.hostDefaults->boolForKey(kLoginItemsShownKey);
  paneLog(kTag, 3, "Starting daemon reconnect try");
  // An agent that runs but does not answer is not one that never started: it is waited for
  // without a count.
  if (agentSilent_) {
    daemonProxy();
    return;
  }
  if (!loginItemsShown) {
    proxyConnectionWaitTime_ += kWaitTimeStep;
    if (proxyConnectionWaitTime_ >= kLoginItemsThreshold) {
      paneLog(kTag, 3, "Daemon reconnect timeout, exceeded %g seconds, display notification", kLoginItemsThreshold);
      performOnDelegates([](QBUIDaemonInterfaceDelegate& d) { d.proxyCouldNotConnectLoginItemsNotification(); });
    }
  }
  if (proxyConnectionWaitTime_ >= kGiveUpThreshold) {
    paneLog(kTag, 3, "Daemon reconnect timeout, exceeded %g seconds, will not try any more", kGiveUpThreshold);
    performOnDelegates(
        [](QBUIDaemonInterfaceDelegate& d) { d.proxyCouldNotConnectWithError(LinkError{"", kGiveUpErrorCode}); });
    return;
  }
  daemonProxy();
}

void QBUIDaemonInterface::connectionDidDie() {
  paneLog(kTag, 3, "connection did die notification: %s", connection_ ? connection_->c_str() : "(none)");
  connection_.reset();
  // The link finds out now, not at the next caller's call, what became of the agent: the
  // kept wrapper is invalid, and the look-up reconnects, or waits for an agent that does not
  // answer, or retries; the delegates hear it as it happens. A silent agent that answers
  // again is looked up at once, not at the pending retry.
  lookUp();
}

bool QBUIDaemonInterface::connectionIsValid() const { return cachedProxy_ && cachedProxy_->validConnection(); }

void QBUIDaemonInterface::daemonNotification(const plist::Dictionary& userInfo) {
  if (!connectionIsValid()) return;
  performOnDelegates([userInfo](QBUIDaemonInterfaceDelegate& d) { d.dataFromDaemon(userInfo); });
}

int QBUIDaemonInterface::addAccountObserver(AccountObserver observer) {
  const int id = nextAccountObserver_++;
  accountObservers_.emplace(id, std::move(observer));
  return id;
}

void QBUIDaemonInterface::removeAccountObserver(int id) { accountObservers_.erase(id); }

void QBUIDaemonInterface::accountNotification(const std::string& name, const plist::Dictionary& userInfo) {
  if (!connectionIsValid()) return;
  context_.loop->perform([this, alive = std::weak_ptr<bool>(alive_), name, userInfo] {
    if (!alive.lock()) return;
    std::vector<int> ids;
    for (const auto& entry : accountObservers_) ids.push_back(entry.first);
    for (int id : ids) {
      // An observer removed by an earlier one hears nothing more.
      auto it = accountObservers_.find(id);
      if (it == accountObservers_.end()) continue;
      AccountObserver observer = it->second;
      observer(name, userInfo);
    }
  });
}

void QBUIDaemonInterface::performOnDelegates(std::function<void(QBUIDaemonInterfaceDelegate&)> message) {
  runloop::RunLoop* loop = context_.loop;
  loop->perform([this, loop, alive = std::weak_ptr<bool>(alive_), message = std::move(message)] {
    if (!alive.lock()) return;
    for (QBUIDaemonInterfaceDelegate* delegate : std::vector(delegates_)) {
      loop->perform([this, alive, delegate, message] {
        // A delegate removed in the meantime hears nothing more.
        if (!alive.lock() || std::find(delegates_.begin(), delegates_.end(), delegate) == delegates_.end()) return;
        message(*delegate);
      });
    }
  });
}

std::optional<plist::Value> QBUIDaemonInterface::daemonPrefForKey(const std::string& key) const {
  std::error_code ec;
  if (!std::filesystem::exists(context_.agentPreferencesFile, ec)) return std::nullopt;
  auto file = plist::readPropertyListFile(context_.agentPreferencesFile);
  if (!file) {
    paneLog(kTag, 0, "agent preferences unreadable: %s", file.error().c_str());
    return std::nullopt;
  }
  const plist::Dictionary* dictionary = file->asDict();
  if (!dictionary) return std::nullopt;
  if (const plist::Value* value = dictionary->get(key)) return *value;
  return std::nullopt;
}

void QBUIDaemonInterface::addDelegate(QBUIDaemonInterfaceDelegate* delegate) { delegates_.push_back(delegate); }

void QBUIDaemonInterface::removeDelegate(QBUIDaemonInterfaceDelegate* delegate) {
  delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), delegate), delegates_.end());
}

void QBUIDaemonInterface::removeAllDelegates() { delegates_.clear(); }

}  // namespace prefpane
