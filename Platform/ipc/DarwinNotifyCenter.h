#pragma once
// Darwin-notify style notifications (post a bare name; register a handler for it; a
// 64-bit state per name), carried by distributed notifications.
//
// On the wire a post is the notification `name` with object kPostObject and no user info;
// a state change is the notification `name` with object kStateObject and the user info
// {"state": integer}. Every process keeps the last state it saw per registered name:
// there is no server that holds states, so a process that registers after a state was
// set reads 0 until the next change. Status codes follow notify(3).

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "Platform/ipc/NotificationCenter.h"

namespace ipc {

enum NotifyStatus : uint32_t {
  kNotifyStatusOk = 0,
  kNotifyStatusInvalidName = 1,
  kNotifyStatusInvalidToken = 2,
  kNotifyStatusFailed = 1000000,
};

class DarwinNotifyCenter {
 public:
  static constexpr const char* kPostObject = "com.corvane.notify.post";
  static constexpr const char* kStateObject = "com.corvane.notify.state";
  static constexpr const char* kStateKey = "state";

  using Handler = std::function<void(int token)>;

  explicit DarwinNotifyCenter(NotificationCenter& center);
  ~DarwinNotifyCenter();  // cancels every registration
  DarwinNotifyCenter(const DarwinNotifyCenter&) = delete;
  DarwinNotifyCenter& operator=(const DarwinNotifyCenter&) = delete;

  uint32_t post(const std::string& name);

  // Calls `handler` on `loop` with the token each time `name` is posted.
  uint32_t registerDispatch(const std::string& name, int& token, runloop::RunLoop& loop, Handler handler);
  uint32_t cancel(int token);

  uint32_t getState(int token, uint64_t& state) const;
  // Sets the state of the token's name here and in every process that registered it.
  uint32_t setState(int token, uint64_t state);

 private:
  struct Registration {
    std::string name;
    ObserverId observer;
  };

  void stateSeen(const std::string& name, uint64_t state);

  NotificationCenter& center_;
  mutable std::mutex mutex_;
  std::map<int, Registration> registrations_;
  std::map<std::string, uint64_t> states_;
  int nextToken_ = 1;
};

}  // namespace ipc
