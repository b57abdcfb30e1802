/*
 * Stores the events of each frame under a mutex and wakes waiting readers, who get copies and
 * never a reference into the store. The sequence and frame counters are guarded by the same mutex.
 */
#include "Platform/input/RecordingSink.h"

#include "Platform/input/OutputQueue.h"

namespace input {

void RecordingSink::writeFrame(VirtualDevice device, std::span<const InputEvent> events) {
  // An empty frame uses up no frame number and wakes nobody.
  if (events.empty()) return;
  {
    std::lock_guard lock(mutex_);
    // Taken once per call: a first frame of two events gets seq 1 and 2, both with frame 1.
    const uint64_t frame = nextFrame_++;
    for (const auto& event : events) {
      events_.push_back(RecordedEvent{nextSeq_++, frame, device, event});
    }
  }
  changed_.notify_all();
}

std::vector<RecordedEvent> RecordingSink::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

size_t RecordingSink::size() const {
  std::lock_guard lock(mutex_);
  return events_.size();
}

void RecordingSink::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

bool RecordingSink::waitForCount(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
}

std::vector<std::string> RecordingSink::describe() const {
  std::vector<std::string> lines;
  for (const auto& recorded : events()) {
    lines.push_back(std::string(deviceName(recorded.device)) + " " +
                    codeName(recorded.event.type, recorded.event.code) + " " +
                    std::to_string(recorded.event.value));
  }
  return lines;
}

std::unique_ptr<OutputQueue> recordingQueue(runloop::RunLoop& loop, RecordingSink*& sink) {
  auto owned = std::make_unique<RecordingSink>();
  // The pointer is taken before ownership moves to the queue, so it is good only while the queue
  // keeps the sink.
  sink = owned.get();
  return std::make_unique<OutputQueue>(loop, std::move(owned));
}

}  // namespace input
