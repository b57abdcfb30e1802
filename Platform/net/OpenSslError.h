#pragma once
// The cryptographic library's pending error as the kit's exception.

#include <string>

#include "Platform/net/Exception.h"

namespace net {

// Takes the oldest error off the library's queue (and clears the rest); the exception's
// code is the library's packed error code, its message `what` and the library's reason.
Exception OpenSslError(Location where, const std::string& what);

}  // namespace net
