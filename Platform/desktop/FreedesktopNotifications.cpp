#include "Platform/desktop/FreedesktopNotifications.h"

#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include <algorithm>

#include "Platform/ipc/NameOwner.h"
#include "Platform/ipc/SenderCheck.h"
#include "Platform/log/PlatformLog.h"

namespace desktop {

namespace {
constexpr const char* kTag = "notices";
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kOwnerChangedRule =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.freedesktop.Notifications'";
constexpr auto kCallTimeout = std::chrono::seconds(25);
}  // namespace

FreedesktopNotifications::FreedesktopNotifications(sdbus::IConnection& connection, std::string applicationName,
                                                   std::function<void()> afterCall)
    : connection_(connection),
      applicationName_(std::move(applicationName)),
      afterCall_(std::move(afterCall)),
      busProxy_(sdbus::createProxy(connection, kBusName, kBusPath)),
      ownerCheck_(std::make_unique<ipc::BusSenderCheck>(connection, afterCall_)) {
  ownerMatch_ = connection_.addMatch(kOwnerChangedRule, [this](sdbus::Message&) { ownerChanged(); });
  if (afterCall_) afterCall_();
}

FreedesktopNotifications::~FreedesktopNotifications() { *alive_ = false; }

std::uint32_t FreedesktopNotifications::deliver(const UserNotice& notice) {
  if (ownerState_ == OwnerState::kRefused) return 0;
  const std::uint32_t id = ++lastId_;
  shown_[id] = notice;
  if (ownerState_ == OwnerState::kTrusted) {
    send(id);
    return shown_.count(id) ? id : 0;
  }
  waiting_.push_back(id);
  if (ownerState_ == OwnerState::kUnknown) lookUpOwner(true);
  return id;
}

// The name's owner, then its user. A service the bus starts on demand has no owner until
// it is asked for once: it is started (by the bus, as the bus's own user) and looked up again.
void FreedesktopNotifications::lookUpOwner(bool startService) {
  ownerState_ = OwnerState::kLookingUp;
  const std::uint64_t lookUp = ++lookUp_;
  std::weak_ptr<bool> alive = alive_;
  const auto current = [this, alive, lookUp] { return alive.lock() && lookUp == lookUp_; };
  try {
    ipc::lookUpOwnerOfName(
        *busProxy_, *ownerCheck_, kService, kCallTimeout,
        [this, current, startService](const sdbus::Error* error, const std::string& owner, std::optional<uid_t> uid) {
          if (!current()) return;
          if (error && startService && error->getName() == "org.freedesktop.DBus.Error.NameHasNoOwner") {
            busProxy_->callMethodAsync("StartServiceByName")
                .onInterface(kBusName)
                .withTimeout(kCallTimeout)
                .withArguments(std::string(kService), std::uint32_t(0))
                .uponReplyInvoke([this, current](const sdbus::Error* error, std::uint32_t) {
                  if (!current()) return;
                  if (error) return ownerUnreachable(error->what());
                  lookUpOwner(false);
                });
            if (afterCall_) afterCall_();
            return;
          }
          if (error) return ownerUnreachable(error->what());
          if (!uid) return ownerUnreachable("the bus does not tell the user of " + owner);
          ownerFound(owner, *uid);
        });
  } catch (const sdbus::Error& e) {
    ownerUnreachable(e.what());
    return;
  }
  if (afterCall_) afterCall_();
}

void FreedesktopNotifications::ownerFound(const std::string& owner, uid_t uid) {
  owner_ = owner;
  std::vector<std::uint32_t> waiting;
  waiting.swap(waiting_);
  if (uid != ::geteuid()) {
    ownerState_ = OwnerState::kRefused;
    platform_log::write(platform_log::Level::Warning, kTag,
                        "the owner %s of %s runs as user %u, not as this user: no notice goes to it", owner.c_str(),
                        kService, static_cast<unsigned>(uid));
    for (std::uint32_t id : waiting) shown_.erase(id);
    return;
  }
  ownerState_ = OwnerState::kTrusted;
  // The owner's own object: calls go to that connection, and its signals are the only ones
  // the match lets through.
  proxy_ = sdbus::createProxy(connection_, owner, kPath);
  proxy_->uponSignal("ActionInvoked").onInterface(kInterface).call([this](std::uint32_t id, const std::string& key) {
    if (fromOwner()) actionInvoked(id, key);
  });
  proxy_->uponSignal("NotificationClosed").onInterface(kInterface).call([this](std::uint32_t id, std::uint32_t) {
    if (fromOwner()) closed(id);
  });
  proxy_->finishRegistration();
  for (std::uint32_t id : waiting)
    if (shown_.count(id)) send(id);
}

void FreedesktopNotifications::ownerUnreachable(const std::string& why) {
  ownerState_ = OwnerState::kUnknown;
  platform_log::write(platform_log::Level::Warning, kTag, "cannot reach the notification service: %s", why.c_str());
  for (std::uint32_t id : waiting_) shown_.erase(id);
  waiting_.clear();
}

// The name went to another connection, or to none: the old owner's notices went with it,
// and the next owner is looked up (at once when notices wait for it).
void FreedesktopNotifications::ownerChanged() {
  ++lookUp_;
  ownerState_ = OwnerState::kUnknown;
  owner_.clear();
  proxy_.reset();
  serviceIds_.clear();
  removedBeforeAnswer_.clear();
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (std::find(waiting_.begin(), waiting_.end(), it->first) == waiting_.end()) {
      it = shown_.erase(it);
    } else {
      ++it;
    }
  }
  if (!waiting_.empty()) lookUpOwner(true);
}

