#pragma once
// Joins the packets of Pellar++ messages read from a device back into whole messages.
//
//   state                      event                               result
//   any                        sequence 0 with more flag           restart from this packet; expect 1
//   any                        sequence 0, last                    this packet's message; idle
//   idle                       other sequence                      ignored
//   assembling, expecting n    sequence n with more flag           appended; expect n + 1 (mod 128)
//   assembling, expecting n    sequence n, last                    appended; message; idle
//   assembling, expecting n    another sequence other than 0       ignored, state kept
//   any                        report shorter than H + 1           idle; report passes through
//   any                        reset (fast disconnect)             idle
//
// Thread-safe: one mutex guards the pending message and the expected number.

#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov {

class PellarReassembler {
 public:
  explicit PellarReassembler(unsigned headerSize);

  struct Result {
    enum class Kind { Pending, Message, PassThrough, Ignored };
    Kind kind = Kind::Pending;
    std::vector<Byte> bytes;  // the finished message, or the report passed through
  };

  // Takes one report read from the device.
  Result take(std::span<const Byte> packet);
  // Drops a partial message (fast disconnect).
  void reset();

  unsigned expectedSequence() const;
  bool assembling() const;

 private:
  const unsigned headerSize_;
  mutable std::mutex mutex_;
  std::vector<Byte> pending_;
  unsigned expected_ = 0;
};

}  // namespace vurov
