#pragma once
// The firmware text of a device (m_fwinfo) under its own lock (m_fwinfo_mutex): empty
// until known; the feature cache is tied to it.

#include <mutex>
#include <string>

namespace vurov {

class FirmwareText {
 public:
  std::string get() const {
    std::lock_guard lock(m_mutex);
    return m_text;
  }
  void set(std::string text) {
    std::lock_guard lock(m_mutex);
    m_text = std::move(text);
  }
  void clear() { set({}); }
  // The lock itself, for callers that keep further firmware state under it.
  std::mutex& mutex() const { return m_mutex; }
  // The text; the caller holds mutex().
  std::string& text_locked() { return m_text; }

 private:
  mutable std::mutex m_mutex;
  std::string m_text;
};

}  // namespace vurov
