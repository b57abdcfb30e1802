#include "Platform/desktop/FreedesktopNotifications.h"

#include <sdbus-c++/sdbus-c++.h>

#include <cstdio>

namespace desktop {

namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr auto kCallTimeout = std::chrono::seconds(25);
}  // namespace

FreedesktopNotifications::FreedesktopNotifications(sdbus::IConnection& connection, std::string applicationName,
                                                   std::function<void()> afterCall)
    : connection_(connection),
      applicationName_(std::move(applicationName)),
      afterCall_(std::move(afterCall)),
      proxy_(sdbus::createProxy(connection, kService, kPath)) {
  proxy_->uponSignal("ActionInvoked").onInterface(kInterface).call([this](std::uint32_t id, const std::string& key) {
    actionInvoked(id, key);
  });
  proxy_->uponSignal("NotificationClosed").onInterface(kInterface).call([this](std::uint32_t id, std::uint32_t) {
    closed(id);
  });
  proxy_->finishRegistration();
  if (afterCall_) afterCall_();
}

FreedesktopNotifications::~FreedesktopNotifications() { *alive_ = false; }

std::uint32_t FreedesktopNotifications::deliver(const UserNotice& notice) {
  const std::uint32_t id = ++lastId_;
  std::vector<std::string> actions{"default", ""};
  if (!notice.actionButtonTitle.empty()) actions.insert(actions.end(), {"action", notice.actionButtonTitle});
  if (!notice.otherButtonTitle.empty()) actions.insert(actions.end(), {"other", notice.otherButtonTitle});
  for (const auto& [identifier, title] : notice.additionalActions) actions.insert(actions.end(), {identifier, title});
  std::map<std::string, sdbus::Variant> hints{{"urgency", sdbus::Variant(std::uint8_t(notice.urgent ? 2 : 1))}};
  shown_[id] = notice;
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
            std::fprintf(stderr, "notices: the notification service refused a notice: %s\n", error->what());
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
    std::fprintf(stderr, "notices: cannot reach the notification service: %s\n", e.what());
    shown_.erase(id);
    return 0;
  }
  if (afterCall_) afterCall_();
  return id;
}

void FreedesktopNotifications::remove(std::uint32_t id) {
  if (!shown_.erase(id)) return;
  auto known = serviceIds_.find(id);
  if (known == serviceIds_.end()) {
    removedBeforeAnswer_[id] = true;
    return;
  }
  const std::uint32_t serviceId = known->second;
  serviceIds_.erase(known);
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
