#pragma once
// Where each peer host was last met: the address its last promoted tunnel came from or went
// to (proven by the device's keys and a live key exchange). A discovery datagram proves
// nothing of where its sender is (a captured one can be sent again from anywhere): a ping
// that is no newer than one taken from its host before, which a host whose clock stepped
// back sends as well as a replayer does, may bring a connection only to this address.
//
// At most kMaxHosts are kept; noting one more forgets the one noted longest ago.
//
// Kept in a file when told where (a binary property list: an array of dictionaries with
// "hostId" (data) and "address" (string), the one noted longest ago first), written
// atomically with mode 0600 whenever noting changes it and read back at the next start. A
// file that cannot be read is logged and taken as empty.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace corvane::orsolo {

class HostAddresses {
 public:
  static constexpr size_t kMaxHosts = 64;
  static constexpr size_t kMaxFileSize = 65536;
  // Longer than any IPv4 or IPv6 address text.
  static constexpr size_t kMaxAddressLength = 64;
  // The file's name in the folder the application keeps the layer's state in.
  static constexpr const char* kFileName = "PeerHostAddresses.plist";

  // From now on the addresses are kept in `file`; those it holds already are taken in, as
  // noted before those noted since the start.
  void KeepIn(std::filesystem::path file);

  // `hostId` met now at `address` (an address text).
  void Note(const std::string& hostId, const std::string& address);
  // Where `hostId` was last met; none when it was not.
  std::optional<std::string> Find(const std::string& hostId) const;

 private:
  // mutex_ held.
  void NoteLocked(const std::string& hostId, const std::string& address);
  void SaveLocked();

  mutable std::mutex mutex_;
  // Host id -> (address, its place in the order of noting); and that order, for forgetting.
  std::map<std::string, std::pair<std::string, uint64_t>> met_;
  std::map<uint64_t, std::string> byOrder_;
  uint64_t order_ = 0;
  std::filesystem::path file_;
  // A failed write is said once, until one succeeds again.
  bool writeFailing_ = false;
};

}  // namespace corvane::orsolo
