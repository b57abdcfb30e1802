#pragma once
// Watches the desktop's Secret Service on the session bus for what may make its items
// readable where they were not: a collection unlocked (its "Locked" property changed), a
// collection made or changed, the service itself started, replaced or gone. A collection's
// other properties changing (its items, as any write changes them, ours too) is not such a
// change, and is not heard; neither is anything of a program of another user that owns the
// name (the store opens no session with it). Only the
// signals of the program that owns the service's name count; the same signals from any
// other program on the bus are not heard. The watch runs on a
// thread of its own with its own main context, and asks the service nothing: a service
// that does not answer never holds it, and a session bus slow to answer its connection
// holds neither its maker nor its end.

#include <functional>
#include <memory>
#include <thread>

#include "Platform/secrets/SecretStore.h"

namespace secrets {

class SecretServiceWatch {
 public:
  // `changed` runs on the watch's thread: once when the watch starts listening and has
  // heard who owns the name (a change may have come before), then once for each such
  // signal and each change of the owner, but for an owner of another user. It says
  // kUnlocked for a Locked property changed and for an owner that came (started, replaced,
  // or there as the watch starts), kOther for the rest.
  explicit SecretServiceWatch(std::function<void(KeyringChange)> changed);
  ~SecretServiceWatch();
  SecretServiceWatch(const SecretServiceWatch&) = delete;
  SecretServiceWatch& operator=(const SecretServiceWatch&) = delete;

  // Whether the watch listens on the bus (false without a session bus).
  bool Listening() const;

 private:
  struct Loop;
  std::shared_ptr<Loop> loop_;
  std::thread thread_;
};

}  // namespace secrets
