#pragma once
// The in-memory recorder: keeps every event with its sequence and frame numbers (both
// counted from 1), for unit tests. Thread-safe: the output queue writes, a test reads.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/input/EventSink.h"

namespace runloop {
class RunLoop;
}

namespace input {

class OutputQueue;

struct RecordedEvent {
  uint64_t seq = 0;
  uint64_t frame = 0;
  VirtualDevice device = VirtualDevice::Keyboard;
  InputEvent event;

  friend bool operator==(const RecordedEvent&, const RecordedEvent&) = default;
};

class RecordingSink final : public EventSink {
 public:
  bool available() const override { return true; }
  void writeFrame(VirtualDevice device, std::span<const InputEvent> events) override;

  std::vector<RecordedEvent> events() const;
  size_t size() const;
  void clear();  // numbering goes on

  // Waits until at least `count` events are recorded or `timeout` passed; a safety net
  // for tests whose queue runs on its own thread.
  bool waitForCount(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

  // The events as short text, one per element: "kbd KEY_C 1", "ptr REL_X -3".
  std::vector<std::string> describe() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<RecordedEvent> events_;
  uint64_t nextSeq_ = 1;
  uint64_t nextFrame_ = 1;
};

// An output queue on `loop` over a recording sink of its own, which `sink` is set to name.
std::unique_ptr<OutputQueue> recordingQueue(runloop::RunLoop& loop, RecordingSink*& sink);

}  // namespace input
