#pragma once
// Drives an sd-bus connection from a run loop: watches the descriptor and the timeout the
// connection asks for and processes its work when either fires. Lives on the loop's
// thread; call refresh() after every call on the connection made outside its own
// callbacks, or a new reply timeout or queued outgoing message goes unnoticed.
//
// While a hold is taken on its connection (holdReading, by a server whose calls wait
// beyond its bound), the driver reads on no further: it still writes what the connection
// has to send and lets the reply timeouts of the connection's own calls fire, so that what
// waits for one of them ends (the bus library's step that does either may take one message
// in after it); the bus daemon keeps the messages meanwhile. Reading goes on once every
// hold is released.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Platform/runloop/RunLoop.h"

namespace sdbus {
class IConnection;
}

namespace ipc {

class BusDriver {
 public:
  // `onFailure` runs once when the connection breaks; the driver then stops watching it.
  BusDriver(sdbus::IConnection& connection, runloop::RunLoop& loop, std::function<void(const std::string&)> onFailure);
  ~BusDriver();
  BusDriver(const BusDriver&) = delete;
  BusDriver& operator=(const BusDriver&) = delete;

  // Processes whatever the connection has pending, then re-arms the watches.
  void refresh();
  // Re-arms the watches for what the connection now wants (a queued outgoing message, a
  // new timeout) and processes nothing: for code that sent something while it may hold
  // locks of its own or walk its own state, which a method call served there would enter.
  void rearm();

  bool failed() const { return failed_; }

  // Stops and resumes reading of the connection a driver drives, counted (holds of several
  // servers add up); on the driver's thread. Nothing happens for a connection without one.
  static void holdReading(sdbus::IConnection& connection);
  static void releaseReading(sdbus::IConnection& connection);

 private:
  void watch();
  void fail(const std::string& why);
  // The watch (with its readiness) or the timer fired.
  void woken(bool byTimer, unsigned readiness);
  void process(bool once);

  sdbus::IConnection& connection_;
  runloop::RunLoop& loop_;
  std::function<void(const std::string&)> onFailure_;
  runloop::SourceRef fdSource_;
  int watchedFd_ = -1;
  unsigned watchedEvents_ = 0;
  runloop::SourceRef timer_;
  uint64_t watchedTimeout_ = 0;
  bool processing_ = false;
  bool failed_ = false;
  int readingHolds_ = 0;
  runloop::SourceRef resume_;
};

}  // namespace ipc
