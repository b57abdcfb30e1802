#pragma once
// What the fuzz targets of the feature classes share: the input cut into length-prefixed
// pieces, a device object that answers every request from them, feature objects on it, and
// subscribers on the immediate executor.
//
// A piece is a length byte and that many bytes (length 0xFF: the request fails). Bit 0 of
// a piece's first byte set: the answer starts with the request's header and the rest of the
// piece is the payload; else the piece is the whole answer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/Publication.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov::fuzzing {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  // The next length-prefixed piece; empty with `failed` set for the length 0xFF.
  std::vector<Byte> piece(bool* failed = nullptr) {
    if (empty()) return {};
    const size_t length = data_[at_++];
    if (failed) *failed = length == 0xFF;
    if (length == 0xFF) return {};
    const size_t take = length < size_ - at_ ? length : size_ - at_;
    std::vector<Byte> out(data_ + at_, data_ + at_ + take);
    at_ += take;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Answers every request from the input, at once.
class AnsweringDevice : public IDevice {
 public:
  AnsweringDevice() : jobs_("fuzz device jobs", job_queue_type::nonblocking, 1) { share_internal_job_queue(jobs_); }
  uint32_t pid() override { return 0xC33A; }
  uint32_t swid() override { return 0xB; }
  FeatureProtocol feature_protocol() override { return FeatureProtocol::Vxr20; }
  bool set_configured(std::shared_ptr<Feature>) override { return true; }
  bool configured() override { return true; }
  future<std::vector<Byte>> send(const std::vector<Byte>& command, Cached, const std::vector<uint32_t>&, MergeFunction,
                                 int, RequestOptions) override {
    bool failed = false;
    std::vector<Byte> answer = answerTo(command, failed);
    if (failed) return make_exceptional_future<std::vector<Byte>>(VurovExceptionNoResponse());
    return make_ready_future(std::move(answer));
  }
  future<void> sendCommandNoReply(const std::vector<Byte>&) override { return make_ready_future(); }
  bool sendSynchronousCommand(const std::vector<Byte>& command, std::vector<Byte>& response, Cached,
                              const std::vector<uint32_t>&) override {
    bool failed = false;
    response = answerTo(command, failed);
    if (failed) {
      errcode = ErrorCode::NoResponse;
      return false;
    }
    return true;
  }

  Input* input = nullptr;

 private:
  std::vector<Byte> answerTo(const std::vector<Byte>& command, bool& failed) {
    std::vector<Byte> piece = input->piece(&failed);
    if (failed || piece.empty()) return piece;
    if (piece[0] & 1) {
      // The header of the request, then the rest as the answer's payload.
      std::vector<Byte> report(command.begin(), command.begin() + std::min<size_t>(4, command.size()));
      report.insert(report.end(), piece.begin() + 1, piece.end());
      return report;
    }
    return piece;
  }
  job_queue jobs_;
};

inline std::shared_ptr<AnsweringDevice> theDevice() {
  static auto* shared = new std::shared_ptr<AnsweringDevice>(std::make_shared<AnsweringDevice>());
  return *shared;
}

template <class T>
std::shared_ptr<T> make(int id, const std::shared_ptr<IDevice>& owner) {
  return std::dynamic_pointer_cast<T>(Feature::create_feature(id, static_cast<Byte>(id & 0x0F), owner,
                                                              FeatureProtocol::Vxr20));
}

// A subscriber of E, on the immediate executor, for as long as it lives.
template <class E>
struct Listener : Subscriber<E> {
  template <class F>
  explicit Listener(const std::shared_ptr<F>& feature) {
    Subscriber<E>::subscribe(std::shared_ptr<Producer<E>>(feature), safe_executor(immediate().get_executor_impl()));
  }
};

template <class T>
void quietly(T&& f) {
  try {
    get_and_catch(std::forward<T>(f));
  } catch (const std::exception&) {
  }
}

// The pieces left in the input as notifications and other programs' answers for every
// feature: each the function and software id byte and the payload (software id 0: a
// notification).
inline void deliverNotifications(const std::vector<std::shared_ptr<Feature>>& features, Input& input) {
  while (!input.empty()) {
    std::vector<Byte> piece = input.piece();
    if (piece.empty()) continue;
    const unsigned function = piece[0] >> 4, swid = piece[0] & 0x0F;
    const std::vector<Byte> payload(piece.begin() + 1, piece.end());
    for (const auto& f : features) {
      if (swid == 0) {
        f->processFeatureReport(static_cast<int>(function), payload);
      } else {
        f->processUnexpectedResponse(function, swid, payload);
      }
    }
  }
}

// One run of a fuzz target: ask(owner) calls the features' operations, answered from the
// input's pieces, then notify(owner, input) delivers the pieces left over.
template <class Ask, class Notify>
int answerFromInput(const uint8_t* data, size_t size, Ask ask, Notify notify) {
  Input input(data, size);
  auto device = theDevice();
  device->input = &input;
  std::shared_ptr<IDevice> owner = device;
  ask(owner);
  notify(owner, input);
  device->input = nullptr;
  return 0;
}

}  // namespace vurov::fuzzing
