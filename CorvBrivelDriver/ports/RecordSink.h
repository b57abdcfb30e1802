#pragma once
// The agent's pending asynchronous getEvent call: each completion carries one event
// record as seven 64-bit words. The registration stays until replaced.

#include <cstdint>
#include <span>

#include "CorvBrivelDriver/ports/IOReturn.h"

namespace corvdrv {

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void complete(IOReturn status, std::span<const uint64_t> words) = 0;
};

}  // namespace corvdrv
