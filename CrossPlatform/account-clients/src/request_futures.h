#pragma once
// What the account clients share of sending: the requests still in flight (pruned as new ones
// start, waited for at the end) and the channel that carries a request to its service.

#include <functional>
#include <future>
#include <list>
#include <mutex>

#include "Platform/http/HttpTypes.h"

namespace corv::sso {

class request_futures {
 public:
  // Drops the futures of finished requests, keeping the order of the others; `trace` hears
  // the count before and each one's state ("completed" or not).
  void prune(const std::function<void(int count)>& traceCount, const std::function<void(bool completed)>& traceEach);
  void add(std::future<void> future);
  // Waits until no request is in flight, also those that callbacks start meanwhile.
  void drain();

 private:
  std::list<std::future<void>> inflight;
  std::mutex inflight_mutex;
};

class request_channel {
 public:
  // What carries a request and calls back with its response on the request's own thread.
  using sender = std::function<std::future<void>(http::Request, std::function<void(http::Response)>)>;

  // The system's certificate store and a 30 s time-out unless changed.
  void set_transport(const http::Transport& transport);
  http::Transport transport();
  // The HTTPS client unless replaced.
  void set_sender(sender send);
  // Raises std::system_error when no thread can be started.
  std::future<void> send(http::Request request, std::function<void(http::Response)> onDone);

 private:
  std::mutex mutex;
  http::Transport transport_;
  sender send_;
};

}  // namespace corv::sso
