#include "Platform/desktop/StatusNotifierItems.h"

#include <sdbus-c++/sdbus-c++.h>

#include <cstdio>

namespace desktop {

namespace {
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
}  // namespace

StatusNotifierItems::StatusNotifierItems(sdbus::IConnection& connection, std::string applicationId,
                                         std::function<void()> afterCall)
    : connection_(connection), applicationId_(std::move(applicationId)), afterCall_(std::move(afterCall)) {}

StatusNotifierItems::~StatusNotifierItems() = default;

std::string StatusNotifierItems::objectPath(std::uint32_t id) { return "/StatusNotifierItem/" + std::to_string(id); }

std::uint32_t StatusNotifierItems::add(const StatusItem& item) {
  const std::uint32_t id = ++lastId_;
  const std::string path = objectPath(id);
  try {
    auto object = sdbus::createObject(connection_, path);
    const std::string appId = applicationId_;
    object->registerProperty("Category").onInterface(kItemInterface).withGetter([] {
      return std::string("ApplicationStatus");
    });
    object->registerProperty("Id").onInterface(kItemInterface).withGetter([appId] { return appId; });
    object->registerProperty("Title").onInterface(kItemInterface).withGetter([item] { return item.title; });
    object->registerProperty("Status").onInterface(kItemInterface).withGetter([] { return std::string("Active"); });
    object->registerProperty("IconName").onInterface(kItemInterface).withGetter([item] { return item.iconName; });
    object->finishRegistration();
    objects_[id] = std::move(object);
    if (!watcher_) watcher_ = sdbus::createProxy(connection_, kWatcher, kWatcherPath);
    watcher_->callMethodAsync("RegisterStatusNotifierItem")
        .onInterface(kWatcher)
        .withArguments(path)
        .uponReplyInvoke([](const sdbus::Error* error) {
          if (error) std::fprintf(stderr, "status items: no panel shows them: %s\n", error->getMessage().c_str());
        });
  } catch (const sdbus::Error& e) {
    std::fprintf(stderr, "status items: %s\n", e.what());
  }
  if (afterCall_) afterCall_();
  return id;
}

void StatusNotifierItems::remove(std::uint32_t id) {
  // Dropping the object takes it off the bus: a panel that asks for it finds it gone (the
  // protocol has no unregistering; the watcher forgets the agent's items when it ends).
  objects_.erase(id);
  if (afterCall_) afterCall_();
}

}  // namespace desktop
