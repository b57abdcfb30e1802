#include "Simulator/PivexAnswers.h"

#include <algorithm>
#include <utility>

namespace sim {

PivexAnswers::PivexAnswers(std::shared_ptr<VextorDevice> device, unsigned slot, std::vector<uint8_t> featureIndexes)
    : device_(device), slot_(slot), indexes_(std::move(featureIndexes)) {}

void PivexAnswers::install() {
  auto device = device_.lock();
  if (!device) return;
  std::weak_ptr<PivexAnswers> weak = weak_from_this();
  VextorDevice::RequestHook before = device->requestHook();
  device->setRequestHook([weak, before](std::span<const uint8_t> request) -> std::optional<Bytes> {
    if (auto self = weak.lock())
      if (auto answer = self->intercept(request)) return answer;
    return before ? before(request) : std::nullopt;
  });
}

void PivexAnswers::attach(runloop::RunLoop& loop, std::function<void(Bytes)> send) {
  std::lock_guard lock(mutex_);
  loop_ = &loop;
  send_ = std::move(send);
}

void PivexAnswers::answer(Way way, runloop::Duration lateness) {
  std::vector<Bytes> release;
  {
    std::lock_guard lock(mutex_);
    way_ = way;
    lateness_ = lateness;
    release = std::exchange(held_, {});
  }
  for (const Bytes& request : release) answerNow(request);
}

std::size_t PivexAnswers::held() const {
  std::lock_guard lock(mutex_);
  return held_.size();
}

std::optional<Bytes> PivexAnswers::intercept(std::span<const uint8_t> request) {
  if (request.size() <= vextor::kFeatureIndex) return std::nullopt;
  if (std::find(indexes_.begin(), indexes_.end(), request[vextor::kFeatureIndex]) == indexes_.end())
    return std::nullopt;
  auto device = device_.lock();
  std::lock_guard lock(mutex_);
  if (answering_ || !device) return std::nullopt;
  switch (way_) {
    case Way::kPrompt:
      return std::nullopt;
    case Way::kBusy:
      return device->makeError(request, vextor::Error::Busy);
    case Way::kSilent:
      return Bytes{};
    case Way::kHeld:
      held_.emplace_back(request.begin(), request.end());
      return Bytes{};
    case Way::kLate:
      if (!loop_) return std::nullopt;
      std::weak_ptr<PivexAnswers> weak = weak_from_this();
      loop_->addTimer(lateness_, [weak, late = Bytes(request.begin(), request.end())] {
        if (auto self = weak.lock()) self->answerNow(late);
      });
      return Bytes{};
  }
  return std::nullopt;
}

void PivexAnswers::answerNow(const Bytes& request) {
  auto device = device_.lock();
  std::function<void(Bytes)> send;
  {
    std::lock_guard lock(mutex_);
    send = send_;
    answering_ = true;
  }
  std::optional<Bytes> answer = device ? device->handle(request) : std::nullopt;
  {
    std::lock_guard lock(mutex_);
    answering_ = false;
  }
  if (!answer || answer->empty() || !send) return;
  (*answer)[vextor::kDeviceIndex] = static_cast<uint8_t>(slot_ + 1);
  send(std::move(*answer));
}

}  // namespace sim
