#pragma once
// Puts QBDaemonAPI on the session bus: the object /com/corvane/manager/Daemon with the
// interfaces com.corvane.manager.DaemonAccess3 and ...DaemonAccess3NewSoftware. Each
// method is named by the joined keywords of its selector (getDeviceSettings:unitId: is
// getDeviceSettingsUnitId). Results that may be absent carry a leading boolean (false:
// absent, the value that follows is empty); device records travel as aa{sv} snapshots;
// property-list values as a{sv} or v. Only calls of this user are served, and only with
// arguments within the bounds of DaemonAccessBounds' table. The methods that change what the
// agent stores (its table says which) have what they changed written at once, and are
// answered once it is on disk, or with an error when it could not be written
// (AnswersOnceStored); the agent's own rewrites keep the store's spacing.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/app/AnswersOnceStored.h"
#include "Mac/Daemon/app/DaemonAccessBounds.h"
#include "Platform/ipc/MethodServer.h"

namespace agent {

class QBDaemonAPI;

class DaemonAccessServer {
 public:
  struct MethodInfo {
    std::string interface, name, inSignature, outSignature;
    bool oneway;
  };

  DaemonAccessServer(QBDaemonAPI& api, sdbus::IConnection& connection, uid_t acceptedUid,
                     std::unique_ptr<ipc::SenderCheck> senderCheck, std::function<void()> afterSend);
  ~DaemonAccessServer();

  // Registers the object (the bus name is the program's).
  void install();

  // The table as registered: for introspection checks and tests.
  static std::vector<MethodInfo> methods();
  std::uint64_t refusedCalls() const { return server_.refusedCalls(); }

 private:
  static std::vector<ipc::MethodServer::Method> table(QBDaemonAPI* api, const DaemonAccessBounds* bounds,
                                                      AnswersOnceStored* onceStored);
  DaemonAccessBounds bounds_;
  ipc::MethodServer server_;
  // Ends before the server: the calls it holds are answered while the server is there.
  AnswersOnceStored onceStored_;
  bool installed_ = false;
};

}  // namespace agent
