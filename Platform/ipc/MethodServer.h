#pragma once
// An object on the bus whose methods are served from a table: each method names its
// interface, its argument and result signatures and a handler that reads the arguments
// and replies, at once or later (long work replies when it is done; the loop never waits
// for it). Every call is first checked to come from a connection of the accepted user
// (org.freedesktop.DBus.GetConnectionUnixUser and GetConnectionUnixProcessID, cached per
// unique name); calls of other users are refused with
// org.freedesktop.DBus.Error.AccessDenied and never reach a handler.
//
// A caller that sends a call without waiting and leaves the bus at once is gone before its
// user can be asked for: the bus relays no credentials with a message and forgets a
// connection as it closes. Such a call is served when only this user can reach the bus
// at all (BusReach.h), and refused otherwise. Every refusal is logged with the method's name.
//
// Arguments that cannot be read as declared, or values a handler refuses, are answered
// with org.freedesktop.DBus.Error.InvalidArgs. Property-list values travel as in
// UserInfoCodec.h: dictionaries a{sv}, other values v.
//
// Lives on the thread that drives the connection (a BusDriver's loop); `afterSend` runs
// after each reply sent outside the bus's own callbacks (the driver's refresh).

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/ipc/SenderCheck.h"
#include "Platform/plist/Value.h"

namespace sdbus {
class IConnection;
class IObject;
class MethodCall;
class Message;
}  // namespace sdbus

namespace ipc {

// A bad argument: the call is answered with InvalidArgs and this text.
class ArgumentError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class IncomingCall {
 public:
  explicit IncomingCall(const sdbus::MethodCall& call, std::function<void()> afterSend);
  ~IncomingCall();

  const std::string& sender() const { return sender_; }
  const std::string& member() const { return member_; }

  // Arguments in order; each throws ArgumentError when the next one is not of the type.
  std::uint32_t u32();
  std::int32_t i32();
  std::int64_t i64();
  std::uint16_t u16();
  bool boolean();
  double real();
  std::string string();
  plist::Data bytes();
  plist::Dictionary dictionary();
  plist::Array dictionaries();  // aa{sv}
  plist::Value variant();

  // Replies (once). Each value is written with its own signature: the table's output
  // signature must match what the handler writes.
  void reply();
  void replyWith(const std::function<void(sdbus::Message&)>& write);
  void fail(const std::string& errorName, const std::string& text);
  bool replied() const { return replied_; }

 private:
  std::unique_ptr<sdbus::MethodCall> call_;
  std::function<void()> afterSend_;
  std::string sender_;
  std::string member_;
  bool replied_ = false;
};
using IncomingCallRef = std::shared_ptr<IncomingCall>;

// Writers for replies.
void writeValue(sdbus::Message& message, const plist::Value& value);            // v
void writeDictionary(sdbus::Message& message, const plist::Dictionary& value);  // a{sv}
void writeDictionaries(sdbus::Message& message, const std::vector<plist::Dictionary>& values);  // aa{sv}

class MethodServer {
 public:
  struct Method {
    std::string interface;
    std::string name;
    std::string inSignature;
    std::string outSignature;
    // A no-reply method: the caller (when it waits at all) gets an empty answer once the
    // handler has taken its arguments, whatever the outcome.
    bool oneway = false;
    std::function<void(const IncomingCallRef&)> handler;
  };

  // A line for the log, with its level (1 warning, 2 info).
  using Log = std::function<void(int level, const std::string& line)>;

  MethodServer(sdbus::IConnection& connection, std::string objectPath, uid_t acceptedUid,
               std::unique_ptr<SenderCheck> senderCheck, std::function<void()> afterSend, Log log = {});
  ~MethodServer();
  MethodServer(const MethodServer&) = delete;
  MethodServer& operator=(const MethodServer&) = delete;

  void add(Method method);
  // Puts the object on the bus with every method added so far.
  void finishRegistration();

  // Calls refused for their sender so far.
  std::uint64_t refusedCalls() const { return refused_; }

 private:
  void dispatch(const Method& method, const IncomingCallRef& call);
  void received(const Method& method, const sdbus::MethodCall& message);
  void verdict(const std::string& sender, std::optional<uid_t> uid);
  // Why a call of `uid`'s connection is refused; nullopt when it is served.
  std::optional<std::string> refusalFor(uid_t uid) const;
  void refuse(const Method& method, const IncomingCallRef& call, const std::string& why);
  void logFailure(const char* what, const Method& method, const IncomingCall& call, const std::string& why);

  sdbus::IConnection& connection_;
  std::string objectPath_;
  uid_t acceptedUid_;
  std::unique_ptr<SenderCheck> senderCheck_;
  std::function<void()> afterSend_;
  Log log_;
  std::unique_ptr<sdbus::IObject> object_;
  std::vector<std::unique_ptr<Method>> methods_;
  // Senders whose uid was looked up, and calls waiting for a look-up.
  std::map<std::string, uid_t> senderUids_;
  std::map<std::string, std::vector<std::pair<const Method*, IncomingCallRef>>> waiting_;
  std::uint64_t refused_ = 0;
};

}  // namespace ipc
