#include "CrossPlatform/plugin_manager/src/TcpSocketTable.h"

#include <charconv>
#include <filesystem>
#include <string_view>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tcp_socket_table {

namespace {

// The whole text as a hexadecimal number.
template <typename Number>
std::optional<Number> hexNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "0100007F:8C59" (IPv4) or 32 hexadecimal digits and a port (IPv6): each 32-bit word is
// written in the host's byte order, the port as a number.
std::optional<Endpoint> endpoint(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string address = text.substr(0, colon), port = text.substr(colon + 1);
  if ((address.size() != 8 && address.size() != 32) || port.size() != 4) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t word = 0; word < address.size(); word += 8) {
    const auto value = hexNumber<std::uint32_t>(std::string_view(address).substr(word, 8));
    if (!value) return std::nullopt;
    // The kernel wrote the word's bytes in memory order as a little-endian number.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(*value >> shift));
  }
  Endpoint result;
  if (bytes.size() == 4)
    result.address = mappedIPv4(bytes[0], bytes[1], bytes[2], bytes[3]);
  else
    std::copy(bytes.begin(), bytes.end(), result.address.begin());
  const auto number = hexNumber<std::uint16_t>(port);
  if (!number) return std::nullopt;
  result.port = *number;
  return result;
}

std::string fileText(const char* path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool isUnspecified(const Address& address) {
  static const Address kAny{};
  return address == kAny || address == mappedIPv4(0, 0, 0, 0);
}

bool isMappedIPv4(const Address& address) {
  for (int i = 0; i < 10; ++i)
    if (address[i] != 0) return false;
  return address[10] == 0xff && address[11] == 0xff;
}

// Whether a listener bound to `bound` takes connections to `target`.
bool listensFor(const Endpoint& bound, const Endpoint& target) {
  if (bound.port != target.port) return false;
  if (bound.address == target.address) return true;
  if (!isUnspecified(bound.address)) return false;
  // 0.0.0.0 takes IPv4 only; :: takes both (unless the socket is IPv6-only, which the table
  // does not tell: such a peer then fails the far-end check).
  return bound.address == Address{} || isMappedIPv4(target.address);
}

bool ownedBy(const Entry& entry, pid_t pid, uid_t uid) {
  return entry.uid == uid && entry.inode != 0 && processHoldsSocket(pid, entry.inode);
}

}  // namespace

Address mappedIPv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  Address address{};
  address[10] = 0xff;
  address[11] = 0xff;
  address[12] = a;
  address[13] = b;
  address[14] = c;
  address[15] = d;
  return address;
}

std::vector<Entry> parse(const std::string& text) {
  std::vector<Entry> entries;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
      continue;
    const auto localEndpoint = endpoint(local), remoteEndpoint = endpoint(remote);
    const auto stateNumber = hexNumber<int>(state);
    if (!localEndpoint || !remoteEndpoint || !stateNumber) continue;
    Entry entry;
    entry.local = *localEndpoint;
    entry.remote = *remoteEndpoint;
    entry.state = *stateNumber;
    try {
      entry.uid = static_cast<uid_t>(std::stoul(uid));
      entry.inode = std::stoull(inode);
    } catch (const std::exception&) {
      continue;
    }
    entries.push_back(entry);
  }
  return entries;
}

std::vector<Entry> read() {
  std::vector<Entry> entries = parse(fileText("/proc/net/tcp"));
  const std::vector<Entry> six = parse(fileText("/proc/net/tcp6"));
  entries.insert(entries.end(), six.begin(), six.end());
  return entries;
}

bool processHoldsSocket(pid_t pid, std::uint64_t inode) {
  if (pid <= 0) return false;
  const std::string wanted = "socket:[" + std::to_string(inode) + "]";
  std::error_code error;
  std::filesystem::directory_iterator fds("/proc/" + std::to_string(pid) + "/fd", error);
  if (error) return false;
  for (const auto& fd : fds) {
    const auto target = std::filesystem::read_symlink(fd.path(), error);
    if (!error && target == wanted) return true;
  }
  return false;
}

bool processListensAt(const std::vector<Entry>& table, pid_t pid, uid_t uid, const Endpoint& target) {
  for (const Entry& entry : table)
    if (entry.state == kListening && listensFor(entry.local, target) && ownedBy(entry, pid, uid)) return true;
  return false;
}

bool peerBelongsTo(const std::vector<Entry>& table, pid_t pid, uid_t uid, const Endpoint& local,
                   const Endpoint& remote) {
  for (const Entry& entry : table) {
    if (entry.local != remote || entry.remote != local) continue;
    if (entry.uid != uid) return false;
    if (entry.inode != 0) return processHoldsSocket(pid, entry.inode);
    return processListensAt(table, pid, uid, remote);
  }
  return false;
}

}  // namespace tcp_socket_table
