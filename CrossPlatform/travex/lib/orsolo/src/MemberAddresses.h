#pragma once
// The addresses this host's peers were met at: where a tunnel came from that completed its
// handshake (proven by the device's keys and a live key exchange). A discovery datagram
// proves nothing of the kind (a captured one can be sent again from anywhere) and makes
// no address a member's. A connection from such an address is
// treated as the member's own: it is not the one given up for a newcomer, and its
// handshakes are not counted against the total that strangers may cost; it still holds no
// more waiting places than any address. Discovery datagrams from such an address wait in a
// share of the backlog of their own (DatagramBacklog).
//
// At most kMaxAddresses are kept; noting one more forgets the one noted longest ago.
//
// Kept in a file when told where (a binary property list: an array of the address texts,
// the one noted longest ago first), written atomically with mode 0600 whenever noting
// changes it and read back at the next start, so that right after a restart the host's
// peers are still known where they were last met. A file that cannot be read is logged
// and taken as empty.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "Platform/plist/Value.h"

namespace corvane::orsolo {

class MemberAddresses {
 public:
  static constexpr size_t kMaxAddresses = 64;
  static constexpr size_t kMaxFileSize = 65536;
  // Longer than any IPv4 or IPv6 address text.
  static constexpr size_t kMaxAddressLength = 64;
  // The file's name in the folder the application keeps the layer's state in.
  static constexpr const char* kFileName = "MemberAddresses.plist";

  // From now on the addresses are kept in `file`; those it holds already are taken in, as
  // noted before those noted since the start.
  void KeepIn(std::filesystem::path file);

  // `address` (an address text) met now.
  void Note(const std::string& address);
  bool Holds(const std::string& address) const;

 private:
  // mutex_ held.
  void NoteLocked(const std::string& address);
  plist::Array ListLocked() const;
  // Writes `addresses` to `file` unless a later list (by `generation`) was written already.
  void Save(const std::filesystem::path& file, const plist::Array& addresses, uint64_t generation);

  mutable std::mutex mutex_;
  // Address -> its place in the order of noting; and that order, for forgetting.
  std::map<std::string, uint64_t> noted_;
  std::map<uint64_t, std::string> byOrder_;
  uint64_t order_ = 0;
  std::filesystem::path file_;
  // Lists are made under mutex_ and written under fileMutex_, so that a write waits for
  // no reader of the addresses.
  uint64_t generation_ = 0;
  std::mutex fileMutex_;
  uint64_t written_ = 0;
  // A failed write is said once, until one succeeds again.
  bool writeFailing_ = false;
};

}  // namespace corvane::orsolo
