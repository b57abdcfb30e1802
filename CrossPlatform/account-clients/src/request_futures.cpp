#include "CrossPlatform/account-clients/src/request_futures.h"

#include <chrono>
#include <iterator>
#include <utility>

#include "Platform/http/HttpClient.h"

namespace corv::sso {

void request_futures::prune(const std::function<void(int)>& traceCount, const std::function<void(bool)>& traceEach) {
  std::lock_guard lock(inflight_mutex);
  traceCount(static_cast<int>(inflight.size()));
  for (auto entry = inflight.begin(); entry != inflight.end();) {
    const bool completed = entry->wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    traceEach(completed);
    entry = completed ? inflight.erase(entry) : std::next(entry);
  }
}

void request_futures::add(std::future<void> future) {
  std::lock_guard lock(inflight_mutex);
  inflight.push_back(std::move(future));
}

void request_futures::drain() {
  for (;;) {
    std::list<std::future<void>> waiting;
    {
      std::lock_guard lock(inflight_mutex);
      waiting.swap(inflight);
    }
    if (waiting.empty()) return;
    for (std::future<void>& future : waiting) future.wait();
  }
}

void request_channel::set_transport(const http::Transport& transport) {
  std::lock_guard lock(mutex);
  transport_ = transport;
}

http::Transport request_channel::transport() {
  std::lock_guard lock(mutex);
  return transport_;
}

void request_channel::set_sender(sender send) {
  std::lock_guard lock(mutex);
  send_ = std::move(send);
}

std::future<void> request_channel::send(http::Request request, std::function<void(http::Response)> onDone) {
  sender current;
  {
    std::lock_guard lock(mutex);
    current = send_;
  }
  return current ? current(std::move(request), std::move(onDone))
                 : http::performAsync(std::move(request), std::move(onDone));
}

}  // namespace corv::sso
