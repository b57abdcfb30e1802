/*
 * Serves D-Bus methods from a table and sees to it that a call is answered at most once. A message
 * goes through the sender gate, is counted in the backlog, is wrapped in an IncomingCall and
 * reaches its handler, whose exceptions become error replies. Answering the call, or dropping its
 * last reference, takes it off the count. The backlog stops reading the connection while some
 * sender has too many calls open. Methods are added first and put on the bus together by
 * finishRegistration.
 */
#include "Platform/ipc/MethodServer.h"

#include <sdbus-c++/sdbus-c++.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/LogText.h"
#include "Platform/ipc/UserInfoCodec.h"

namespace ipc {

namespace {
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr const char* kFailed = "org.freedesktop.DBus.Error.Failed";
// Characters of a refusal's reason that reach the log (it may quote what the caller sent).
constexpr size_t kLoggedReasonLimit = 200;
}  // namespace

// Keeps its own message object, so a handler can hold the call and answer after the bus callback
// has returned.
IncomingCall::IncomingCall(const sdbus::MethodCall& call, std::function<void()> afterSend,
                           std::function<void()> answered)
    : call_(std::make_unique<sdbus::MethodCall>(call)),
      afterSend_(std::move(afterSend)),
      answered_(std::move(answered)),
      sender_(call.getSender()),
      member_(call.getMemberName()) {}

// Runs when the last reference is dropped. A handler that loses a call thus still gives its caller
// an error and frees its place in the backlog. Sending may throw, and nothing may leave a
// destructor.
IncomingCall::~IncomingCall() {
  if (replied_) return;
  try {
    fail(kFailed, "the call was not answered");
  } catch (...) {
  }
}

// The flag is set before anything is sent, so a later reply or fail does nothing, and `answered_`
// runs once.
bool IncomingCall::markReplied() {
  if (replied_) return false;
  replied_ = true;
  if (answered_) answered_();
  return true;
}

// The type is compared before reading, so a mismatch is reported as an ArgumentError that names
// the expected type: u32() on a string argument says "expected an argument of type u".
template <class T>
static T readBasic(sdbus::MethodCall& call, const char* type) {
  std::string actual, contents;
  call.peekType(actual, contents);
  if (actual != type) throw ArgumentError(std::string("expected an argument of type ") + type);
  T value{};
  call >> value;
  return value;
}

std::uint32_t IncomingCall::u32() { return readBasic<std::uint32_t>(*call_, "u"); }
std::int32_t IncomingCall::i32() { return readBasic<std::int32_t>(*call_, "i"); }
std::int64_t IncomingCall::i64() { return readBasic<std::int64_t>(*call_, "x"); }
std::uint16_t IncomingCall::u16() { return readBasic<std::uint16_t>(*call_, "q"); }
bool IncomingCall::boolean() { return readBasic<bool>(*call_, "b"); }
double IncomingCall::real() { return readBasic<double>(*call_, "d"); }
std::string IncomingCall::string() { return readBasic<std::string>(*call_, "s"); }

plist::Data IncomingCall::bytes() {
  std::string actual, contents;
  call_->peekType(actual, contents);
  if (actual != "a" || contents != "y") throw ArgumentError("expected an argument of type ay");
  std::vector<std::uint8_t> data;
  *call_ >> data;
  return data;
}

plist::Dictionary IncomingCall::dictionary() {
  try {
    return UserInfoCodec::read(*call_);
  } catch (const std::exception& e) {
    // Rethrown as ArgumentError so that dispatch answers InvalidArgs; another std::exception from
    // the codec would be answered as Failed.
    throw ArgumentError(std::string("expected a dictionary (a{sv}): ") + e.what());
  }
}

plist::Array IncomingCall::dictionaries() {
  std::string actual, contents;
  call_->peekType(actual, contents);
  if (actual != "a" || contents != "a{sv}") throw ArgumentError("expected an array of dictionaries (aa{sv})");
  plist::Array out;
  try {
    call_->enterContainer("a{sv}");
    for (;;) {
      call_->peekType(actual, contents);
      // No type left to peek means the end of the array, given either as an empty string or as one
      // that starts with a NUL.
      if (actual.empty() || actual[0] == '\0') break;
      out.emplace_back(UserInfoCodec::read(*call_));
    }
    call_->exitContainer();
  } catch (const std::exception& e) {
    throw ArgumentError(std::string("expected an array of dictionaries (aa{sv}): ") + e.what());
  }
  return out;
}

plist::Value IncomingCall::variant() {
  try {
    return UserInfoCodec::readVariant(*call_);
  } catch (const std::exception& e) {
    throw ArgumentError(std::string("expected a value (v): ") + e.what());
  }
}

void IncomingCall::reply() {
  replyWith([](sdbus::Message&) {});
}

void IncomingCall::replyWith(const std::function<void(sdbus::Message&)>& write) {
  // markReplied stands first so that a call whose sender expects no reply is still marked and
  // leaves the backlog.
  if (!markReplied() || call_->doesntExpectReply()) return;
  auto reply = call_->createReply();
  try {
    write(reply);
  } catch (const std::invalid_argument& e) {
    // A value the wire cannot carry: the caller gets an error, not a half-written answer.
    auto error = call_->createErrorReply(sdbus::Error(kFailed, e.what()));
    error.send();
    if (afterSend_) afterSend_();
    return;
  }
  reply.send();
  if (afterSend_) afterSend_();
}

void IncomingCall::fail(const std::string& errorName, const std::string& text) {
  if (!markReplied() || call_->doesntExpectReply()) return;
  call_->createErrorReply(sdbus::Error(errorName, text)).send();
  if (afterSend_) afterSend_();
}

void writeValue(sdbus::Message& message, const plist::Value& value) {
  // validate takes a dictionary, so the value is wrapped in one. It runs before writing, so a
  // value it refuses leaves nothing in the message.
  UserInfoCodec::validate(plist::Dictionary{{"value", value}});
  UserInfoCodec::writeVariant(message, value);
}

void writeDictionary(sdbus::Message& message, const plist::Dictionary& value) {
  UserInfoCodec::validate(value);
  UserInfoCodec::write(message, value);
}

void writeDictionaries(sdbus::Message& message, const std::vector<plist::Dictionary>& values) {
  // All are checked before the container opens, so a bad last element cannot leave an open array
  // behind.
  for (const auto& value : values) UserInfoCodec::validate(value);
  message.openContainer("a{sv}");
  for (const auto& value : values) UserInfoCodec::write(message, value);
  message.closeContainer();
}

// The calls of each sender that wait for their answer. The server holds it, and each call
// it served holds it weakly: a call may be answered after the server is gone.
class MethodServer::Backlog {
 public:
  explicit Backlog(sdbus::IConnection& connection) : connection_(connection) {}
  ~Backlog() {
    // The hold is on the connection, which outlives this object; left in place, nothing would be
    // read from it again.
    if (sendersOver_ > 0) BusDriver::releaseReading(connection_);
  }
  Backlog(const Backlog&) = delete;
  Backlog& operator=(const Backlog&) = delete;

