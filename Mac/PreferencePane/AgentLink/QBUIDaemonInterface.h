#pragma once
// The window's one link to the agent. Callers ask daemonProxy() before every agent call:
// null means the agent cannot be reached now and the call is skipped. While the agent is
// away the link retries every 2 s; retries count 2 s each while the host's defaults value
// "CorvBrivelLoginItemsShown" is not YES: from 30 counted seconds on the delegates are
// asked to prompt for the login item, at 45 or more the link gives up (error code 3). An
// agent that holds its name but does not answer is waited for without end and without that
// count: the delegates hear once that the link waits for it (again after a lost link), and
// that it connected once it answers. The link does not wait for a caller to find a link
// broken: once the bus tells that the agent lost its name or stopped answering, the link
// looks it up again at once, and the delegates hear of the loss (or of the wait) then.
// Nor does a look-up wait on the agent: one that finds an owner the link has no answer from
// yet asks it and gives null (saying nothing to the delegates, counting no retry); its
// answer makes the link, or the wait for an owner that does not answer.
// Device notifications reach the delegates only from the agent the link found, and only
// while that link is valid. Delegate calls never run inside the call that caused them:
// each is posted to the loop, then posted again per delegate.
//
// Main thread (the loop's) only.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Mac/PreferencePane/AgentLink/AgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterfaceDelegate.h"
#include "Platform/runloop/RunLoop.h"

namespace defaults {
class UserDefaults;
}

namespace prefpane {

class QBUIDaemonInterface {
 public:
  static constexpr double kRetryDelaySeconds = 2;
  static constexpr double kWaitTimeStep = 2.0;
  static constexpr double kLoginItemsThreshold = 30.0;
  static constexpr double kGiveUpThreshold = 45.0;
  static constexpr int kGiveUpErrorCode = 3;
  static constexpr const char* kLoginItemsShownKey = "CorvBrivelLoginItemsShown";
  static constexpr const char* kDaemonPrefKeyShowAllDevices = "showAllDevices";

  struct Context {
    runloop::RunLoop* loop = nullptr;
    AgentBus* bus = nullptr;
    defaults::UserDefaults* hostDefaults = nullptr;  // the host application's defaults
    std::filesystem::path agentPreferencesFile;      // the agent's preferences (daemonPrefForKey)
  };

  explicit QBUIDaemonInterface(Context context);
  ~QBUIDaemonInterface();
  QBUIDaemonInterface(const QBUIDaemonInterface&) = delete;
  QBUIDaemonInterface& operator=(const QBUIDaemonInterface&) = delete;

  std::shared_ptr<QBDaemonProxy> daemonProxy();
  // A proxy of the agent daemonProxy() reaches now, for one thread other than the loop's
  // (the calls go over a connection of their own on this link's bus); null when the agent
  // cannot be reached or the bus offers no such connection. Asked on the loop's thread,
  // then used on one other thread only.
  std::shared_ptr<QBDaemonProxy> daemonProxyForAnotherThread();
  // The value under `key` in the agent's preferences file, read afresh; nullopt when the
  // file or the key is missing (a corrupt file is logged).
  std::optional<plist::Value> daemonPrefForKey(const std::string& key) const;

  // Delegates are told in the order they were added. A delegate removes itself before it
  // goes away.
  void addDelegate(QBUIDaemonInterfaceDelegate* delegate);
  void removeDelegate(QBUIDaemonInterfaceDelegate* delegate);
  void removeAllDelegates();

  // Observers of the agent's account messages (the replies to account requests and the
  // sign-in event), heard from the agent the link found while that link is valid; each is
  // called on a later turn of the loop with the message's name and user info. An observer
  // removes itself before it goes away.
  using AccountObserver = std::function<void(const std::string& name, const plist::Dictionary& userInfo)>;
  int addAccountObserver(AccountObserver observer);
  void removeAccountObserver(int id);

  bool reconnectPending() const { return reconnectPending_; }
  // The owner found last has been asked and its answer is not in yet.
  bool asksAgent() const { return asking_; }
  double proxyConnectionWaitTime() const { return proxyConnectionWaitTime_; }

 private:
  // daemonProxy's look-up, whether or not a retry is pending.
  std::shared_ptr<QBDaemonProxy> lookUp();
  std::shared_ptr<QBDaemonProxy> daemonProxyUnguarded();
  void retry();
  void scheduleRetry();
  std::shared_ptr<QBDaemonProxy> waitForSilentAgent(bool lost);
  void connectionDidDie();
  bool connectionIsValid() const;
  void daemonNotification(const plist::Dictionary& userInfo);
  void performOnDelegates(std::function<void(QBUIDaemonInterfaceDelegate&)> message);

  Context context_;
  std::shared_ptr<QBDaemonProxy> cachedProxy_;
  bool reconnectPending_ = false;
  bool agentSilent_ = false;  // the owner found last did not answer
  bool asking_ = false;
  bool lostWhileAsking_ = false;  // the link was lost, and the next owner is being asked
  double proxyConnectionWaitTime_ = 0;
  std::optional<std::string> connection_;  // the owner last looked up
  std::vector<QBUIDaemonInterfaceDelegate*> delegates_;
  void accountNotification(const std::string& name, const plist::Dictionary& userInfo);
  std::map<int, AccountObserver> accountObservers_;
  int nextAccountObserver_ = 1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace prefpane
