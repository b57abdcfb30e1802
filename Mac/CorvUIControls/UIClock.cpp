#include "Mac/CorvUIControls/UIClock.h"

namespace corv::ui {

namespace {

class SteadyUIClock : public UIClock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

std::shared_ptr<UIClock>& installed() {
  static std::shared_ptr<UIClock> clock = std::make_shared<SteadyUIClock>();
  return clock;
}

}  // namespace

const UIClock& UIClock::current() { return *installed(); }

void UIClock::install(std::shared_ptr<UIClock> clock) {
  installed() = clock ? std::move(clock) : std::make_shared<SteadyUIClock>();
}

}  // namespace corv::ui
