/*
 * Reads a nanosecond clock on construction and again on destruction, and traces the difference cut
 * to whole milliseconds, so 1999999 ns is logged as 1.
 */
#include "Mac/Common/OtherAdditions/ScopeTimer.h"

#include <exception>

#include "Mac/Common/OtherAdditions/SystemQueries.h"
#include "Mac/Common/OtherAdditions/Trace.h"

// start_ can call clock_ because the class declares clock_ first, and members are built in
// declaration order.
ScopeTimer::ScopeTimer(std::string name, Clock clock)
    : clock_(clock ? std::move(clock) : Clock(&corv::upTimeInNanoSeconds)), start_(clock_()), name_(std::move(name)) {}

ScopeTimer::~ScopeTimer() {
  try {
    std::uint64_t elapsedMs = (clock_() - start_) / 1000000u;
    corv::trace("ScopeTimer", 3, "------- ScopeTimer(%s) took %d [ms]", name_.c_str(), static_cast<int>(elapsedMs));
  } catch (...) {
    std::terminate();  // a failing clock or log must not escape a destructor
  }
}
