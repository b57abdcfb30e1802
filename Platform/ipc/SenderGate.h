#pragma once
// Lets through the method calls of connections of one user: each call's sender is looked up
// (org.freedesktop.DBus.GetConnectionUnixUser and GetConnectionUnixProcessID, cached per
// unique name) and the call is served once its user is known to be the accepted one, at
// once when it is known already; calls of other users are answered with
// org.freedesktop.DBus.Error.AccessDenied and never served. The refusals of one method to
// the connections of one user are logged a line a minute with their count (RefusalLog.h).
//
// A caller that sends a call without waiting and leaves the bus at once is gone before its
// user can be asked for: the bus relays no credentials with a message and forgets a
// connection as it closes. Such a call is served when the accepted user is this one and
// only this user can reach the bus at all (BusReach.h), and refused otherwise; the calls of
// one method served so are logged a line a minute with their count, as the refusals are.
//
// Lives on the thread that drives the connection; `afterSend` runs after each answer sent
// outside the bus's own callbacks (the driver's refresh).

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ipc/BusReach.h"
#include "Platform/ipc/RefusalLog.h"
#include "Platform/ipc/SenderCheck.h"

namespace sdbus {
class IConnection;
class MethodCall;
}  // namespace sdbus

namespace ipc {

class SenderGate {
 public:
  // A line for the log, with its level (1 warning, 2 info).
  using Log = std::function<void(int level, const std::string& line)>;
  // Serves a call let through; runs on the connection's thread, within admit() or later.
  using Serve = std::function<void(const sdbus::MethodCall& call)>;

  SenderGate(sdbus::IConnection& connection, uid_t acceptedUid, std::unique_ptr<SenderCheck> senderCheck,
             std::function<void()> afterSend, Log log = {}, RefusalLog::Clock clock = {});
  ~SenderGate();
  SenderGate(const SenderGate&) = delete;
  SenderGate& operator=(const SenderGate&) = delete;

  // `name` names the call in the log (its method).
  void admit(const sdbus::MethodCall& call, const std::string& name, Serve serve);

  // Calls refused for their sender so far.
  std::uint64_t refusedCalls() const { return refused_; }

 private:
  struct Waiting;
  void verdict(const std::string& sender, std::optional<uid_t> uid);
  // Serves or refuses the calls waiting for `sender`'s check.
  void settle(const std::string& sender, std::optional<uid_t> uid, const std::optional<std::string>& refusal);
  // Why a call of `uid`'s connection is refused; nullopt when it is served.
  std::optional<std::string> refusalFor(uid_t uid) const;
  void refuse(const sdbus::MethodCall& call, const std::string& name, std::optional<uid_t> uid, const std::string& why);
  void answerWithError(const sdbus::MethodCall& call, const std::string& errorName, const std::string& text);

  uid_t acceptedUid_;
  std::unique_ptr<SenderCheck> senderCheck_;
  std::function<void()> afterSend_;
  std::unique_ptr<BusReach> reach_;
  Log log_;
  RefusalLog refusals_;
  RefusalLog servedOnTrust_;
  // Senders whose uid was looked up, and calls waiting for a look-up.
  std::map<std::string, uid_t> senderUids_;
  std::map<std::string, std::vector<Waiting>> waiting_;
  std::uint64_t refused_ = 0;
};

}  // namespace ipc