bool FreedesktopNotifications::fromOwner() const {
  const sdbus::Message* message = proxy_ ? proxy_->getCurrentlyProcessedMessage() : nullptr;
  return message && !owner_.empty() && message->getSender() == owner_;
}

void FreedesktopNotifications::send(std::uint32_t id) {
  const UserNotice& notice = shown_.at(id);
  std::vector<std::string> actions{"default", ""};
  if (!notice.actionButtonTitle.empty()) actions.insert(actions.end(), {"action", notice.actionButtonTitle});
  if (!notice.otherButtonTitle.empty()) actions.insert(actions.end(), {"other", notice.otherButtonTitle});
  for (const auto& [identifier, title] : notice.additionalActions) actions.insert(actions.end(), {identifier, title});
  std::map<std::string, sdbus::Variant> hints{{"urgency", sdbus::Variant(std::uint8_t(notice.urgent ? 2 : 1))}};
  std::weak_ptr<bool> alive = alive_;
  try {
    proxy_->callMethodAsync("Notify")
        .onInterface(kInterface)
        .withTimeout(kCallTimeout)
        .withArguments(applicationName_, std::uint32_t(0), std::string(), notice.title, notice.informativeText, actions,
                       hints, std::int32_t(-1))
        .uponReplyInvoke([this, alive, id](const sdbus::Error* error, std::uint32_t serviceId) {
          if (!alive.lock()) return;
          if (error) {
            platform_log::write(platform_log::Level::Warning, kTag, "the notification service refused a notice: %s",
                                error->what());
            shown_.erase(id);
            return;
          }
          if (removedBeforeAnswer_.erase(id)) {
            proxy_->callMethodAsync("CloseNotification").onInterface(kInterface).withArguments(serviceId)
                .uponReplyInvoke([](const sdbus::Error*) {});
            return;
          }
          serviceIds_[id] = serviceId;
        });
  } catch (const sdbus::Error& e) {
    platform_log::write(platform_log::Level::Warning, kTag, "cannot reach the notification service: %s", e.what());
    shown_.erase(id);
    return;
  }
  if (afterCall_) afterCall_();
}

void FreedesktopNotifications::remove(std::uint32_t id) {
  if (!shown_.erase(id)) return;
  const auto wait = std::find(waiting_.begin(), waiting_.end(), id);
  if (wait != waiting_.end()) {
    waiting_.erase(wait);
    return;
  }
  auto known = serviceIds_.find(id);
  if (known == serviceIds_.end()) {
    removedBeforeAnswer_[id] = true;
    return;
  }
  const std::uint32_t serviceId = known->second;
  serviceIds_.erase(known);
  if (!proxy_) return;
  try {
    proxy_->callMethodAsync("CloseNotification")
        .onInterface(kInterface)
        .withArguments(serviceId)
        .uponReplyInvoke([](const sdbus::Error*) {});
  } catch (const sdbus::Error&) {
  }
  if (afterCall_) afterCall_();
}

std::vector<std::pair<std::uint32_t, UserNotice>> FreedesktopNotifications::delivered() const {
  return {shown_.begin(), shown_.end()};
}

void FreedesktopNotifications::actionInvoked(std::uint32_t serviceId, const std::string& key) {
  for (const auto& [id, sid] : serviceIds_) {
    if (sid != serviceId) continue;
    auto found = shown_.find(id);
    if (found == shown_.end()) return;
    const UserNotice notice = found->second;  // a handler may withdraw it
    if (key == "default") {
      activated(notice, kActivationContentsClicked);
    } else if (key == "action") {
      activated(notice, kActivationActionButtonClicked);
    } else {
      for (const auto& action : notice.additionalActions)
        if (action.first == key) return activated(notice, kActivationAdditionalActionClicked, key);
    }
    return;
  }
}

void FreedesktopNotifications::closed(std::uint32_t serviceId) {
  for (auto it = serviceIds_.begin(); it != serviceIds_.end(); ++it)
    if (it->second == serviceId) {
      shown_.erase(it->first);
      serviceIds_.erase(it);
      return;
    }
}

}  // namespace desktop
