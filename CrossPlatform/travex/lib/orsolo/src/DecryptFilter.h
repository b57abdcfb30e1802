#pragma once
// Keeps the cipher's decryption failures out of the log: a protected frame that another
// device's keys cannot open is the usual case while the server tries each device's keys
// on a hello, not a fault.

#include "Platform/net/Exception.h"

namespace corvane::orsolo {

class DecryptFilter final : public net::Exception::Filter {
 public:
  // False for a decryption failure of the cipher: the cipher's message, or the
  // cryptographic library's "bad decrypt" reason, whatever function raised it.
  bool FilterException(const net::Exception& exception) const override;
};

}  // namespace corvane::orsolo
