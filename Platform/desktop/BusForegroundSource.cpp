#include "Platform/desktop/BusForegroundSource.h"

#include <unistd.h>

#include "Platform/ipc/SenderCheck.h"

namespace desktop {

BusForegroundSource::BusForegroundSource(sdbus::IConnection& connection, std::unique_ptr<ipc::SenderCheck> check,
                                         std::function<void()> afterCall, std::function<void(const std::string&)> log,
                                         ApplicationIdentity& identity)
    : connection_(connection),
      check_(std::move(check)),
      afterCall_(std::move(afterCall)),
      log_(std::move(log)),
      identity_(identity) {}

BusForegroundSource::~BusForegroundSource() = default;

void BusForegroundSource::begin(std::function<void()> switched) {
  alive_ = std::make_shared<bool>(true);
  switched_ = std::move(switched);
  front_.reset();
  news_.forget();
}

void BusForegroundSource::end() {
  alive_.reset();
  switched_ = {};
  front_.reset();
  news_.forget();
}

void BusForegroundSource::tell(const std::string& line) const {
  if (log_) log_(line);
}

void BusForegroundSource::afterCall() const {
  if (afterCall_) afterCall_();
}

void BusForegroundSource::report(const std::string& sender, const std::string& applicationId,
                                 const std::string& windowClass, std::uint32_t pid) {
  std::weak_ptr<bool> alive = alive_;
  check_->lookUp(sender, [=, this](std::optional<ipc::SenderCredentials> who) {
    if (alive.expired()) return;
    if (!who || who->uid != ::geteuid()) {
      tell("a window record from " + sender + " of another user was ignored");
      return;
    }
    if (applicationId.empty() && windowClass.empty())
      front_.reset();
    else
      front_ = identity_.application(pid_t(pid), applicationId, windowClass);
    if (switched_ && news_.isNews(front_)) switched_();
  });
  afterCall();
}

}  // namespace desktop
