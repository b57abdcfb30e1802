/*
 * Turns the oldest error in the library's queue into an exception and empties the queue, so a
 * later failure does not report a leftover.
 */
#include "Platform/net/OpenSslError.h"

#include <openssl/err.h>

namespace net {

Exception OpenSslError(Location where, const std::string& what) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  std::string message = what;
  // Code 0 means nothing was queued: the message is `what` alone.
  if (code != 0) {
    const char* reason = ERR_reason_error_string(code);
    message += " (";
    message += reason != nullptr ? reason : "unknown reason";
    message += ")";
  }
  return Exception(std::move(where), static_cast<int>(code), std::move(message));
}

}  // namespace net
