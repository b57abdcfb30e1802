#pragma once
// An output queue that reaches nothing, as an agent's without /dev/uinput: every call
// returns false and nothing is queued (the queue says so in one log line when it is made).
// For those who post synthetic input where nobody reads it (tools, fuzzers, tests); it
// holds the idle run loop its queue is made on.

#include <string>

#include "Platform/input/OutputQueue.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace input {

class UnavailableOutput {
 public:
  // `reason` is what the log line gives.
  explicit UnavailableOutput(const std::string& reason);
  UnavailableOutput(const UnavailableOutput&) = delete;
  UnavailableOutput& operator=(const UnavailableOutput&) = delete;

  OutputQueue& queue() { return queue_; }

 private:
  runloop::ManualRunLoop loop_;
  OutputQueue queue_;
};

}  // namespace input
