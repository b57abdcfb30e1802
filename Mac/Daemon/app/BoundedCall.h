#pragma once
// A call of the settings-interface server whose arguments are read against its method's
// row of the bounds table (DaemonAccessBounds): each read checks the value at once and
// throws ipc::ArgumentError when it is beyond its bound, so the method's handler never sees
// it and the server answers InvalidArgs with a log line naming the method. Replies go to
// the call unchanged. Handlers hold it as BoundedCallRef, as they would the call itself.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Mac/Daemon/app/DaemonAccessBounds.h"
#include "Platform/ipc/MethodServer.h"

namespace agent {

class BoundedCall {
 public:
  BoundedCall(ipc::IncomingCallRef call, const DaemonAccessBounds& bounds, const MethodBounds& row);

  // Arguments in order, each checked against its bound.
  std::uint32_t u32();
  std::int32_t i32();
  bool boolean();
  double real();
  std::string string();
  plist::Data bytes();
  plist::Dictionary dictionary();
  plist::Array dictionaries();

  // The caller's unique bus name.
  const std::string& sender() const { return call_->sender(); }

  void reply() { call_->reply(); }
  void replyWith(const std::function<void(sdbus::Message&)>& write) { call_->replyWith(write); }
  void fail(const std::string& errorName, const std::string& text) { call_->fail(errorName, text); }
  // A one-way method's handler answers later (ipc::IncomingCall::answerLater).
  void answerLater() { call_->answerLater(); }

 private:
  // The bound of the next argument; a std::logic_error when the table's row does not
  // describe it as one of `kinds` (the table and the handler disagree).
  const ArgumentBound& next(std::initializer_list<ArgumentBound::Kind> kinds);
  // The next argument read by `read` and checked by `check` against its bound of `kind`.
  template <class Value, class Read, class Check>
  Value checked(ArgumentBound::Kind kind, Read read, Check check);

  ipc::IncomingCallRef call_;
  const DaemonAccessBounds& bounds_;
  const MethodBounds& row_;
  std::size_t index_ = 0;
};
using BoundedCallRef = std::shared_ptr<BoundedCall>;

}  // namespace agent