  // The 128th waiting call puts the sender over the bound. Calls that still arrive after that only
  // raise its count, so one sender is not counted twice in `sendersOver_`.
  void taken(const std::string& sender) {
    Sender& waiting = senders_[sender];
    if (++waiting.calls < kMaxWaitingCalls || waiting.over) return;
    waiting.over = waiting.wasOver = true;
    // Reading is held when the first sender goes over and released when the last one is back, so
    // several senders share one hold.
    if (sendersOver_++ == 0) BusDriver::holdReading(connection_);
  }

  void answered(const std::string& sender) {
    const auto found = senders_.find(sender);
    if (found == senders_.end()) return;
    Sender& waiting = found->second;
    --waiting.calls;
    // Released at 64 rather than at 127, so that reading does not switch on and off with each
    // answer near the bound.
    if (waiting.over && waiting.calls <= kMaxWaitingCalls / 2) {
      waiting.over = false;
      if (--sendersOver_ == 0) BusDriver::releaseReading(connection_);
    }
    if (waiting.calls > 0) return;
    // Copied first, because erasing the entry destroys what `waiting` refers to.
    const bool wasOver = waiting.wasOver;
    senders_.erase(found);
    // What a backlog took is mostly freed in small pieces the allocator keeps: handed back.
#if defined(__GLIBC__)
    if (wasOver) ::malloc_trim(0);
#else
    static_cast<void>(wasOver);
#endif
  }

