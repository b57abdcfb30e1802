#pragma once
// A stream socket that can accept connections while it keeps listening.

#include <memory>

#include "Mac/Common/Network/AbstractSocket.h"

namespace corv {

class Socket : public AbstractSocket {
 public:
  using AbstractSocket::AbstractSocket;

  static std::unique_ptr<Socket> socket() { return std::make_unique<Socket>(); }

  // Waits for a peer and returns a new Socket for it; this one keeps listening.
  std::unique_ptr<Socket> acceptConnectionAndKeepListening();
};

}  // namespace corv
