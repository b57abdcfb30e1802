#include "CrossPlatform/vurov/tests/ModelDevice.h"

#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/ResponseMatching.h"
#include "CrossPlatform/vurov/Source/VextorErrorResponse.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov::testing {

ModelDevice::ModelDevice(std::shared_ptr<sim::VextorDevice> model, FeatureProtocol protocol, uint32_t pid,
                         uint32_t swid)
    : model_(std::move(model)),
      protocol_(protocol),
      pid_(pid),
      swid_(swid),
      worker_("model device", job_queue_type::nonblocking, 1),
      jobs_("model device jobs", job_queue_type::nonblocking, 1) {
  share_internal_job_queue(jobs_);
}

ModelDevice::~ModelDevice() {
  release();
  worker_.stop();
  jobs_.stop();
}

bool ModelDevice::set_configured(std::shared_ptr<Feature> feature) {
  std::lock_guard lock(mutex_);
  configured_.push_back(std::move(feature));
  return true;
}

bool ModelDevice::configured() {
  std::lock_guard lock(mutex_);
  return !configured_.empty();
}

future<std::vector<Byte>> ModelDevice::send(const std::vector<Byte>& command, Cached cached,
                                            const std::vector<uint32_t>& echo_positions, MergeFunction merge,
                                            int /*priority*/, RequestOptions options) {
  auto result = std::make_shared<promise<std::vector<Byte>>>();
  auto answer = result->get_future();
  const std::vector<Byte> key = vextor::cache_form(command);
  std::optional<std::vector<Byte>> cachedAnswer;
  bool fail = false;
  ErrorCode failure = ErrorCode::Success;
  {
    std::lock_guard lock(mutex_);
    if (cached == Cached::Yes) {
      for (const auto& [k, v] : cache_) {
        if (k == key) cachedAnswer = vextor::with_swid(v, swid_);
      }
    }
    if (!cachedAnswer && failures_ > 0) {
      --failures_;
      fail = true;
      failure = failure_;
    }
    sent_.push_back({command, cached, echo_positions, options, cachedAnswer.has_value(), static_cast<bool>(merge)});
  }
  worker_.run_job(job(
      [this, result, command, cached, echo_positions, key, cachedAnswer, fail, failure] {
        {
          std::unique_lock lock(mutex_);
          released_.wait(lock, [this] { return !held_; });
        }
        if (cachedAnswer) {
          result->set_value(*cachedAnswer);
          return;
        }
        if (fail) {
          result->set_exception(VurovExceptionFactory::create(ErrorStatus(failure)));
          return;
        }
        auto response = model_->handle(command);
        if (!response || !vextor::response_matches_request(*response, command, echo_positions)) {
          result->set_exception(VurovExceptionFactory::create(ErrorStatus(ErrorCode::NoResponse)));
          return;
        }
        if (auto code = vextor::error_code_of(*response, static_cast<unsigned>(protocol_))) {
          result->set_exception(VurovExceptionFactory::create(ErrorStatus(*code, nullptr, (*response)[5])));
          return;
        }
        if (cached == Cached::Yes) {
          std::lock_guard lock(mutex_);
          cache_.emplace_back(key, vextor::cache_form(*response));
        }
        result->set_value(*response);
      },
      job::invoker::create(), "model device answer"));
  return answer;
}

future<void> ModelDevice::sendCommandNoReply(const std::vector<Byte>& command) {
  {
    std::lock_guard lock(mutex_);
    sent_.push_back({command, Cached::No, {}, RequestOptions::NoReply, false, false});
  }
  return make_ready_future();
}

bool ModelDevice::sendSynchronousCommand(const std::vector<Byte>& command, std::vector<Byte>& response,
                                         Cached cached, const std::vector<uint32_t>& echo_positions) {
  response = get_and_catch(send(command, cached, echo_positions, {}, 0, RequestOptions::None));
  return !response.empty() || errcode == ErrorCode::Success;
}

std::vector<ModelDevice::Sent> ModelDevice::sent() {
  std::lock_guard lock(mutex_);
  return sent_;
}

size_t ModelDevice::modelRequests() {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& s : sent_) n += s.fromCache ? 0 : 1;
  return n;
}

void ModelDevice::clearRecord() {
  std::lock_guard lock(mutex_);
  sent_.clear();
}

void ModelDevice::hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void ModelDevice::release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  released_.notify_all();
}

void ModelDevice::failNext(int n, ErrorCode code) {
  std::lock_guard lock(mutex_);
  failures_ = n;
  failure_ = code;
}

}  // namespace vurov::testing
