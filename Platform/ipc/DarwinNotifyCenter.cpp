/*
 * Maps integer tokens to observers of the underlying center and tells plain posts from state
 * changes by the notification's object. Registrations and the last state per name share one mutex,
 * which is released before every call into the center, so delivery, which may need it in
 * stateSeen(), is not held up by such a call.
 */
#include "Platform/ipc/DarwinNotifyCenter.h"

#include <vector>

namespace ipc {

DarwinNotifyCenter::DarwinNotifyCenter(NotificationCenter& center) : center_(center) {}

DarwinNotifyCenter::~DarwinNotifyCenter() {
  std::vector<ObserverId> observers;
  {
    std::lock_guard lock(mutex_);
    // Ids are collected under the lock and removed after it is released.
    for (auto& [token, registration] : registrations_) observers.push_back(registration.observer);
    registrations_.clear();
  }
  for (auto id : observers) center_.removeObserver(id);
}

uint32_t DarwinNotifyCenter::post(const std::string& name) {
  if (name.empty()) return kNotifyStatusInvalidName;
  center_.post(name, kPostObject, {});
  return kNotifyStatusOk;
}

uint32_t DarwinNotifyCenter::registerDispatch(const std::string& name, int& token, runloop::RunLoop& loop,
                                              Handler handler) {
  if (name.empty()) return kNotifyStatusInvalidName;
  if (!handler) return kNotifyStatusFailed;
  int newToken;
  {
    std::lock_guard lock(mutex_);
    // The token is taken before observing because the callback captures it.
    newToken = nextToken_++;
  }
  auto observer = center_.addObserver(name, loop, [this, newToken, handler](const Notification& notification) {
    if (notification.object == kStateObject) {
      // A state that is missing or not an unsigned integer is ignored, and state changes never
      // reach the handler.
      if (auto state = notification.userInfo.get(kStateKey); state && state->asUInt64())
        stateSeen(notification.name, *state->asUInt64());
      return;
    }
    if (notification.object == kPostObject) handler(newToken);
  });
  std::lock_guard lock(mutex_);
  registrations_[newToken] = Registration{name, observer};
  // Keeps a state already known: if the name stands at 5, a second registration still reads 5, not
  // 0.
  states_.try_emplace(name, 0);
  token = newToken;
  return kNotifyStatusOk;
}

uint32_t DarwinNotifyCenter::cancel(int token) {
  ObserverId observer;
  {
    std::lock_guard lock(mutex_);
    auto found = registrations_.find(token);
    if (found == registrations_.end()) return kNotifyStatusInvalidToken;
    observer = found->second.observer;
    // Only the registration goes; the name's state stays in states_.
    registrations_.erase(found);
  }
  center_.removeObserver(observer);
  return kNotifyStatusOk;
}

uint32_t DarwinNotifyCenter::getState(int token, uint64_t& state) const {
  std::lock_guard lock(mutex_);
  auto found = registrations_.find(token);
  if (found == registrations_.end()) return kNotifyStatusInvalidToken;
  auto known = states_.find(found->second.name);
  state = known == states_.end() ? 0 : known->second;
  return kNotifyStatusOk;
}

uint32_t DarwinNotifyCenter::setState(int token, uint64_t state) {
  std::string name;
  {
    std::lock_guard lock(mutex_);
    auto found = registrations_.find(token);
    if (found == registrations_.end()) return kNotifyStatusInvalidToken;
    name = found->second.name;
    // Stored before posting, so getState() here sees the new value without waiting for delivery.
    states_[name] = state;
  }
  center_.post(name, kStateObject, plist::Dictionary{{kStateKey, plist::Value(state)}});
  return kNotifyStatusOk;
}

void DarwinNotifyCenter::stateSeen(const std::string& name, uint64_t state) {
  std::lock_guard lock(mutex_);
  states_[name] = state;
}

}  // namespace ipc
