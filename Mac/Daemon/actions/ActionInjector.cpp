#include "Mac/Daemon/actions/ActionInjector.h"

#include <atomic>
#include <cstdio>

namespace {

class DroppingInjector final : public ActionInjector {
 public:
  void postKeyboardEvent(std::uint16_t, std::uint64_t, bool) override {}
  void postHidKey(std::uint8_t, const std::vector<std::uint8_t>&, bool) override {}
  void postAuxKey(std::uint8_t) override {}
  void postEvdevKey(std::uint16_t, bool) override {}
  void postMouseButton(MouseButton, bool) override {}
  void wait(std::chrono::milliseconds) override {}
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
  static DroppingInjector dropping;
  ActionInjector* injector = sharedSlot().load();
  return injector ? *injector : dropping;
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

void RecordingActionInjector::postEvdevKey(std::uint16_t code, bool down) {
  lines.push_back("evdev " + std::to_string(code) + (down ? " down" : " up"));
}

void RecordingActionInjector::postMouseButton(MouseButton button, bool down) {
  const char* name = button == MouseButton::Left ? "left" : button == MouseButton::Right ? "right" : "middle";
  lines.push_back(std::string("button ") + name + (down ? " down" : " up"));
}

void RecordingActionInjector::wait(std::chrono::milliseconds delay) {
  lines.push_back(format("wait %llu", static_cast<unsigned long long>(delay.count())));
}
