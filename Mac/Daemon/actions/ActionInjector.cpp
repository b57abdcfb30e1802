#include "Mac/Daemon/actions/ActionInjector.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "Platform/input/IOHIDSystemUtils.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjector.h"

namespace {

// The agent's injector: its calls queue events on the process's output queue.
class AgentInjector final : public ActionInjector {
 public:
  void postKeyboardEvent(std::uint16_t virtualKey, std::uint64_t flags, bool keyDown) override {
    input::QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(virtualKey, flags, keyDown);
  }
  void postHidKey(std::uint8_t usage, const std::vector<std::uint8_t>& modifiers, bool up) override {
    std::vector<int> usages(modifiers.begin(), modifiers.end());
    input::IOHIDSystemUtils::HIDPostHIDKeyModifiersPostUpRepeatTranslateKeyAccordingToLayout(
        usage, usages, up ? 1 : 0, 0, 0);
  }
  void postAuxKey(std::uint8_t auxKey) override { input::IOHIDSystemUtils::postAuxKey(auxKey); }
  void postMouseButton(MouseButton button, bool down) override {
    const int number = button == MouseButton::Left ? 0 : button == MouseButton::Right ? 1 : 2;
    input::QBInjector::PostMouseButton(number, down);
  }
  void wait(std::chrono::milliseconds delay) override { input::QBInjector::PostDelay(delay); }
  void postEvdevKey(std::uint16_t code) override {
    input::OutputQueue* queue = input::OutputQueue::sharedForPosting();
    if (!queue) return;
    queue->key(input::VirtualDevice::Keyboard, code, input::KeyAction::Down);
    queue->key(input::VirtualDevice::Keyboard, code, input::KeyAction::Up);
  }
  void postWheel(std::int32_t vertical, std::int32_t horizontal) override {
    input::OutputQueue* queue = input::OutputQueue::sharedForPosting();
    if (!queue) return;
    // Whole notches carried over between calls, per axis, as a wheel would report them.
    std::lock_guard lock(wheelMutex_);
    verticalRest_ += vertical;
    horizontalRest_ += horizontal;
    const std::int32_t notchesV = verticalRest_ / 120, notchesH = horizontalRest_ / 120;
    verticalRest_ -= notchesV * 120;
    horizontalRest_ -= notchesH * 120;
    queue->scroll(notchesV, notchesH, vertical, horizontal);
  }

 private:
  std::mutex wheelMutex_;
  std::int32_t verticalRest_ = 0, horizontalRest_ = 0;
};

std::atomic<ActionInjector*>& sharedSlot() {
  static std::atomic<ActionInjector*> slot{nullptr};
  return slot;
}

std::string format(const char* fmt, unsigned long long a, unsigned long long b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, fmt, a, b);
  return text;
}

}  // namespace

ActionInjector& ActionInjector::shared() {
  static AgentInjector agent;
  ActionInjector* injector = sharedSlot().load();
  return injector ? *injector : agent;
}

void ActionInjector::setShared(ActionInjector* injector) { sharedSlot().store(injector); }

void RecordingActionInjector::postKeyboardEvent(std::uint16_t virtualKey, std::uint64_t flags, bool keyDown) {
  lines.push_back(format("key %llu flags 0x%llx", virtualKey, flags) + (keyDown ? " down" : " up"));
}

void RecordingActionInjector::postHidKey(std::uint8_t usage, const std::vector<std::uint8_t>& modifiers, bool up) {
  std::string line = format("hid %llu", usage);
  line += " [";
  for (std::size_t i = 0; i < modifiers.size(); ++i) line += (i ? "," : "") + std::to_string(modifiers[i]);
  line += up ? "] up" : "] down";
  lines.push_back(line);
}

void RecordingActionInjector::postAuxKey(std::uint8_t auxKey) { lines.push_back(format("aux %llu", auxKey)); }

void RecordingActionInjector::postMouseButton(MouseButton button, bool down) {
  const char* name = button == MouseButton::Left ? "left" : button == MouseButton::Right ? "right" : "middle";
  lines.push_back(std::string("button ") + name + (down ? " down" : " up"));
}

void RecordingActionInjector::wait(std::chrono::milliseconds delay) {
  lines.push_back(format("wait %llu", static_cast<unsigned long long>(delay.count())));
}

void RecordingActionInjector::postEvdevKey(std::uint16_t code) { lines.push_back(format("evdev %llu", code)); }

void RecordingActionInjector::postWheel(std::int32_t vertical, std::int32_t horizontal) {
  lines.push_back("wheel " + std::to_string(vertical) + " " + std::to_string(horizontal));
}
