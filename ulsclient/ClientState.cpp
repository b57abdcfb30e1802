#include "ulsclient/ClientState.h"

namespace uls {

std::string ClientState::savedApp() const {
  std::lock_guard lock(mutex_);
  return savedApp_;
}

void ClientState::setSavedApp(std::string app) {
  std::lock_guard lock(mutex_);
  savedApp_ = std::move(app);
}

std::optional<std::thread::id> ClientState::foregroundThread() const {
  std::lock_guard lock(mutex_);
  return fgid_;
}

void ClientState::setForegroundThread(std::thread::id id) {
  std::lock_guard lock(mutex_);
  fgid_ = id;
}

}  // namespace uls