 private:
  struct Sender {
    std::size_t calls = 0;
    bool over = false;     // at the bound, until half of its calls are answered
    bool wasOver = false;  // reached the bound since it had no call waiting
  };
  sdbus::IConnection& connection_;
  std::map<std::string, Sender> senders_;
  // Number of entries with `over` set; reading is held exactly while it is above zero.
  std::size_t sendersOver_ = 0;
};

// The gate is given the members `afterSend_` and `log_`, as the parameters have been moved from by
// then. This relies on `gate_` being declared after them.
MethodServer::MethodServer(sdbus::IConnection& connection, std::string objectPath, uid_t acceptedUid,
                           std::unique_ptr<SenderCheck> senderCheck, std::function<void()> afterSend, Log log,
                           RefusalLog::Clock clock)
    : connection_(connection),
      objectPath_(std::move(objectPath)),
      afterSend_(std::move(afterSend)),
      log_(std::move(log)),
      backlog_(std::make_shared<Backlog>(connection)),
      gate_(connection, acceptedUid, std::move(senderCheck), afterSend_, log_, std::move(clock)) {}

// The registered callbacks use this server and its methods, so the object leaves the bus before
// they are destroyed. It is null if finishRegistration was never run.
MethodServer::~MethodServer() {
  if (object_) object_->unregister();
}

// Each method has its own allocation, so the pointers held by the callbacks stay valid when the
// vector grows.
void MethodServer::add(Method method) { methods_.push_back(std::make_unique<Method>(std::move(method))); }

void MethodServer::finishRegistration() {
  object_ = sdbus::createObject(connection_, objectPath_);
  for (const auto& method : methods_) {
    const Method* m = method.get();
    sdbus::Flags flags;
    if (m->oneway) flags.set(sdbus::Flags::METHOD_NO_REPLY);
    object_->registerMethod(m->interface, m->name, m->inSignature, m->outSignature,
                            [this, m](sdbus::MethodCall call) { received(*m, call); }, flags);
  }
  object_->finishRegistration();
}

void MethodServer::received(const Method& method, const sdbus::MethodCall& message) {
  gate_.admit(message, method.name, [this, &method](const sdbus::MethodCall& admitted) {
    const std::string sender = admitted.getSender();
    // Counted before the handler runs, since it may answer at once. In the other order the answer
    // would find no entry, and the count would then stay one too high.
    backlog_->taken(sender);
    dispatch(method,
             std::make_shared<IncomingCall>(admitted, afterSend_, [backlog = std::weak_ptr<Backlog>(backlog_), sender] {
               if (auto waiting = backlog.lock()) waiting->answered(sender);
             }));
  });
}

// The two specific exception types must be caught before std::exception, their base. If the
// handler had already replied before throwing, fail sends nothing and only the log line remains. A
// one-way method that throws skips the empty reply and gets the error instead.
void MethodServer::dispatch(const Method& method, const IncomingCallRef& call) {
  try {
    if (method.oneway) {
      method.handler(call);
      if (!call->answeredLater()) call->reply();
      return;
    }
    method.handler(call);
  } catch (const ArgumentError& e) {
    logFailure("refused", method, *call, e.what());
    call->fail(kInvalidArgs, e.what());
  } catch (const sdbus::Error& e) {
    logFailure("refused", method, *call, e.getMessage());
    call->fail(kInvalidArgs, e.getMessage());
  } catch (const std::exception& e) {
    logFailure("failed", method, *call, e.what());
    call->fail(kFailed, e.what());
  }
}

void MethodServer::logFailure(const char* what, const Method& method, const IncomingCall& call,
                              const std::string& why) {
  // Only the logged reason is cut and escaped; the caller is sent the full text.
  if (log_) log_(1, std::string(what) + " " + method.name + " from " + call.sender() + ": " +
                        printableForLog(why, kLoggedReasonLimit));
}

}  // namespace ipc
