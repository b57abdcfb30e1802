#pragma once
// Status items as StatusNotifierItem objects of the caller's session-bus connection
// (/StatusNotifierItem/<id>, interface org.kde.StatusNotifierItem: Category, Id, Title,
// Status, IconName, IconThemePath, ItemIsMenu, Menu), each registered by its object path
// with the panel's org.kde.StatusNotifierWatcher. An item's menu is a com.canonical.dbusmenu
// object at <item path>/Menu. Without a watcher the items exist on the bus but no panel
// shows them. Runs on the connection's loop, the one it is made with; calls to the watcher
// are asynchronous. What the user does with a menu is handed on on a later turn of that loop.
//
// A menu serves the connections of one user only, as the agent's main interface does
// (ipc::SenderGate): on a session bus other users can reach, their calls are refused with
// org.freedesktop.DBus.Error.AccessDenied and logged, a line a minute per sender and method.
// Lines go to the platform log (tag "status items"); that no panel shows the items is
// written once while it lasts, and again once a panel took an item and is gone again.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/desktop/StatusItems.h"
#include "Platform/ipc/SenderGate.h"

namespace sdbus {
class IConnection;
class IObject;
class IProxy;
class Message;
class MethodCall;
}  // namespace sdbus

namespace runloop {
class RunLoop;
}

namespace platform_log {
class LastingFailure;
}

namespace desktop {

class StatusNotifierItems : public StatusItems {
 public:
  // `loop` is the one `connection` is served on, which outlives the items. The menus serve
  // this process's user, asking the bus for each caller's; refusals go to the platform log.
  StatusNotifierItems(sdbus::IConnection& connection, runloop::RunLoop& loop, std::string applicationId,
                      std::function<void()> afterCall);
  // The menus serve `acceptedUid`, as `senderCheck` tells each caller's user.
  StatusNotifierItems(sdbus::IConnection& connection, runloop::RunLoop& loop, std::string applicationId,
                      std::function<void()> afterCall, uid_t acceptedUid, std::unique_ptr<ipc::SenderCheck> senderCheck,
                      ipc::SenderGate::Log log, ipc::RefusalLog::Clock clock = {});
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
  // A menu method whose calls pass the gate first; `serve` reads the arguments of a call
  // let through, does its work and gives what writes the answer (empty: no values).
  using Answer = std::function<void(sdbus::Message& reply)>;
  using MenuMethod = std::function<Answer(Shown& shown, sdbus::MethodCall& call)>;
  void registerMenuMethod(sdbus::IObject& menu, const std::weak_ptr<Shown>& shown, const char* name,
                          const char* inSignature, const char* outSignature, MenuMethod serve);

  sdbus::IConnection& connection_;
  runloop::RunLoop& loop_;
  std::string applicationId_;
  std::function<void()> afterCall_;
  std::uint32_t lastId_ = 0;
  std::map<std::uint32_t, std::shared_ptr<Shown>> shown_;
  // Items removed while a menu call of theirs runs: they go at the next call from outside.
  int inMenuCall_ = 0;
  std::vector<std::shared_ptr<Shown>> retired_;
  std::unique_ptr<sdbus::IProxy> watcher_;
  // Shared with the registrations' replies, which may come after the items are gone.
  std::shared_ptr<platform_log::LastingFailure> noPanel_;
  ipc::SenderGate gate_;
};

}  // namespace desktop
