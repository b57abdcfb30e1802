#pragma once
// Status items as StatusNotifierItem objects of the caller's session-bus connection
// (/StatusNotifierItem/<id>, interface org.kde.StatusNotifierItem: Category, Id, Title,
// Status, IconName, IconThemePath, ItemIsMenu, Menu), each registered by its object path
// with the panel's org.kde.StatusNotifierWatcher. An item's menu is a com.canonical.dbusmenu
// object at <item path>/Menu. Without a watcher the items exist on the bus but no panel
// shows them. Runs on the connection's loop; calls to the watcher are asynchronous. What
// the user does with a menu is handed on on the main run loop where there is one.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/desktop/StatusItems.h"

namespace sdbus {
class IConnection;
class IObject;
class IProxy;
}  // namespace sdbus

namespace desktop {

class StatusNotifierItems : public StatusItems {
 public:
  StatusNotifierItems(sdbus::IConnection& connection, std::string applicationId, std::function<void()> afterCall);
  ~StatusNotifierItems() override;

  std::uint32_t add(const StatusItem& item) override;
  std::uint32_t add(const StatusItem& item, StatusItemHandlers handlers) override;
  void update(std::uint32_t id, const StatusItem& item) override;
  void remove(std::uint32_t id) override;

  static std::string objectPath(std::uint32_t id);
  static std::string menuPath(std::uint32_t id);

  // The most ids one group call of a menu takes, and the most property names: a call with
  // more is refused (org.freedesktop.DBus.Error.LimitsExceeded). A menu has a few entries.
  static constexpr std::size_t kMaxGroupIds = 1024;
  static constexpr std::size_t kMaxPropertyNames = 64;

 private:
  struct Shown;
  void registerItem(std::uint32_t id, Shown& shown);
  void registerMenu(std::uint32_t id, const std::shared_ptr<Shown>& shown);

  sdbus::IConnection& connection_;
  std::string applicationId_;
  std::function<void()> afterCall_;
  std::uint32_t lastId_ = 0;
  std::map<std::uint32_t, std::shared_ptr<Shown>> shown_;
  // Items removed while a menu call of theirs runs: they go at the next call from outside.
  int inMenuCall_ = 0;
  std::vector<std::shared_ptr<Shown>> retired_;
  std::unique_ptr<sdbus::IProxy> watcher_;
};

}  // namespace desktop
