#pragma once
// Opening a connection on an event service while its driver may still be attaching: the
// first attempt at once, then one every 25 ms, 100 attempts in all; after the 100th failure
// one more pause of 25 ms, then the opener gives up (2.5 s at most). The pauses are run-loop
// timers: the loop never blocks.

#include <chrono>
#include <functional>
#include <memory>

#include "Mac/Driver/UserClient.h"
#include "Platform/runloop/RunLoop.h"

namespace driverclient {

class ConnectionOpener {
 public:
  static constexpr int kMaxAttempts = 100;
  static constexpr std::chrono::milliseconds kRetryDelay{25};

  using Done = std::function<void(std::unique_ptr<Connection>)>;

  // `done` runs once: with the connection, or with null after the last attempt.
  ConnectionOpener(runloop::RunLoop& loop, std::shared_ptr<EventService> service, Done done);
  ~ConnectionOpener();
  ConnectionOpener(const ConnectionOpener&) = delete;
  ConnectionOpener& operator=(const ConnectionOpener&) = delete;

  // Makes the first attempt at once; `done` may run before start() returns.
  void start();
  void cancel();
  int attempts() const { return attempts_; }

 private:
  void attempt();

  runloop::RunLoop& loop_;
  std::shared_ptr<EventService> service_;
  Done done_;
  runloop::SourceRef timer_;
  int attempts_ = 0;
};

}  // namespace driverclient
