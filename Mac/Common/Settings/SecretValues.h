#pragma once
// Settings values that must not reach a log: anything stored under a key that names a
// password, token, secret, credential, cookie or session.

#include <string_view>

#include "Platform/plist/Value.h"

namespace corv {

bool isSecretKey(std::string_view key);
// A copy with the values of secret keys, at any depth, replaced by "<redacted>".
plist::Value redactSecrets(const plist::Value& value);
// The same copy with the control characters of every key and string escaped (see
// ipc::printableForLog): no text in it can break a log line.
plist::Value loggableCopy(const plist::Value& value);

}  // namespace corv
