#pragma once
// The simulator's end of one simulated HID link (a device's or a receiver's): the socket
// end the back end handed out, read on the loop one report at a time, and the reports
// written back at once or after a delay. `Self` (the link's core) derives from it and
// answers each report in `onRequest`; its own state shares `mutex`. Loop callbacks hold
// the core weakly, so a link taken down while a report or a timer is due does nothing.

#include <fcntl.h>

#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "Platform/hid/ReportChannel.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/hid/UniqueFd.h"
#include "Platform/runloop/RunLoop.h"

namespace sim {

template <class Self>
struct ReportEndpoint : std::enable_shared_from_this<Self> {
  ReportEndpoint(runloop::RunLoop& l, hid::UniqueFd fd, size_t maxReportSize)
      : loop(l), channel(nonBlocking(std::move(fd)), maxReportSize) {}

  runloop::RunLoop& loop;
  hid::ReportChannel channel;
  mutable std::mutex mutex;  // guards what follows, and the state of Self
  runloop::SourceRef readSource;
  std::vector<runloop::SourceRef> timers;
  bool connected = true;

  void start() {
    std::weak_ptr<Self> weak = this->shared_from_this();
    auto source = loop.addFd(channel.fd(), runloop::kReadable, [weak](unsigned) {
      if (auto core = weak.lock()) core->onReadable();
    });
    std::lock_guard lock(mutex);
    readSource = std::move(source);
  }

  void stop() {
    std::lock_guard lock(mutex);
    if (readSource) readSource->cancel();
    for (auto& t : timers) t->cancel();
    timers.clear();
  }

  void onReadable() {
    auto status = channel.readPending([this](std::span<const uint8_t> r) { self().onRequest(r); });
    if (status == hid::ReportChannel::ReadStatus::Gone) {
      std::lock_guard lock(mutex);
      if (readSource) readSource->cancel();
      connected = false;
    }
  }

  // Calls send(core) after `delay` on the loop, at once when it is not positive.
  template <class Send>
  void sendAfter(runloop::Duration delay, Send send) {
    if (delay <= runloop::Duration::zero()) {
      send(self());
      return;
    }
    std::weak_ptr<Self> weak = this->shared_from_this();
    auto timer = loop.addTimer(delay, [weak, send = std::move(send)] {
      if (auto core = weak.lock()) send(*core);
    });
    std::lock_guard lock(mutex);
    std::erase_if(timers, [](const runloop::SourceRef& t) { return !t->active(); });
    timers.push_back(std::move(timer));
  }

  // Calls send(core) on the loop.
  template <class Send>
  void perform(Send send) {
    std::weak_ptr<Self> weak = this->shared_from_this();
    loop.perform([weak, send = std::move(send)] {
      if (auto core = weak.lock()) send(*core);
    });
  }

  bool isConnected() const {
    std::lock_guard lock(mutex);
    return connected;
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }

  static hid::UniqueFd nonBlocking(hid::UniqueFd fd) {
    if (fd) ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
    return fd;
  }
};

// A link of kind Link serving `model` on a device the back end attaches with `info`; null
// when the back end refuses it.
template <class Link, class Model>
std::unique_ptr<Link> attachLink(hid::SimulatedBackend& backend, hid::DeviceInfo info, runloop::RunLoop& loop,
                                 std::shared_ptr<Model> model) {
  hid::UniqueFd end = backend.attach(std::move(info));
  if (!end) return nullptr;
  return std::make_unique<Link>(loop, std::move(end), std::move(model));
}

}  // namespace sim
