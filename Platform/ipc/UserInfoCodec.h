#pragma once
// Property-list values as D-Bus variants: how a user info travels in the Posted signal.
//
//   plist kind   D-Bus type inside the variant
//   dictionary   a{sv}
//   array        av
//   string       s
//   integer      x (t for unsigned values above INT64_MAX)
//   real         d
//   boolean      b
//   data         ay
//   date         (sd): the tag "date" and the seconds since 2001-01-01T00:00:00Z
//
// Reading is lenient where the meaning is plain: the other integer types (y n q u i) read
// as integers, object paths and signatures as strings, arrays of any element type as
// arrays and dictionaries with string keys and any value type as dictionaries. Anything
// else (fds, other structs, non-string keys, nesting deeper than kMaxUserInfoDepth, more
// than kMaxUserInfoValues values) makes the whole user info unreadable. Dictionaries are
// read in time linear in their entries (a repeated key: the last value wins).

#include <stdexcept>
#include <string>

#include "Platform/plist/Value.h"

namespace sdbus {
class Message;
}

namespace ipc {

class UserInfoCodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class UserInfoCodec {
 public:
  static constexpr const char* kDateTag = "date";

  // Throws std::invalid_argument when the user info has no wire form (a null value,
  // nesting deeper than kMaxUserInfoDepth, a key or string that is not UTF-8 or holds NUL,
  // more than kMaxUserInfoBytes).
  static void validate(const plist::Dictionary& userInfo);
  // The same for a name or object; `what` names it in the message.
  static void validateText(const std::string& text, const char* what);

  // Appends the user info as a{sv}. Validate first.
  static void write(sdbus::Message& message, const plist::Dictionary& userInfo);

  // Reads an a{sv} at the message's read position. Throws UserInfoCodecError for a
  // value outside the mapping above, sdbus::Error for a malformed message.
  static plist::Dictionary read(sdbus::Message& message);

  // One value as a variant (v), with the mapping above: for method arguments and results
  // that are not dictionaries. Validate first (wrap the value in a dictionary).
  static void writeVariant(sdbus::Message& message, const plist::Value& value);
  static plist::Value readVariant(sdbus::Message& message);

  // The D-Bus signature of a value's variant contents ("a{sv}", "x", "(sd)", ...).
  static std::string signatureOf(const plist::Value& value);
};

}  // namespace ipc
