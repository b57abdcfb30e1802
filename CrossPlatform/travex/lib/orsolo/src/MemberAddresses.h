#pragma once
// The addresses this host's peers were met at: where a tunnel came from that completed its
// handshake (proven by the device's keys and a live key exchange). A discovery datagram
// proves nothing of the kind (a captured one can be sent again from anywhere) and makes
// no address a member's. A connection from such an address is
// treated as the member's own: it is not the one given up for a newcomer, and its
// handshakes are not counted against the total that strangers may cost; it still holds no
// more waiting places than any address.
//
// At most kMaxAddresses are kept; noting one more forgets the one noted longest ago.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace corvane::orsolo {

class MemberAddresses {
 public:
  static constexpr size_t kMaxAddresses = 64;

  // `address` (an address text) met now.
  void Note(const std::string& address);
  bool Holds(const std::string& address) const;

 private:
  mutable std::mutex mutex_;
  // Address -> its place in the order of noting; and that order, for forgetting.
  std::map<std::string, uint64_t> noted_;
  std::map<uint64_t, std::string> byOrder_;
  uint64_t order_ = 0;
};

}  // namespace corvane::orsolo
