#pragma once
// How a simulated mouse's Pivex features (0x2110, 0x2111) answer, as a test tells them:
// at once, late by a set time, held back until the test lets them go, refused with Busy
// (8), or not at all. A held, late or silent request is carried out only when it is
// answered (a silent one never, a refused one not at all), so the wheel's mode is always
// the one the device told the host it took. The rest of the device answers as before.
//
// Sits in the device's request hook (`intercept`) in front of the hook the device had;
// late and held answers leave through the sender handed with `attach`, under the slot's
// device index. On the receiver's loop; `held` may be asked from any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "Platform/runloop/RunLoop.h"
#include "Simulator/VextorDevice.h"

namespace sim {

class PivexAnswers : public std::enable_shared_from_this<PivexAnswers> {
 public:
  enum class Way { kPrompt, kHeld, kBusy, kSilent, kLate };

  // Answers for the device's features at these indexes; the device sits in `slot`.
  PivexAnswers(std::shared_ptr<VextorDevice> device, unsigned slot, std::vector<uint8_t> featureIndexes);
  // Puts itself in front of the device's request hook.
  void install();
  // Where the late and held answers go: `loop` runs the late ones, `send` writes reports
  // to the host.
  void attach(runloop::RunLoop& loop, std::function<void(Bytes)> send);

  // From now on (late: by `lateness`); the requests held back until now are answered at
  // once (and with kHeld again the next ones are held).
  void answer(Way way, runloop::Duration lateness = {});
  // Requests held back now.
  std::size_t held() const;

  // The device's answer to a request: one of its own (Busy), none (an empty report: the
  // device stays silent for now), or nullopt for the device's features to answer.
  std::optional<Bytes> intercept(std::span<const uint8_t> request);

 private:
  // Carries the request out and sends the device's answer.
  void answerNow(const Bytes& request);

  const std::weak_ptr<VextorDevice> device_;
  const unsigned slot_;
  const std::vector<uint8_t> indexes_;
  runloop::RunLoop* loop_ = nullptr;
  std::function<void(Bytes)> send_;
  mutable std::mutex mutex_;
  Way way_ = Way::kPrompt;
  runloop::Duration lateness_{};
  std::vector<Bytes> held_;
  // While a request is carried out after all, the device's features answer it.
  bool answering_ = false;
};

}  // namespace sim
