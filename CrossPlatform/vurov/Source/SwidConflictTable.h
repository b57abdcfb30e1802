#pragma once
// Which software ids other programs on the same device have used, and when: a running
// conflict count, and per software id 0-15 the count at which it was last seen (0: never).
// The device switches to the id seen least recently; among ids never seen the highest
// wins, so a first conflict on 3 moves the device to 15, a first one on 15 to 14.
// Software id 0 (notifications) is noted but never chosen.
//
// The count never overflows: when it would, the stamps are renumbered 1..k in their
// order (ids never seen keep 0), which keeps every choice the same.
//
// Thread-safe: one mutex guards the table and each choice.

#include <array>
#include <cstdint>
#include <mutex>

namespace vurov {

class SwidConflictTable {
 public:
  static constexpr unsigned kSwidCount = 16;
  using Stamps = std::array<int32_t, kSwidCount>;

  SwidConflictTable() = default;
  // A table in a given state (tests start near the end of the count's range).
  SwidConflictTable(const Stamps& stamps, int32_t count);

  // Notes a report of other software carrying `swid` (its low four bits).
  void note(unsigned swid);

  // The id 1-15 seen least recently (ties to the higher id).
  unsigned least_recent() const;

  Stamps stamps() const;
  int32_t count() const;

 private:
  void renumber_locked();

  mutable std::mutex mutex_;
  Stamps stamps_{};
  int32_t count_ = 0;
};

}  // namespace vurov
