/*
 * Turns each change of the desktop's active window into a call of the listener with the converted
 * application. current() asks the desktop directly, whether or not start() was called.
 */
#include "Mac/Daemon/app/DesktopForegroundApplicationSource.h"

#include "Mac/Daemon/Utils/AgentLog.h"

namespace agent {

namespace {
ForegroundApplication converted(const desktop::ForegroundApplication& app) {
  ForegroundApplication out;
  out.path = app.path;
  out.bundleIdentifier = app.bundleIdentifier;
  out.processIdentifier = std::uint32_t(app.pid);
  return out;
}
}  // namespace

DesktopForegroundApplicationSource::DesktopForegroundApplicationSource(
    std::unique_ptr<desktop::ForegroundSource> desktop, runloop::RunLoop& loop)
    : desktop_(std::move(desktop)), loop_(loop) {}

void DesktopForegroundApplicationSource::start(Listener listener) {
  // Ends an earlier run first, so a running source is not started a second time.
  stop();
  started_ = desktop_->start(loop_, [this, listener = std::move(listener)] {
    // A change that leaves no active application is dropped; the listener hears nothing until
    // there is one again.
    if (auto app = desktop_->activeApplication()) listener(converted(*app));
  });
  if (!started_) APP_LOG(1, "the desktop's active window cannot be followed: profiles stay on their defaults");
}

void DesktopForegroundApplicationSource::stop() {
  if (started_) desktop_->stop();
  started_ = false;
}

std::optional<ForegroundApplication> DesktopForegroundApplicationSource::current() {
  auto app = desktop_->activeApplication();
  if (!app) return std::nullopt;
  return converted(*app);
}

}  // namespace agent
