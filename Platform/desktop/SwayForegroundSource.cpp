#include "Platform/desktop/SwayForegroundSource.h"

#include "Platform/desktop/SwayTree.h"

namespace desktop {

SwayForegroundSource::SwayForegroundSource(std::string socket, ApplicationIdentity& identity)
    : socket_(std::move(socket)), identity_(identity) {}

SwayForegroundSource::~SwayForegroundSource() { stop(); }

bool SwayForegroundSource::start(runloop::RunLoop& loop, std::function<void()> switched) {
  stop();
  events_ = SwayIpc::connect(socket_, &failure_);
  if (events_) requests_ = SwayIpc::connect(socket_, &failure_);
  if (!events_ || !requests_) {
    stop();
    return false;
  }
  const auto subscribed = events_->request(SwayIpc::kSubscribe, R"(["window","workspace"])");
  if (!subscribed || subscribed->find("true") == std::string::npos) {
    failure_ = "the compositor refused the subscription to window events";
    stop();
    return false;
  }
  switched_ = std::move(switched);
  source_ = loop.addFd(events_->fd(), runloop::kReadable, [this](unsigned) { readEvents(); });
  return true;
}

void SwayForegroundSource::readEvents() {
  bool changed = false;
  while (auto event = events_->receive(0)) {
    // Any focus move, a window of the front closing or renamed, a workspace shown: the front
    // may have changed. The receiver asks activeApplication() for what is in front now.
    if (event->type == SwayIpc::kWindowEvent || event->type == SwayIpc::kWorkspaceEvent) changed = true;
  }
  if (events_->broken()) {
    failure_ = "the compositor closed its IPC connection";
    source_->cancel();
  }
  if (changed && switched_ && news_.isNews(activeApplication())) switched_();
}

void SwayForegroundSource::stop() {
  if (source_) source_->cancel();
  source_.reset();
  events_.reset();
  requests_.reset();
  switched_ = {};
  news_.forget();
}

std::optional<ForegroundApplication> SwayForegroundSource::activeApplication() {
  if (!requests_ || requests_->broken()) return std::nullopt;
  const auto tree = requests_->request(SwayIpc::kGetTree);
  if (!tree) return std::nullopt;
  const auto window = sway::focusedWindow(*tree);
  if (!window) return std::nullopt;
  return identity_.application(window->pid, window->applicationId, window->windowClass);
}

}  // namespace desktop
