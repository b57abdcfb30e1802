#pragma once
// The kernel's table of TCP sockets (/proc/net/tcp and /proc/net/tcp6) and which process
// holds a socket (/proc/<pid>/fd): how the agent tells that a local peer is the process it
// means to talk to, without a shell or another program.
//
// Addresses are kept as IPv6 addresses, an IPv4 one in its mapped form (::ffff:a.b.c.d).

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tcp_socket_table {

using Address = std::array<std::uint8_t, 16>;

struct Endpoint {
  Address address{};
  std::uint16_t port = 0;
  bool operator==(const Endpoint&) const = default;
};

struct Entry {
  Endpoint local;
  Endpoint remote;
  int state = 0;  // the kernel's TCP state: 1 established, 10 listening
  uid_t uid = 0;
  std::uint64_t inode = 0;  // 0 while a connection waits in a listener's queue
};

inline constexpr int kEstablished = 1;
inline constexpr int kListening = 10;

// An IPv4 address (a.b.c.d as 4 bytes in order), mapped.
Address mappedIPv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);

// The entries of one table's text; lines that do not parse are passed over.
std::vector<Entry> parse(const std::string& text);
// Both of the kernel's tables (a missing one, say without IPv6, gives nothing).
std::vector<Entry> read();

// Whether the process holds the socket with that inode among its descriptors; false when
// its descriptors cannot be read (another user's process, or none).
bool processHoldsSocket(pid_t pid, std::uint64_t inode);

// Whether a process of the user listens where a connection to `target` arrives (the
// address itself, or the unspecified address of its family).
bool processListensAt(const std::vector<Entry>& table, pid_t pid, uid_t uid, const Endpoint& target);

// Whether the far end of our connection from `local` to `remote` is held by the process
// and the user: the socket with the reversed endpoints, or, while it still waits in the
// listener's queue, the listener it arrived at.
bool peerBelongsTo(const std::vector<Entry>& table, pid_t pid, uid_t uid, const Endpoint& local,
                   const Endpoint& remote);

}  // namespace tcp_socket_table
