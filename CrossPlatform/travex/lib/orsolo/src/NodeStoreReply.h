#pragma once
// The peer-address store's reply: {"items": [{"subkey": s, "data": text}, ...]}, each
// data the JSON text a host stored, of which only "discovery"."port" (a number, a
// fraction cut off, its low 16 bits the port) and "addresses" (strings) are read.
//
// Addresses come back in the order they first appear, each address and port once. Only
// dotted IPv4 literals count (no name is looked up); any other text is skipped and
// logged. A bad element is logged and skipped, the others read. A reply over 64 KiB is
// refused unread, and at most 16 addresses are taken.

#include <string_view>
#include <vector>

#include "Platform/net/SocketAddress.h"

namespace corvane::orsolo {

class NodeStoreReply {
 public:
  static constexpr size_t kMaxBodySize = 65536;
  static constexpr size_t kMaxAddresses = 16;

  // Raises the kit's exception when the body is too long, no JSON, or has no "items"
  // array ("value::items is empty.").
  static std::vector<net::SocketAddress> Read(std::string_view body);
};

}  // namespace corvane::orsolo
