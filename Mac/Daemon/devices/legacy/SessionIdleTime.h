#pragma once
// The user's idle time for the low-battery notice: the session's screen saver service
// (org.freedesktop.ScreenSaver GetSessionIdleTime, in seconds) where the desktop offers it,
// else the X server's idle counter (MIT-SCREEN-SAVER); nullopt when neither answers.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

struct SessionIdleTimeOptions {
  std::string busAddress;  // empty: the session bus
  std::string display;     // empty: $DISPLAY
  std::chrono::milliseconds timeout{250};
};

std::optional<uint32_t> sessionIdleSeconds(const SessionIdleTimeOptions& options = {});
