#pragma once
// The agent's action injector: every call queues its events on the output queue it was
// made with (Platform/input), in order, so the caller never waits. The agent's composition
// makes one over its queue for the actions; a test that looks at what reaches the virtual
// devices makes its own over a queue of its own.

#include <mutex>

#include "Mac/Daemon/actions/ActionInjector.h"

namespace input {
class OutputQueue;
}

class QueuedActionInjector final : public ActionInjector {
 public:
  // The queue must outlive the injector.
  explicit QueuedActionInjector(input::OutputQueue& output) : output_(output) {}

  void postKeyboardEvent(std::uint16_t virtualKey, std::uint64_t flags, bool keyDown) override;
  void postHidKey(std::uint8_t usage, const std::vector<std::uint8_t>& modifiers, bool up) override;
  void postAuxKey(std::uint8_t auxKey) override;
  void postMouseButton(MouseButton button, bool down) override;
  void wait(std::chrono::milliseconds delay) override;
  void postEvdevKey(std::uint16_t code) override;
  void postWheel(std::int32_t vertical, std::int32_t horizontal) override;
  void releaseAll() override;

 private:
  input::OutputQueue& output_;
  std::mutex wheelMutex_;
  // Wheel motion short of a whole notch, carried over between calls, per axis.
  std::int32_t verticalRest_ = 0, horizontalRest_ = 0;
};
