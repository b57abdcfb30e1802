/*
 * Carries closures to the notifier's thread: post() queues one and raises the eventfd's counter,
 * which makes the notifier call drain(). Inbox and senders share one State, so mutex and
 * descriptor last until the last holder goes.
 */
#include "Mac/PreferencePane/AppSS/AppSSMainThreadInbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cstdint>

namespace prefpane {

struct AppSSMainThreadInbox::Sender::State {
  std::mutex mutex;
  std::deque<std::function<void()>> work;
  bool open = true;
  int fd = -1;
  ~State() {
    if (fd >= 0) ::close(fd);
  }
};

void AppSSMainThreadInbox::Sender::post(std::function<void()> work) {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->open) return;
    state_->work.push_back(std::move(work));
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(state_->fd, &one, sizeof one);
}

AppSSMainThreadInbox::AppSSMainThreadInbox(QObject* context) : state_(std::make_shared<Sender::State>()) {
  state_->fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (state_->fd < 0) return;
  notifier_ = new QSocketNotifier(state_->fd, QSocketNotifier::Read, context);
  QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { drain(); });
}

AppSSMainThreadInbox::~AppSSMainThreadInbox() {
  // The notifier goes first, while the descriptor it watches is still open.
  delete notifier_;
  std::lock_guard lock(state_->mutex);
  state_->open = false;
  state_->work.clear();
}

AppSSMainThreadInbox::Sender AppSSMainThreadInbox::sender() const {
  Sender sender;
  sender.state_ = state_;
  return sender;
}

void AppSSMainThreadInbox::drain() {
  std::uint64_t count = 0;
  // Reading resets the counter before the queue is taken. The other way round, a post between the
  // two steps would lose its wake-up.
  [[maybe_unused]] const ssize_t read = ::read(state_->fd, &count, sizeof count);
  std::deque<std::function<void()>> work;
  {
    std::lock_guard lock(state_->mutex);
    // Taking the whole batch lets items run unlocked, so they may post again.
    work.swap(state_->work);
  }
  for (auto& item : work) item();
}

}  // namespace prefpane
