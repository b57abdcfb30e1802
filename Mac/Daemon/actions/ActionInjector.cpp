/*
 * Turns each injector call into one line of text appended to lines, so that the order of calls can
 * be read back and compared; no input is posted and no delay is slept. The exact wording matters
 * to whoever compares these lines.
 */
#include "Mac/Daemon/actions/ActionInjector.h"

#include <cstdio>

namespace {

// Both numbers go to snprintf even when fmt uses one; the spare one is ignored. Text past 95
// characters would be cut, not overrun the buffer.
std::string format(const char* fmt, unsigned long long a, unsigned long long b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, fmt, a, b);
  return text;
}

}  // namespace

void RecordingActionInjector::postKeyboardEvent(std::uint16_t virtualKey, std::uint64_t flags, bool keyDown) {
  lines.push_back(format("key %llu flags 0x%llx", virtualKey, flags) + (keyDown ? " down" : " up"));
}

void RecordingActionInjector::postHidKey(std::uint8_t usage, const std::vector<std::uint8_t>& modifiers, bool up) {
  std::string line = format("hid %llu", usage);
  line += " [";
  // Usage 4 pressed with modifiers 224 and 225 gives "hid 4 [224,225] down"; an empty list leaves
  // "[]".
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

void RecordingActionInjector::releaseAll() { lines.push_back("release all"); }
