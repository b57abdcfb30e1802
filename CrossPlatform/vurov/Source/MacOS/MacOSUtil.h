#pragma once
// Small services of the back end that the library and the agent share: the mutex that
// serialises calls into the system's Bluetooth service, the owner of secure keyboard
// input, the observer of cross-device input sharing, and hexadecimal text helpers.
//
// Linux has no secure-input owner and no cross-device input sharing to observe: both
// answer as the system does when the information is not available (secure input off;
// an observer whose registration failed, with nothing diverted).

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov {

class MacOSUtil {
 public:
  // The single instance, created on first use.
  static MacOSUtil& instance();
  // Held around every call on the system's Bluetooth objects; not recursive.
  std::mutex& bluetooth_api_mutex() { return m_bluetoothApiMutex; }

 private:
  MacOSUtil() = default;
  std::mutex m_bluetoothApiMutex;
};

std::mutex& bluetooth_api_mutex();

// The name of the application holding secure keyboard input; empty while secure input
// is off. There is no such owner on Linux: always empty.
std::string secure_input_app();

// Follows whether keyboard and mouse input is diverted to another computer.
class uc_observer {
 public:
  using callback_t = std::function<void()>;

  uc_observer() = default;
  ~uc_observer();
  uc_observer(const uc_observer&) = delete;
  uc_observer& operator=(const uc_observer&) = delete;

  // Starts observing; only the first call has an effect.
  void enable(callback_t callback);
  bool is_keyboard_diverted() const { return m_keyboardDiverted; }
  bool is_mouse_diverted() const { return m_mouseDiverted; }
  bool enabled() const { return m_enabled; }
  bool registered() const { return m_registered; }

  // The state word of the system's notification: bit 0 keyboard, bit 1 mouse.
  void onState(uint64_t state);

 private:
  bool m_enabled = false;
  bool m_registered = false;
  bool m_keyboardDiverted = false;
  bool m_mouseDiverted = false;
  callback_t m_callback;
};

// The value of one hexadecimal digit, -1 for any other character code.
int hexValue(int c);
// Text of at least four printable bytes (0x20..0x7F) in double quotes, else two
// upper-case hexadecimal digits per byte (as toHex writes them).
std::string toTextOrHex(const std::vector<Byte>& bytes);
// Upper-case hexadecimal without prefix; the width pads with '0' and never cuts.
std::string to_hex(uint32_t value);
std::string to_hex(uint32_t value, int width);

}  // namespace vurov
