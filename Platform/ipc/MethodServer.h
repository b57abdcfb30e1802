#pragma once
// An object on the bus whose methods are served from a table: each method names its
// interface, its argument and result signatures and a handler that reads the arguments
// and replies, at once or later (long work replies when it is done; the loop never waits
// for it). Every call is first let through a SenderGate (SenderGate.h): only calls of
// connections of the accepted user reach a handler; others are refused with
// org.freedesktop.DBus.Error.AccessDenied and logged, a line a minute per sender and method.
//
// Arguments that cannot be read as declared, or values a handler refuses, are answered
// with org.freedesktop.DBus.Error.InvalidArgs. Property-list values travel as in
// UserInfoCodec.h: dictionaries a{sv}, other values v.
//
// The calls of one sender that wait for their answer (served, not yet answered: a handler
// that replies later, a one-way change answered once it is on disk) are bounded: while a
// sender has kMaxWaitingCalls of them, the connection is read no further (BusDriver's
// holdReading), until half of them are answered; the bus daemon keeps the rest meanwhile.
// Once the last of them is answered, the memory they took is handed back to the system.
//
// Lives on the thread that drives the connection (a BusDriver's loop); `afterSend` runs
// after each reply sent outside the bus's own callbacks (the driver's refresh).

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/ipc/SenderCheck.h"
#include "Platform/ipc/SenderGate.h"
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
  // `answered` runs once, as the call is answered (or goes unanswered).
  IncomingCall(const sdbus::MethodCall& call, std::function<void()> afterSend, std::function<void()> answered = {});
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
  // Said by the handler of a one-way method that answers the call itself, later: the
  // server then does not answer it as the handler returns.
  void answerLater() { answeredLater_ = true; }
  bool answeredLater() const { return answeredLater_; }

 private:
  std::unique_ptr<sdbus::MethodCall> call_;
  // Marks the call answered; false when it was already.
  bool markReplied();

  std::function<void()> afterSend_;
  std::function<void()> answered_;
  std::string sender_;
  std::string member_;
  bool replied_ = false;
  bool answeredLater_ = false;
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
    // handler has taken its arguments, whatever the outcome (or later, where the handler
    // said it answers later).
    bool oneway = false;
    std::function<void(const IncomingCallRef&)> handler;
  };

  // A line for the log, with its level (1 warning, 2 info).
  using Log = std::function<void(int level, const std::string& line)>;

  // `clock` times the refusals' log lines (empty: the steady clock).
  MethodServer(sdbus::IConnection& connection, std::string objectPath, uid_t acceptedUid,
               std::unique_ptr<SenderCheck> senderCheck, std::function<void()> afterSend, Log log = {},
               RefusalLog::Clock clock = {});
  ~MethodServer();
  MethodServer(const MethodServer&) = delete;
  MethodServer& operator=(const MethodServer&) = delete;

  void add(Method method);
  // Puts the object on the bus with every method added so far.
  void finishRegistration();

  // Calls refused for their sender so far.
  std::uint64_t refusedCalls() const { return gate_.refusedCalls(); }

  // A sender's calls waiting for their answer, at which its connection is read no further.
  static constexpr std::size_t kMaxWaitingCalls = 128;

 private:
  class Backlog;
  void dispatch(const Method& method, const IncomingCallRef& call);
  void received(const Method& method, const sdbus::MethodCall& message);
  void logFailure(const char* what, const Method& method, const IncomingCall& call, const std::string& why);

  sdbus::IConnection& connection_;
  std::string objectPath_;
  std::function<void()> afterSend_;
  Log log_;
  std::unique_ptr<sdbus::IObject> object_;
  std::vector<std::unique_ptr<Method>> methods_;
  std::shared_ptr<Backlog> backlog_;
  SenderGate gate_;
};

}  // namespace ipc
