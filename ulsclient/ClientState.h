#pragma once
// The values of one client, set at start-up and shared by its two threads.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace uls {

inline constexpr int kBuildNumber = 9999;
inline constexpr const char* kSchema = "00000006";

struct ClientState {
  std::string eventsFilePath;
  std::string userName;
  std::string hashedUser;
  std::atomic<bool> idleShutdown{false};
  std::atomic<bool> noUpload{false};
  std::atomic<bool> backgroundRun{false};

  // The application name of the last event line (sent with the requests).
  std::string savedApp() const;
  void setSavedApp(std::string app);

  // The thread that reads the input, once recorded.
  std::optional<std::thread::id> foregroundThread() const;
  void setForegroundThread(std::thread::id id);

 private:
  mutable std::mutex mutex_;
  std::string savedApp_;
  std::optional<std::thread::id> fgid_;
};

}  // namespace uls
