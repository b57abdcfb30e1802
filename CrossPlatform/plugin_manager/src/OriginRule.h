#pragma once
// Which web pages may open a connection to the plug-in server: the plug-ins' own pages,
// served as ws://localhost or ws://127.0.0.1 (any port, any letter case), and native
// plug-ins, which send no Origin at all. Every other origin is refused: other schemes and
// hosts, "null" (a sandboxed frame or a local file) and any text that is not a URI.

#include <optional>
#include <string>

struct OriginVerdict {
  bool accepted = false;
  std::string scheme;  // lower case; empty when absent or unreadable
  std::string host;    // lower case; empty when absent or unreadable
};

// `origin` is the Origin header of the opening handshake, or nullopt without one.
OriginVerdict JudgeOrigin(const std::optional<std::string>& origin);
