#include "ulsclient/ClientState.h"

#include "ulsclient/Debug.h"
#include "ulsclient/EventQueue.h"
#include "ulsclient/Registry.h"
#include "ulsclient/SystemData.h"
#include "ulsclient/Seams.h"
#include "ulsclient/Tunables.h"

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

ClientState& clientState() {
  static ClientState state;
  return state;
}

void resetClientForTests() {
  ClientState& s = clientState();
  s.eventsFilePath.clear();
  s.userName.clear();
  s.hashedUser.clear();
  s.idleShutdown = false;
  s.noUpload = false;
  s.backgroundRun = false;
  s.setSavedApp({});
  {
    std::lock_guard lock(s.mutex_);
    s.fgid_.reset();
  }
  Upload::resetForTests();
  resetSystemDataForTests();
  resetQueueForTests();
  resetTunables();
  restoreSeams();
  closeDebugStream();
}

}  // namespace uls
