/*
 * Reads a call's arguments in step with its row of the bounds table. Each reader has next() match
 * the expected kind and move index_ on, then takes the value from the call, then checks it where
 * its kind has a bound. Handlers must therefore read in the row's order.
 */
#include "Mac/Daemon/app/BoundedCall.h"

#include <algorithm>
#include <stdexcept>

namespace agent {

using Kind = ArgumentBound::Kind;

// The bounds and the row are kept by reference, so both must outlive the call, which a handler may
// hold until a late answer.
BoundedCall::BoundedCall(ipc::IncomingCallRef call, const DaemonAccessBounds& bounds, const MethodBounds& row)
    : call_(std::move(call)), bounds_(bounds), row_(row) {}

const ArgumentBound& BoundedCall::next(std::initializer_list<Kind> kinds) {
  if (index_ >= row_.arguments.size())
    throw std::logic_error(std::string("the bounds table has no argument ") + std::to_string(index_ + 1) + " of " +
                           row_.method);
  const ArgumentBound& bound = row_.arguments[index_];
  // kNumber stands for u32, i32, boolean and real alike; which of them is read is up to the
  // handler.
  if (std::find(kinds.begin(), kinds.end(), bound.kind) == kinds.end())
    throw std::logic_error(std::string("the bounds table gives argument ") + std::to_string(index_ + 1) + " of " +
                           row_.method + " another type");
  ++index_;
  return bound;
}

std::uint32_t BoundedCall::u32() {
  const ArgumentBound& bound = next({Kind::kNumber, Kind::kProductId});
  const std::uint32_t value = call_->u32();
  // next() has already moved index_ on, hence the minus one: for the third argument index_ is now
  // 3, the check gets 2, and its message says "argument 3" again. Ids the table gives as kNumber
  // skip this check.
  if (bound.kind == Kind::kProductId) bounds_.checkProductId(index_ - 1, value);
  return value;
}

std::int32_t BoundedCall::i32() {
  next({Kind::kNumber});
  return call_->i32();
}

bool BoundedCall::boolean() {
  next({Kind::kNumber});
  return call_->boolean();
}

double BoundedCall::real() {
  next({Kind::kNumber});
  return call_->real();
}

// The value is read in full before it is checked; a check that throws leaves the handler without
// it, though index_ has moved on.
template <class Value, class Read, class Check>
Value BoundedCall::checked(Kind kind, Read read, Check check) {
  const ArgumentBound& bound = next({kind});
  Value value = read(*call_);
  check(index_ - 1, bound, value);
  return value;
}

std::string BoundedCall::string() {
  return checked<std::string>(Kind::kText, [](ipc::IncomingCall& c) { return c.string(); },
                              &DaemonAccessBounds::checkText);
}

plist::Data BoundedCall::bytes() {
  return checked<plist::Data>(Kind::kData, [](ipc::IncomingCall& c) { return c.bytes(); },
                              &DaemonAccessBounds::checkData);
}

plist::Dictionary BoundedCall::dictionary() {
  return checked<plist::Dictionary>(
      Kind::kDictionary, [](ipc::IncomingCall& c) { return c.dictionary(); },
      [](std::size_t index, const ArgumentBound& bound, const plist::Dictionary& value) {
        // checkDictionary() takes the limits alone, not the whole bound, because
        // checkDictionaries() uses it for each element too.
        DaemonAccessBounds::checkDictionary(index, bound.dictionary, value);
      });
}

plist::Array BoundedCall::dictionaries() {
  return checked<plist::Array>(Kind::kDictionaries, [](ipc::IncomingCall& c) { return c.dictionaries(); },
                               &DaemonAccessBounds::checkDictionaries);
}

}  // namespace agent
