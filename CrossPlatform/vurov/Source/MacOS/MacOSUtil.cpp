#include "CrossPlatform/vurov/Source/MacOS/MacOSUtil.h"

#include <cstdio>

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {
constexpr const char* kTag = "Untagged";
constexpr unsigned kNotifyStatusFailed = 1000000;  // NOTIFY_STATUS_FAILED of notify(3)
}  // namespace

MacOSUtil& MacOSUtil::instance() {
  static MacOSUtil* util = new MacOSUtil();  // lives until the process exits
  return *util;
}

std::mutex& bluetooth_api_mutex() { return MacOSUtil::instance().bluetooth_api_mutex(); }

std::string secure_input_app() { return {}; }

void uc_observer::enable(callback_t callback) {
  if (m_enabled) return;
  m_enabled = true;
  m_callback = std::move(callback);
  // Nothing on this system posts the input-sharing state: the registration fails as
  // notify(3) does for a name it cannot serve, and nothing is ever diverted.
  VUROV_TRACE(kTag, 2, "notify_register_dispatch returned %u", kNotifyStatusFailed);
}

void uc_observer::onState(uint64_t state) {
  m_keyboardDiverted = (state & 1) != 0;
  m_mouseDiverted = (state & 2) != 0;
  VUROV_TRACE(kTag, 2, "state is %u, keyboard=%d, mouse=%d", static_cast<unsigned>(state), m_keyboardDiverted ? 1 : 0,
              m_mouseDiverted ? 1 : 0);
  if (m_enabled && m_callback) m_callback();
}

uc_observer::~uc_observer() {
  m_enabled = false;
  if (m_registered) {
    m_registered = false;
    VUROV_TRACE(kTag, 2, "notify_cancel returned %u", 0u);
  }
}

int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

namespace {
std::string upperHex(const std::vector<Byte>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (Byte b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}
}  // namespace

std::string toTextOrHex(const std::vector<Byte>& bytes) {
  if (bytes.size() < 4) return upperHex(bytes);
  for (Byte b : bytes)
    if (b < 0x20 || b > 0x7F) return upperHex(bytes);
  return "\"" + std::string(bytes.begin(), bytes.end()) + "\"";
}

std::string to_hex(uint32_t value) { return to_hex(value, 0); }

std::string to_hex(uint32_t value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", width < 0 ? 0 : (width > 8 ? 8 : width), value);
  std::string text = buf;
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

}  // namespace vurov
