#pragma once
// A value for a D-Bus address ("unix:path=<value>", "unix:dir=<value>"): every byte but
// [-0-9A-Za-z_/.\*] is written %XX, as the bus daemon and the client libraries require
// (a folder under a TMPDIR with a space in it is otherwise refused).

#include <string>
#include <string_view>

namespace ipc::testing {

inline std::string BusAddressValue(std::string_view raw) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(raw.size());
  for (const char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       byte == '-' || byte == '_' || byte == '/' || byte == '.' || byte == '\\' || byte == '*';
    if (plain) {
      escaped += c;
    } else {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0f];
    }
  }
  return escaped;
}

}  // namespace ipc::testing
