#pragma once
// The messages between the agent and the driver host on one device's event-service socket.
//
// The driver host runs the filter drivers' logic in user space and serves each device it
// drives as a listening AF_UNIX socket of type SOCK_SEQPACKET in a folder that root owns and
// nobody else may write (kDriverSocketFolder), named "<driver name>.<hid id>.sock" (the hid
// id is the sysfs name of the device's "hid" node, "0005:2B89:B010.0001"). Only the
// completion-based interface (version 2) is served. One packet is one message, all fields
// little-endian:
//
//   header, 8 bytes    kind (1 call, 2 reply, 3 record), format (1), 2 bytes zero, sequence (u32)
//   call               selector (u32), scalar count (u16, at most 16), structure length (u16,
//                      at most 64), the scalars (u64 each), the structure bytes
//   reply              the call's sequence in the header; result (i32, 0 success), scalar count
//                      (u16, at most 16), 2 bytes zero, the scalars
//   record             sequence 0; one 56-byte event record
//
// The asynchronous call (selector 31) is answered by one reply; every record after it
// arrives as a record message. A packet whose length does not match its counts, an unknown
// kind or format, or counts above the limits is no message: decode() says why.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "CorvBrivelDriver/layouts/DriverRecords.h"

namespace driverhost {

inline constexpr std::string_view kDriverSocketFolder = "/run/corvane/driver";
inline constexpr std::string_view kSocketSuffix = ".sock";

inline constexpr uint8_t kFormat = 1;
inline constexpr size_t kHeaderSize = 8;
inline constexpr size_t kMaxScalars = 16;
inline constexpr size_t kMaxStructure = 64;
inline constexpr size_t kMaxMessageSize = kHeaderSize + 8 + 8 * kMaxScalars + kMaxStructure;

enum class Kind : uint8_t { kCall = 1, kReply = 2, kRecord = 3 };

struct Call {
  uint32_t sequence = 0;
  uint32_t selector = 0;
  std::vector<uint64_t> scalars;
  std::vector<uint8_t> structure;
  bool operator==(const Call&) const = default;
};

struct Reply {
  uint32_t sequence = 0;
  int32_t result = 0;
  std::vector<uint64_t> scalars;
  bool operator==(const Reply&) const = default;
};

struct RecordMessage {
  driverclient::Record record{};
  bool operator==(const RecordMessage&) const = default;
};

using Message = std::variant<Call, Reply, RecordMessage>;

// Encoding refuses (nullopt) counts above the limits.
std::optional<std::vector<uint8_t>> encode(const Message& message);
// nullopt, with the reason in *error, for a packet that is no message.
std::optional<Message> decode(std::span<const uint8_t> packet, std::string* error = nullptr);

// "<driver name>.<hid id>.sock" and back; nullopt for a name of another form.
std::string socketName(std::string_view driverName, std::string_view hidId);
struct SocketIdentity {
  std::string driverName;
  std::string hidId;
};
std::optional<SocketIdentity> parseSocketName(std::string_view fileName);

}  // namespace driverhost
